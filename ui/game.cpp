// The main window: its layout, the drawing of the well and the preview, and the handlers that drive a game.
#include "ui/game.h"

#include "assets/Pictures.h"
#include "assets/sprites.h"
#include "audio/engine/AudioObject.h"
#include "forms/Application.h"
#include "forms/Canvas.h"
#include "forms/DesktopHints.h"
#include "forms/ImageComponent.h"
#include "forms/MessageBox.h"
#include "forms/VirtualKeys.h"
#include "ui/Unit2.h"
#include "ui/WindowFacts.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kTitleIntervalMs = 2000;
constexpr int kGravityIntervalMs = 500;
constexpr int kTileSize = 20;
constexpr int kFirstVisibleRow = 5;

QFont PixelFont(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// The counters: fixed size, text at the top, see-through background, lime "Comic Sans MS" of 33 pixels.
QLabel* CreateCounter(QWidget* parent, QRect geometry, Qt::Alignment horizontal, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(false);
    QFont font = PixelFont(QStringLiteral("Comic Sans MS"), 33);
    font.setFixedPitch(true);  // asked for as designed; the face keeps its own pitch
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 255, 0));
    label->setPalette(palette);
    return label;
}

TImage* CreateImage(QWidget* parent, QRect geometry, const char* pictureName, bool transparent, bool autoSize) {
    auto* image = new TImage(parent, geometry);
    image->Transparent = transparent;
    image->AutoSize = autoSize;
    if (pictureName != nullptr) {
        image->SetPicture(LoadPicture(QString::fromLatin1(pictureName)));
    }
    return image;
}

}  // namespace

