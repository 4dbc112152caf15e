// The program entry: takes no arguments, reads no configuration, and ends when the title window closes.
#include <QApplication>

#include "Program.h"

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    MonotonicClock clock;
    Program program(clock);
    return program.Run();
}
