// Runs a constructed program's message loop with a script played inside it, and a guard that ends a loop the
// script failed to end.
#pragma once

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "Program.h"

// The script runs once the loop has shown the title window. Returns the loop's exit status.
inline int RunProgramWith(Program& program, const std::function<void()>& script, int guardMs = 10000) {
    QTimer::singleShot(0, &program.application, script);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &program.application, [&program] {
        ADD_FAILURE() << "the program was still running after the script";
        program.application.Terminate();
    });
    guard.start(guardMs);
    return program.Run();
}
