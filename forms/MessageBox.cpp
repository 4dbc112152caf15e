// The modal message box and its test hook.
#include "forms/MessageBox.h"

#include "forms/DesktopHints.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

MessageBoxAnswerer* currentAnswerer = nullptr;

// Where Qt puts the box when it shows it: centred over its parent window at the size it takes on screen, which
// a box only works out while it is shown. Found with an identical box that is shown off screen.
QPoint CentredPosition(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox probe(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    probe.setWindowModality(Qt::NonModal);
    probe.setAttribute(Qt::WA_DontShowOnScreen);
    probe.show();
    const QPoint position = probe.pos();
    probe.hide();
    return position;
}

}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer(Answer answerBox)
    : answer(std::move(answerBox)), previous(currentAnswerer) {
    currentAnswerer = this;
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    // Answerers are scoped objects, so they unwind in reverse order of creation.
    currentAnswerer = previous;
}

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (OnX11()) {
        // weston's window manager for XWayland takes a window's place from where it was made and ignores later
        // moves, and places a window transient for a shown one by itself: the box is made where it will show.
        box.move(CentredPosition(parent, caption, text));
        PlaceDialogItself(box);
    }
    if (currentAnswerer != nullptr) {
        // Answer from inside the modal loop, so the answer sees the box as the player would.
        QPointer<QMessageBox> shown(&box);
        MessageBoxAnswerer* const answerer = currentAnswerer;
        QTimer::singleShot(0, &box, [shown, answerer] {
            if (shown && currentAnswerer == answerer) {
                answerer->answer(*shown);
            }
        });
    }
    box.exec();
}
