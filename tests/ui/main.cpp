// Runs the window tests inside one QApplication.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // tests close windows outside any message loop
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
