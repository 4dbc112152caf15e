// The title window's components, slides, flashing word, falling tiles and key handler.
#include "title/titleunt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "assets/Pictures.h"
#include "assets/sprites.h"
#include "forms/Canvas.h"
#include "forms/DesktopHints.h"
#include "forms/ImageComponent.h"
#include "forms/VirtualKeys.h"
#include "rules/Random.h"
#include "title/TitleState.h"
#include "ui/WindowFacts.h"

namespace {

constexpr int kFlashIntervalMs = 200;
constexpr int kSlideIntervalMs = 10;
constexpr int kTilesIntervalMs = 50;
constexpr int kSlideStepPx = 4;
constexpr int kVextilStepPx = 10;
constexpr int kVextilTopPx = 200;
constexpr int kTileStepRange = 10;  // each tile falls 0 to 9 pixels a tick

// Enabling a running timer changes nothing; a stopped one starts a fresh interval.
void Enable(QTimer& timer) {
    if (!timer.isActive()) {
        timer.start();
    }
}

// The label's box is fixed; where the face standing in for the window's font is wider than the one the box
// was made for, the text is narrowed, in steps of 2 % down to half, to the widest stretch that fits rather than
// cut off (the narrowest when none fits). Each stretch tried loads a face of its own, so the search starts where
// the full width's overshoot points instead of trying every step down from 100 %.
void FitTextToWidth(QLabel& label) {
    constexpr int kNarrowestStretch = 50;
    constexpr int kStep = 2;
    QFont font = label.font();
    const auto widthAt = [&](int stretch) {
        font.setStretch(stretch);
        return QFontMetrics(font).horizontalAdvance(label.text());
    };
    const auto fits = [&](int stretch) { return widthAt(stretch) < label.width(); };
    int stretch = 100;
    if (const int fullWidth = widthAt(100); fullWidth >= label.width()) {
        // Widths grow with the stretch: below the proportional guess, then up while the next step still fits.
        stretch = std::clamp((100 * label.width() / std::max(fullWidth, 1)) / kStep * kStep + kStep, kNarrowestStretch,
                             100 - kStep);
        while (stretch > kNarrowestStretch && !fits(stretch)) {
            stretch -= kStep;
        }
        while (stretch + kStep < 100 && fits(stretch + kStep)) {
            stretch += kStep;
        }
    }
    font.setStretch(stretch);
    label.setFont(font);
}

TImage* CreateWord(QWidget* parent, QRect geometry, const QString& pictureName, bool visible) {
    auto* image = new TImage(parent, geometry);
    if (visible) {
        image->AutoSize = true;
        image->Transparent = true;
    } else {
        image->hide();
    }
    image->SetPicture(LoadPicture(pictureName));
    return image;
}

}  // namespace

Ttitlefrm::Ttitlefrm(TitleState& state, RuntimeRandom& random, Tsprite& sprite, MainWindow mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      state_(state),
      random_(random),
      sprite_(sprite),
      mainWindow_(std::move(mainWindow)) {
    setObjectName(QStringLiteral("titlefrm"));
    // The window is borderless, so its caption only ever shows in the taskbar: there it reads as the game.
    setWindowTitle(GameName());
    setFixedSize(kWindowWidthPx, kWindowHeightPx);
    setFont(WindowFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    CentreOnScreen(*this);  // as the main window, so it lies exactly beneath it
    CreateComponents();
}

Ttitlefrm::~Ttitlefrm() = default;

void Ttitlefrm::CreateComponents() {
    // Children paint in the order they are made, each over the ones before.
    bgimage = new TImage(this, QRect(0, 0, kWindowWidthPx, kWindowHeightPx));
    torvane = CreateWord(this, QRect(0, 0, 800, 150), QStringLiteral("torvane"), true);
    mardle = CreateWord(this, QRect(-8, 416, 800, 150), QStringLiteral("mardle"), true);
    vextil = CreateWord(this, QRect(0, 208, 800, 150), QStringLiteral("vextil1"), true);
    vextil1 = CreateWord(this, QRect(112, 136, 105, 105), QStringLiteral("vextil1"), false);
    vextil2 = CreateWord(this, QRect(88, 408, 105, 105), QStringLiteral("vextil2"), false);

    Label1 = new QLabel(QStringLiteral("Alpha Version"), this);
    Label1->setGeometry(720, 544, 65, 13);
    Label1->setFont(WindowFont());
    QPalette labelColours = Label1->palette();
    labelColours.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0x00));
    labelColours.setColor(QPalette::Window, Qt::black);
    Label1->setPalette(labelColours);
    Label1->setAutoFillBackground(true);
    FitTextToWidth(*Label1);

    Ani1 = CreateTimer(kFlashIntervalMs, &Ttitlefrm::Ani1Timer);
    torvanetimer = CreateTimer(kSlideIntervalMs, &Ttitlefrm::torvanetimerTimer);
    mardletimer = CreateTimer(kSlideIntervalMs, &Ttitlefrm::mardletimerTimer);
    vextiltimer1 = CreateTimer(kSlideIntervalMs, &Ttitlefrm::vextiltimer1Timer);
    Ani2 = CreateTimer(kTilesIntervalMs, &Ttitlefrm::Ani2Timer);
}

