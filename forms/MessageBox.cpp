// The modal message box and its test hook.
#include "forms/MessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

MessageBoxAnswerer* currentAnswerer = nullptr;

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
