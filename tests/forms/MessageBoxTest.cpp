// The window layer's message box: modal, one button, timers ticking behind it, and answered in tests.
#include "forms/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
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
    int ticksWhileOpen = -1;
    // Posted to the box again until the timer has ticked three times or two seconds have passed, so that only the
    // box's own loop runs while the ticks are counted; a posted event is no timer, so a loop that held timers back
    // ends in a failure here, not a hang.
    std::function<void(QMessageBox*, int, QDeadlineTimer)> closeAfterTicks = [&](QMessageBox* box, int before,
                                                                                 QDeadlineTimer deadline) {
        if (ticks < before + 3 && !deadline.hasExpired()) {
            QMetaObject::invokeMethod(
                    box, [=] { closeAfterTicks(box, before, deadline); }, Qt::QueuedConnection);
            return;
        }
        ticksWhileOpen = ticks - before;
        box->buttons().front()->click();
    };
    {
        MessageBoxAnswerer answerer([&](QMessageBox& box) {
            ++answered;
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Caption"));
            EXPECT_EQ(box.text(), QStringLiteral("Text"));
            EXPECT_EQ(box.buttons().size(), 1);
            EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
            EXPECT_EQ(QApplication::activeModalWidget(), &box);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            closeAfterTicks(&box, ticks, QDeadlineTimer(2000));
        });
        ShowMessageBox(nullptr, QStringLiteral("Caption"), QStringLiteral("Text"));
        EXPECT_EQ(answered, 1);
        EXPECT_GE(ticksWhileOpen, 3) << "the timer stood still under the open box";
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
