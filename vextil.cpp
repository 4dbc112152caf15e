// The program entry: takes no arguments, reads no configuration, and ends when the title window closes.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "Program.h"
#include "StartUpWork.h"
#include "ui/WindowFacts.h"
#include "ui/game.h"

namespace {

QtMessageHandler platformMessages = nullptr;

// Qt gives up by aborting when it finds no window system to open windows on; the player gets a plain message
// and an ordinary failure status instead of a crash.
void ReportMissingWindowSystem(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (platformMessages != nullptr) {
            platformMessages(type, context, message);
        }
        return;
    }
    std::fprintf(stderr, "%s\n%s cannot open its windows: no usable display was found (is DISPLAY set?).\n",
                 qPrintable(message), kGameName);
    std::_Exit(EXIT_FAILURE);
}

// The game's two windows lie exactly one over the other, which only the program can arrange and a Wayland
// client cannot ask for. On a Wayland session that also offers an X display (XWayland), the windows open there
// unless the player has chosen Qt's platform; without one they open on Wayland itself.
void PreferXWaylandOnWayland() {
    const bool waylandSession =
            qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (waylandSession && !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    PreferXWaylandOnWayland();
    platformMessages = qInstallMessageHandler(ReportMissingWindowSystem);
    // The sound output and the main window's music get ready on a thread of their own while the window system
    // is set up, and the pictures on another; the first audio call and the first picture wait for them.
    const StartUpWork startUp(kMusicFile);
    QApplication qt(argc, argv);
    qInstallMessageHandler(platformMessages);
    // Ties the windows to the installed desktop entry (its name and icon) on desktops that look it up.
    QGuiApplication::setDesktopFileName(QStringLiteral("vextil"));
    MonotonicClock clock;
    Program program(clock);
    return program.Run();
}