QTimer* Ttitlefrm::CreateTimer(const int intervalMs, void (Ttitlefrm::*handler)()) {
    auto* timer = new QTimer(this);
    timer->setInterval(intervalMs);
    connect(timer, &QTimer::timeout, this, handler);
    timer->start();
    return timer;
}

void Ttitlefrm::Ani1Timer() {
    if (state_.vextilToggle) {
        vextil->CopyPictureFrom(*vextil1);
        state_.vextilToggle = false;
    } else {
        vextil->CopyPictureFrom(*vextil2);
        state_.vextilToggle = true;
    }
}

void Ttitlefrm::torvanetimerTimer() {
    torvane->move(0, state_.torvaneTop);
    state_.torvaneTop += kSlideStepPx;
    if (state_.torvaneTop >= 0) {
        torvanetimer->stop();
        Enable(*mardletimer);
    }
    repaint();
}

void Ttitlefrm::FormShow() {
    Enable(*torvanetimer);
    TCanvas& canvas = bgimage->Canvas();
    canvas.SetBrushColour(Qt::black);
    canvas.FloodFillBorder(0, 0, Qt::black);
    Enable(*Ani1);
    Enable(*Ani2);
    Enable(*vextiltimer1);
}

void Ttitlefrm::mardletimerTimer() {
    mardle->move(0, state_.mardleTop);
    state_.mardleTop -= kSlideStepPx;
    // The word stops once its top reaches the line where its bottom meets the window's bottom edge.
    if (height() - mardle->height() >= state_.mardleTop) {
        mardletimer->stop();
        Enable(*vextiltimer1);
    }
    repaint();
}

void Ttitlefrm::vextiltimer1Timer() {
    vextil->move(state_.vextilLeft, kVextilTopPx);
    state_.vextilLeft += kVextilStepPx;
    if (state_.vextilLeft >= 0) {
        vextiltimer1->stop();
    }
    repaint();
}

void Ttitlefrm::Ani2Timer() {
    TCanvas& canvas = bgimage->Canvas();
    // Every tile is erased before any is drawn, so no erase square cuts into a tile of this tick.
    for (const FallingTile& tile : state_.fallingTiles) {
        canvas.Draw(tile.x, tile.y, *sprite_.blankblk);
    }
    for (FallingTile& tile : state_.fallingTiles) {
        tile.y += random_.Random(kTileStepRange);
        if (tile.y > height()) {
            tile.y = 0;
        }
    }
    for (const FallingTile& tile : state_.fallingTiles) {
        canvas.Draw(tile.x, tile.y, *sprite_.torvaneblk);
    }
}

void Ttitlefrm::FormKeyDown(int /*virtualKey*/) {
    QWidget& mainWindow = mainWindow_();
    mainWindow.show();
    mainWindow.raise();
    mainWindow.activateWindow();
    Ani1->stop();
    Ani2->stop();
    vextiltimer1->stop();
}

bool Ttitlefrm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() != QEvent::WindowActivate) {
        return handled;
    }
    QWidget* const mainWindow = &mainWindow_();
    // A modal box keeps the activation wherever Qt puts it.
    if (mainWindow->isVisible() && !mainWindow->isMinimized() && !QApplication::activeModalWidget()) {
        // After the window system has finished activating this window, not inside its activation.
        QTimer::singleShot(0, mainWindow, [mainWindow] {
            if (mainWindow->isVisible() && !mainWindow->isActiveWindow()) {
                mainWindow->raise();
                mainWindow->activateWindow();
            }
        });
    }
    return handled;
}

void Ttitlefrm::setVisible(const bool visible) {
    if (visible && !isVisible()) {
        OfferOnly(*this, {.move = false, .minimize = true});
    }
    QWidget::setVisible(visible);
}

void Ttitlefrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show by the program; a restore by the window system is not a new showing.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void Ttitlefrm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    PutBackWhenMoved(*this, *event);
}

void Ttitlefrm::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(VirtualKeyFromQt(*event));
    event->accept();
}
