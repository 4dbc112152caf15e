// The application object: its title and icon, the principal window (the first window added), the message
// loop, and minimising all of the program's windows together.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

// The first window added is the principal window: the message loop shows it when it starts, and closing it
// (by the program or by the window system) ends the loop once the window's own close handler has accepted.
// Closing any other window runs its close handler and hides it; the program goes on. The windows are not
// owned here.
class TApplication final : public QObject {
    Q_OBJECT
public:
    explicit TApplication(QObject* parent = nullptr);
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Shown as the caption of message boxes and beside window titles in the window system's lists.
    void SetTitle(const QString& title);
    QString Title() const { return title_; }
    void SetIcon(const QIcon& icon);

    // Adds a top-level window of the program; the first one added becomes the principal window.
    void AddForm(QWidget& form);
    QWidget* MainForm() const { return mainForm_.data(); }

    // Shows the principal window, then dispatches events until Terminate; returns at once if Terminate
    // came first. Returns the program's exit status.
    int Run();
    // Ends the message loop (or the coming one, if it is not running yet); a message box shown afterwards still
    // waits for its answer.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Minimises every visible window of the program, the open modal box too (the window manager takes the box
    // along with the window it belongs to, unasked, where it says it will not minimise the box itself). Whoever
    // minimises one of the windows added (the window manager, say) minimises them all, and restoring any one of
    // them from its minimised state restores the others that are minimised too, the modal box last, over them.
    void Minimize();

signals:
    void terminating();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The windows added and the open modal box, if any.
    std::vector<QPointer<QWidget>> Windows() const;
    void RestoreTogether(const QWidget& restored);

    QString title_;
    QPointer<QWidget> mainForm_;
    std::vector<QPointer<QWidget>> forms_;
    bool terminated_ = false;
    bool deliveringClose_ = false;
    bool restoring_ = false;
    bool minimizing_ = false;
};