TForm1::TForm1(RuntimeRandom& random, Tsprite& sprite, TForm2& form2, QWidget& principalWindow,
               TApplication& application, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      rules_(*this, random),
      sprite_(sprite),
      form2_(form2),
      principalWindow_(principalWindow),
      application_(application) {
    setWindowTitle(GameName());
    setFixedSize(kWindowWidthPx, kWindowHeightPx);
    setAttribute(Qt::WA_OpaquePaintEvent);  // paintEvent fills the whole client area black
    setFont(WindowFont());
    CreateComponents();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateComponents() {
    border = CreateImage(this, QRect(248, 16, 286, 541), "border", false, true);
    Image1 = CreateImage(this, QRect(560, 144, 200, 300), "Image1", false, true);
    Image2 = CreateImage(this, QRect(24, 200, 200, 200), "Image2", false, true);
    scorebox = CreateCounter(this, QRect(592, 184, 135, 46), Qt::AlignRight, QStringLiteral("1000000"));
    levelbox = CreateCounter(this, QRect(636, 280, 40, 46), Qt::AlignHCenter, QStringLiteral("x"));
    linesbox = CreateCounter(this, QRect(620, 376, 80, 46), Qt::AlignHCenter, QStringLiteral("9999"));
    nextmardlebox = CreateImage(this, QRect(80, 264, 80, 80), nullptr, true, true);
    title = CreateImage(this, QRect(24, 8, 235, 214), nullptr, true, false);
    title->CopyPictureFrom(*sprite_.title1);
    minimizeimage = CreateImage(this, QRect(736, 8, 20, 20), "minimizeimage", false, false);
    closeimage = CreateImage(this, QRect(760, 8, 20, 20), "closeimage", false, false);
    gameboardbox = CreateImage(this, QRect(290, 86, 200, 400), nullptr, false, false);

    Button3 = new QPushButton(QStringLiteral("Start"), this);
    Button3->setGeometry(80, 512, 75, 25);
    Button3->setAutoDefault(true);  // Enter presses it while it has the focus
    Button1 = new QPushButton(QStringLiteral("Button1"), this);
    Button1->setGeometry(88, 424, 75, 25);
    Button1->setVisible(false);
    setTabOrder(Button3, Button1);
    Button3->installEventFilter(this);
    Button1->installEventFilter(this);

    titletimer = new QTimer(this);
    titletimer->setInterval(kTitleIntervalMs);
    movetimer = new QTimer(this);
    movetimer->setInterval(kGravityIntervalMs);

    connect(minimizeimage, &TImage::Click, this, &TForm1::minimizeimageClick);
    connect(closeimage, &TImage::Click, this, &TForm1::closeimageClick);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(titletimer, &QTimer::timeout, this, &TForm1::titletimerTimer);
    connect(movetimer, &QTimer::timeout, this, &TForm1::movetimerTimer);
    titletimer->start();
}

void TForm1::FormCreate() {
    // The layer takes no window handle on this platform.
    audioObject_ = std::make_unique<TAudioObject>(nullptr);
    audioObject_->Play(kMusicFile);
}

void TForm1::FormClose() {
    // The window can be closed and shown again while the program runs on; the object is gone after the first.
    if (audioObject_ != nullptr) {
        audioObject_->Stop();
        audioObject_.reset();
    }
}

void TForm1::closeimageClick() {
    close();
    principalWindow_.close();
}

void TForm1::minimizeimageClick() {
    application_.Minimize();
}

void TForm1::Button3Click() {
    KeyPreview = true;
    rules_.StartGame();
    Button3->setEnabled(false);
    Button1->setEnabled(false);
    // The window itself takes the keys from now on, whatever control had the focus.
    setFocus(Qt::OtherFocusReason);
    movetimer->start();
}

void TForm1::movetimerTimer() {
    rules_.StepDown();
    DrawWell();
}

void TForm1::FormKeyDown(int virtualKey) {
    if (!rules_.gameActive) {
        return;
    }
    switch (virtualKey) {
        case kVirtualKeyLeft:
            rules_.MoveLeft();
            break;
        case kVirtualKeyRight:
            rules_.MoveRight();
            break;
        case kVirtualKeyDown:
            rules_.StepDown();
            break;
        case kVirtualKeyUp:
            rules_.HardDrop();
            break;
        case kVirtualKeyReturn:
            rules_.FillTestPattern();
            break;
        case kVirtualKeySpace:
            rules_.RotateCurrent();
            break;
        default:
            break;
    }
    DrawWell();
}

void TForm1::titletimerTimer() {
    title->CopyPictureFrom(titleToggle ? *sprite_.title1 : *sprite_.title2);
    titleToggle = !titleToggle;
    // The engine stops a track kEndMarginMs before its end and the layer then reports the position where it
    // stopped, so the music counts as run out from that point on. With nothing open both read 0, and the
    // file is tried again on every tick.
    if (audioObject_ != nullptr &&
        audioObject_->GetPosition() >= audioObject_->GetLength() - TAudioEngine::kEndMarginMs) {
        audioObject_->Play(kMusicFile);
    }
}

void TForm1::Button1Click() {
    form2_.show();
    form2_.raise();
    form2_.activateWindow();
}

void TForm1::DrawWell() {
    TCanvas& canvas = gameboardbox->Canvas();
    canvas.Draw(0, 0, *sprite_.board);
    for (int column = 1; column <= TWell::kColumns; ++column) {
        for (int row = kFirstVisibleRow; row <= TWell::kRows; ++row) {
            const std::uint8_t code = rules_.well.Cell(column, row);
            if (code >= 1 && code <= kGrey) {
                canvas.Draw(kTileSize * (column - 1), kTileSize * (row - kFirstVisibleRow), sprite_.TileOfCode(code));
            }
        }
    }
    if (form2_.isVisible()) {
        form2_.DumpWell(rules_.well);
    }
    scorebox->setText(QString::number(rules_.score));
    linesbox->setText(QString::number(rules_.lines));
    repaint();
}

void TForm1::DrawNextPiece() {
    TCanvas& canvas = nextmardlebox->Canvas();
    for (int column = 1; column <= TPieceMatrix::kSize; ++column) {
        for (int row = 1; row <= TPieceMatrix::kSize; ++row) {
            const std::uint8_t code = rules_.workPiece.Cell(column, row);
            if (code <= kGrey) {
                canvas.Draw(kTileSize * (column - 1), kTileSize * (row - 1), sprite_.TileOfCode(code));
            }
        }
    }
}

void TForm1::SwitchControlsForGameOver() {
    movetimer->stop();
    Button1->setEnabled(true);
    Button3->setEnabled(true);
    KeyPreview = false;
}

void TForm1::ShowGameOverMessage() {
    ShowMessageBox(this, GameName(), QStringLiteral("Game Over"));
    // The window the box belonged to becomes the active one again, whatever the window manager does, so the
    // Start button gets the focus back.
    if (isVisible()) {
        activateWindow();
    }
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && Button3->isEnabled()) {
        QWidget* const focused = focusWidget();
        if (focused == nullptr || focused == this) {
            Button3->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    return handled;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // With the key preview on, the window sees a key before the control that has the focus.
    if (KeyPreview && event->type() == QEvent::KeyPress && (watched == Button3 || watched == Button1)) {
        FormKeyDown(VirtualKeyFromQt(static_cast<const QKeyEvent&>(*event)));
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Keys a focused control passed on reach here too; the window handles only its own.
    QWidget* const focused = focusWidget();
    if (focused == nullptr || focused == this) {
        FormKeyDown(VirtualKeyFromQt(*event));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();  // a window other than the principal one is only hidden
}

void TForm1::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // Centred on the desktop whenever it is shown; the user cannot move it.
        CentreOnScreen(*this);
        // An ordinary top-level window, so a window manager or compositor places it where it asks, exactly
        // over the title window; the desktop lists the game once, by the title window.
        KeepOffTaskbar(*this);
        // Without a frame the player has no way to move the window but the window manager's own (a modifier and a
        // drag), which would uncover the title window beneath it.
        OfferOnly(*this, {.move = false, .minimize = true});
    }
    QWidget::setVisible(visible);
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    PutBackWhenMoved(*this, *event);
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
