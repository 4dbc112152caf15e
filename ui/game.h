// The main window, where the game is played: the well, the preview, the counters, Start, and the game's handlers.
#pragma once

#include <QWidget>

#include <memory>

#include "rules/GameRules.h"
#include "rules/Presentation.h"
#include "rules/Random.h"

class QLabel;
class QPushButton;
class QTimer;
class TApplication;
class TAudioObject;
class TForm2;
class TImage;
class Tsprite;

// The music the main window plays from its creation on, beside the program, named as the audio calls take it.
inline constexpr char kMusicFile[] = ".\\game.mus";

class TForm1 : public QWidget, public GamePresentation {
    Q_OBJECT

public:
    // Builds the hidden, borderless window with all its components; FormCreate runs as the last step, so the
    // music starts here. The window owns the game's single rules object, which draws from random. It draws
    // from sprite, dumps the well into form2, closes principalWindow after itself with the close picture, and
    // minimises the program's windows through application; all of them outlive it.
    TForm1(RuntimeRandom& random, Tsprite& sprite, TForm2& form2, QWidget& principalWindow, TApplication& application,
           QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Centres the window on the desktop whenever it is shown, and keeps it out of the desktop's taskbar.
    void setVisible(bool visible) override;

    // Life cycle.
    void FormCreate();          // creates the audio object and plays ".\game.mus"
    void FormClose();           // stops and releases the audio object; safe to run again
    void closeimageClick();     // closes this window, then the principal window
    void minimizeimageClick();  // minimises every visible window of the application

    // Game commands.
    void Button3Click();               // Start
    void movetimerTimer();             // gravity: StepDown, DrawWell
    void FormKeyDown(int virtualKey);  // one game key (virtual-key code), then DrawWell; nothing without a game
    void titletimerTimer();            // swaps the title picture; starts the music again once it has run out
    void Button1Click();               // shows the board dump window

    // Drawing, as the rules call it.
    void DrawWell() override;
    void DrawNextPiece() override;
    void SwitchControlsForGameOver() override;
    void ShowGameOverMessage() override;  // modal "Game Over" box; timers keep ticking while it is open

    GameRules& Rules() { return rules_; }
    const GameRules& Rules() const { return rules_; }
    // The music player; null once FormClose has released it.
    TAudioObject* AudioObject() const { return audioObject_.get(); }

    // The components, owned by the window, in the order they are created (and painted).
    TImage* border = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    QLabel* scorebox = nullptr;
    QLabel* levelbox = nullptr;
    QLabel* linesbox = nullptr;
    TImage* nextmardlebox = nullptr;
    TImage* title = nullptr;
    TImage* minimizeimage = nullptr;
    TImage* closeimage = nullptr;
    TImage* gameboardbox = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* titletimer = nullptr;
    QTimer* movetimer = nullptr;

    // Start switches it on and game over off: the window sees every key first, even with a control focused.
    bool KeyPreview = false;
    // Which title picture titletimerTimer copies next: false title2, true title1.
    bool titleToggle = false;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateComponents();

    GameRules rules_;
    std::unique_ptr<TAudioObject> audioObject_;
    Tsprite& sprite_;
    TForm2& form2_;
    QWidget& principalWindow_;
    TApplication& application_;
};
