// The modal message box and its test hook.
#include "forms/MessageBox.h"

#include "forms/DesktopHints.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QTimer>

namespace {

MessageBoxAnswerer* currentAnswerer = nullptr;

// How wide the box must be for the window manager to show its whole caption: Qt leaves room for the caption in
// the box's own font and a little more, while a title bar sets it in a bold and often larger face and keeps room
// for its buttons and icon.
int CaptionWidth(const QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPixelSize(QFontInfo(box.font()).pixelSize() * 5 / 4);
    const QFontMetrics metrics(titleFont);
    constexpr int kTitleBarButtons = 3;
    return metrics.horizontalAdvance(box.windowTitle()) + kTitleBarButtons * 2 * metrics.height();
}

QLabel* TextLabel(QMessageBox& box) {
    return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

// Where and how big the box shows: centred over its parent window, at the size it takes on screen (which a box
// only works out while it is shown), widened for its caption. Found with an identical box that is shown off screen;
// textWidth is the least width of the box's text that gives the box that size.
struct ShownBox {
    QRect geometry;
    int textWidth = 0;
};

ShownBox ShownGeometry(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox probe(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    probe.setWindowModality(Qt::NonModal);
    probe.setAttribute(Qt::WA_DontShowOnScreen);
    probe.show();
    QLabel* const label = TextLabel(probe);
    const int missingPx = CaptionWidth(probe) - probe.width();
    int textWidth = 0;
    if (missingPx > 0 && label != nullptr) {
        // The box sets its own fixed size whenever it is shown, from its contents: a wider text makes it wider.
        textWidth = label->width() + missingPx;
        label->setMinimumWidth(textWidth);
        probe.hide();
        probe.show();
    }
    const ShownBox shown{QRect(probe.pos(), probe.size()), textWidth};
    probe.hide();
    return shown;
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
    const ShownBox shown = ShownGeometry(parent, caption, text);
    if (QLabel* const label = TextLabel(box); label != nullptr && shown.textWidth > 0) {
        label->setMinimumWidth(shown.textWidth);
    }
    if (OnX11()) {
        // weston's window manager for XWayland opens a window where X has it when the window asks to be mapped,
        // and ignores later moves. Until then it answers any resize or move of the window by putting it at the
        // corner of the screen, and whether the box opened there or centred depended on which it saw first. So
        // the box's X window is made at the place and size it shows at, and Qt has nothing to change before
        // mapping it. weston also places a window transient for a shown one by itself.
        box.resize(shown.geometry.size());
        box.move(shown.geometry.topLeft());
        // Every other manager places a box transient for its window over that window (mutter over its upper
        // part, whatever place the box asks for), and one transient for the program's group anywhere.
        if (UnderWestonWindowManager()) {
            PlaceDialogItself(box);
        }
        // The platform's own message box cannot be minimised apart from its program: a modal box minimised alone
        // leaves the game waiting for an answer nobody can see.
        OfferOnly(box, {.move = true, .minimize = false});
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
    const BoxFocusGuard focusGuard(box);
    box.exec();
}
