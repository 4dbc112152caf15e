// The window layer's message box: modal, one button, timers ticking behind it, and answered in tests.
#include "forms/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestEntry.h"

namespace {

// As in the window tests, the application goes on when a box closes outside any message loop.
const test_support::TestEntry entry({.quitOnLastWindowClosed = false});

}  // namespace

TEST(MessageBox, ModalWithOneButtonAndTimersKeepTicking) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    int answered = 0;
    {
        MessageBoxAnswerer answerer([&](QMessageBox& box) {
            ++answered;
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Caption"));
            EXPECT_EQ(box.text(), QStringLiteral("Text"));
            EXPECT_EQ(box.buttons().size(), 1);
            EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
            EXPECT_EQ(QApplication::activeModalWidget(), &box);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            const int before = ticks;
            EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= before + 3; }, 2000));
            box.buttons().front()->click();
        });
        ShowMessageBox(nullptr, QStringLiteral("Caption"), QStringLiteral("Text"));
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(MessageBox, TheNewestAnswererAnswersAndTheOlderOneComesBack) {
    std::vector<int> answeredBy;
    MessageBoxAnswerer outer([&](QMessageBox& box) {
        answeredBy.push_back(1);
        box.buttons().front()->click();
    });
    {
        MessageBoxAnswerer inner([&](QMessageBox& box) {
            answeredBy.push_back(2);
            box.buttons().front()->click();
        });
        ShowMessageBox(nullptr, QStringLiteral("c"), QStringLiteral("inner"));
    }
    ShowMessageBox(nullptr, QStringLiteral("c"), QStringLiteral("outer"));
    EXPECT_EQ(answeredBy, (std::vector<int>{2, 1}));
}
