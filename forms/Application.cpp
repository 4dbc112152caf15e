// The application object: principal window, message loop, title, icon and minimising together.
#include "forms/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QThread>
#include <QWindowStateChangeEvent>

TApplication::TApplication(QObject* parent) : QObject(parent) {
    // Only the principal window's close ends the program, whatever else is still on screen or not.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
    for (const QPointer<QWidget>& form : forms_) {
        if (form) {
            form->removeEventFilter(this);
        }
    }
}

void TApplication::SetTitle(const QString& newTitle) {
    title_ = newTitle;
    QGuiApplication::setApplicationDisplayName(newTitle);
}

void TApplication::SetIcon(const QIcon& icon) {
    QApplication::setWindowIcon(icon);
}

void TApplication::AddForm(QWidget& form) {
    if (!mainForm_) {
        mainForm_ = &form;
    }
    forms_.emplace_back(&form);
    form.installEventFilter(this);
}

int TApplication::Run() {
    if (terminated_) {
        return 0;
    }
    if (mainForm_) {
        mainForm_->show();
    }
    if (terminated_) {
        return 0;
    }
    return QApplication::exec();
}

void TApplication::Terminate() {
    if (terminated_) {
        return;
    }
    terminated_ = true;
    emit terminating();
    // Outside any event loop Qt would keep the request and end the next local loop (a message box's) at once;
    // Run starts no loop once terminated, so only a running loop needs telling.
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(0);
    }
}

void TApplication::Minimize() {
    // Collected first: minimising one window must not change which others are taken along.
    std::vector<QWidget*> visible;
    for (const QPointer<QWidget>& form : forms_) {
        if (form && form->isVisible() && !form->isMinimized()) {
            visible.push_back(form);
        }
    }
    for (QWidget* form : visible) {
        form->showMinimized();
    }
}

void TApplication::RestoreTogether(const QWidget& restored) {
    if (restoring_) {
        return;
    }
    restoring_ = true;
    const std::vector<QPointer<QWidget>> others = forms_;
    for (const QPointer<QWidget>& form : others) {
        if (form && form != &restored && form->isVisible() && form->isMinimized()) {
            form->showNormal();
        }
    }
    // Back in their stacking order: the main window over the title window, whichever came back first.
    for (const QPointer<QWidget>& form : others) {
        if (form && form->isVisible()) {
            form->raise();
        }
    }
    restoring_ = false;
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const auto* form = static_cast<QWidget*>(watched);
        if ((change->oldState() & Qt::WindowMinimized) && !form->isMinimized()) {
            RestoreTogether(*form);
        }
        return false;
    }
    if (event->type() != QEvent::Close || watched != mainForm_ || deliveringClose_) {
        return false;
    }
    // The window's own close handler decides first; only a close it accepted ends the program.
    deliveringClose_ = true;
    QCoreApplication::sendEvent(watched, event);
    deliveringClose_ = false;
    if (event->isAccepted()) {
        Terminate();
    }
    return true;
}
