// The title window: the three words of the title slide in over falling tiles while the third word flashes;
// any key brings up the main window in front of it.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class RuntimeRandom;
class TImage;
class Tsprite;
struct TitleState;

class Ttitlefrm : public QWidget {
    Q_OBJECT

public:
    // Gives the main window. The title window is made first, as the program's principal window, and the main
    // window after it, so it is reached through this, only once the windows are shown.
    using MainWindow = std::function<QWidget&()>;

    // Builds the borderless black window, centred on the screen, with its components and its five timers,
    // all running from now on. state is the title screen's state; random gives the tiles' steps; the tiles
    // come from sprite. A key brings up mainWindow.
    Ttitlefrm(TitleState& state, RuntimeRandom& random, Tsprite& sprite, MainWindow mainWindow,
              QWidget* parent = nullptr);
    ~Ttitlefrm() override;
    Ttitlefrm(const Ttitlefrm&) = delete;
    Ttitlefrm& operator=(const Ttitlefrm&) = delete;

    // Tells the window manager, before every show, that the window is not moved: the main window lies over it.
    void setVisible(bool visible) override;

    // Handlers.
    void Ani1Timer();                  // flashes the third word: gold, then blue, and so on
    void torvanetimerTimer();          // first word slides down from above
    void FormShow();                   // blackens the background and (re)enables the animation timers
    void mardletimerTimer();           // second word slides up from below
    void vextiltimer1Timer();          // third word slides in from the left
    void Ani2Timer();                  // erases, moves and redraws the falling tiles
    void FormKeyDown(int virtualKey);  // any key: shows the main window, stops flashing, tiles, third slide

    // Components, owned by the window, from the bottom of the drawing order to the top.
    TImage* bgimage = nullptr;
    TImage* torvane = nullptr;
    TImage* mardle = nullptr;
    TImage* vextil = nullptr;
    TImage* vextil1 = nullptr;
    TImage* vextil2 = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* Ani1 = nullptr;
    QTimer* torvanetimer = nullptr;
    QTimer* mardletimer = nullptr;
    QTimer* vextiltimer1 = nullptr;
    QTimer* Ani2 = nullptr;

protected:
    // Activated by the desktop (restored from its taskbar entry, say) while the main window lies over it, the
    // window passes the activation on, so the keys reach the window the player sees.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateComponents();
    QTimer* CreateTimer(int intervalMs, void (Ttitlefrm::*handler)());

    TitleState& state_;
    RuntimeRandom& random_;
    Tsprite& sprite_;
    MainWindow mainWindow_;
};
