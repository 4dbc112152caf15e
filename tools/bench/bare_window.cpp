// The yardstick for the whole-program figures: a Qt window of the title window's size and look (black, with
// the lime "Alpha Version" label) that does nothing at all.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(792, 566);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, Qt::black);
    window.setPalette(colours);
    window.setAutoFillBackground(true);
    QLabel label(QStringLiteral("Alpha Version"), &window);
    label.setGeometry(720, 544, 65, 13);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    label.setFont(font);
    QPalette labelColours = label.palette();
    labelColours.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0x00));
    label.setPalette(labelColours);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        window.move(desktop.x() + (desktop.width() - 792) / 2, desktop.y() + (desktop.height() - 566) / 2);
    }
    window.show();
    return QApplication::exec();
}
