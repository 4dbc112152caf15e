// The application object: principal window, message loop, title, icon and minimising together.
#include "forms/Application.h"

#include "forms/DesktopHints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QThread>
#include <QWindowStateChangeEvent>

#include <algorithm>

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

std::vector<QPointer<QWidget>> TApplication::Windows() const {
    std::vector<QPointer<QWidget>> windows = forms_;
    // A modal box goes and comes back with the program: left alone on screen or minimised alone, it would hold the
    // game while nothing of it can be answered.
    if (QWidget* const modal = QApplication::activeModalWidget(); modal != nullptr && modal->isWindow()) {
        windows.emplace_back(modal);
    }
    return windows;
}

void TApplication::Minimize() {
    // Where the window manager minimises nothing, asking would only leave Qt taking the windows for minimised.
    if (minimizing_ || !WindowManagerMinimizes()) {
        return;
    }
    minimizing_ = true;
    // Collected first: minimising one window must not change which others are taken along.
    std::vector<QPointer<QWidget>> visible;
    for (const QPointer<QWidget>& window : Windows()) {
        if (window && window->isVisible() && !window->isMinimized()) {
            visible.push_back(window);
        }
    }
    for (const QPointer<QWidget>& window : visible) {
        const bool added = std::find(forms_.begin(), forms_.end(), window) != forms_.end();
        if (window && mainForm_ && window != mainForm_ && added) {
            // Some managers will not minimise a window kept off the taskbar, nor a modal box (mutter), but such a
            // manager hides a window with the one it belongs to, and a modal box with the window it belongs to in turn.
            KeepWithOwner(*window, *mainForm_);
        }
    }
    for (const QPointer<QWidget>& window : visible) {
        const bool added = std::find(forms_.begin(), forms_.end(), window) != forms_.end();
        // A modal box the manager says it will not minimise is left to go with the window it belongs to. Asked all
        // the same, mutter refuses, and then reports the main window back on screen, which was taken for a restore
        // and brought every window back while the title window was going.
        if (window && (added || ManagerWouldMinimize(*window))) {
            window->showMinimized();
        }
    }
    minimizing_ = false;
}

void TApplication::RestoreTogether(const QWidget& restored) {
    if (restoring_ || minimizing_) {
        return;
    }
    restoring_ = true;
    const std::vector<QPointer<QWidget>> windows = Windows();
    for (const QPointer<QWidget>& window : windows) {
        if (window && window != &restored && window->isVisible() && window->isMinimized()) {
            window->showNormal();
        }
    }
    // Back in their stacking order: the main window over the title window, whichever came back first, and a modal
    // box over both.
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible()) {
            window->raise();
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
        } else if (!(change->oldState() & Qt::WindowMinimized) && form->isMinimized() && !restoring_) {
            // The window manager's own minimise (a taskbar's, say) takes the one window it was asked for: with
            // the main window left over the title window, nothing on screen would change.
            Minimize();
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
