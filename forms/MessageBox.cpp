// The modal message box and its test hook.
#include "forms/MessageBox.h"

#include "forms/DesktopHints.h"

#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QTimer>

namespace {

MessageBoxAnswerer* currentAnswerer = nullptr;

// Where and how big Qt makes the box when it shows it: centred over its parent window at the size it takes on
// screen, which a box only works out while it is shown. Found with an identical box that is shown off screen.
QRect ShownGeometry(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox probe(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    probe.setWindowModality(Qt::NonModal);
    probe.setAttribute(Qt::WA_DontShowOnScreen);
    probe.show();
    const QRect geometry(probe.pos(), probe.size());
    probe.hide();
    return geometry;
}

}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer(Answer answerBox) : answer_(std::move(answerBox)), previous_(currentAnswerer) {
    currentAnswerer = this;
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    // Answerers are scoped objects, so they unwind in reverse order of creation.
    currentAnswerer = previous_;
}

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (OnX11()) {
        // weston's window manager for XWayland opens a window where X has it when the window asks to be mapped,
        // and ignores later moves. Until then it answers any resize or move of the window by putting it at the
        // corner of the screen, and whether the box opened there or centred depended on which it saw first. So
        // the box's X window is made at the place and size it shows at, and Qt has nothing to change before
        // mapping it. weston also places a window transient for a shown one by itself.
        const QRect shown = ShownGeometry(parent, caption, text);
        box.resize(shown.size());
        box.move(shown.topLeft());
        PlaceDialogItself(box);
    }
    if (currentAnswerer != nullptr) {
        // Answer from inside the modal loop, so the answer sees the box as the player would.
        QPointer<QMessageBox> shown(&box);
        MessageBoxAnswerer* const answerer = currentAnswerer;
        QTimer::singleShot(0, &box, [shown, answerer] {
            if (shown && currentAnswerer == answerer) {
                answerer->answer_(*shown);
            }
        });
    }
    box.exec();
}
