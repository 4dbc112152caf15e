// Runs the asset tests inside a Qt application (offscreen in the test environment), on the pictures read ahead.
#include <gtest/gtest.h>

#include <QApplication>

#include "assets/Pictures.h"

int main(int argc, char** argv)
{
    // As the program does: every test of the catalogue then checks the pictures the reader thread read.
    ReadPicturesAhead();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
