// The one test entry: runs the binary's GoogleTest cases inside the kind of Qt application its library is built
// for (VEXTIL_TEST_APPLICATION_CORE, _GUI or _WIDGETS), with the binary's own settings (TestEntry.h).
#include "tests/support/TestEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(VEXTIL_TEST_APPLICATION_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(VEXTIL_TEST_APPLICATION_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif defined(VEXTIL_TEST_APPLICATION_CORE)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#error "the test entry's library names the kind of application"
#endif

namespace test_support {
namespace {

// The binary's settings, the defaults when it declares none; a function's own, so a TestEntry made while
// statics start up finds it ready.
TestEntrySettings& Settings() {
    static TestEntrySettings settings;
    return settings;
}

}  // namespace

TestEntry::TestEntry(const TestEntrySettings& settings) {
    // Two declarations in one binary would leave one of them silently unused.
    static bool declared = false;
    if (declared) {
        std::fputs("test entry: a test binary declares its TestEntry once\n", stderr);
        std::abort();
    }
    declared = true;
    Settings() = settings;
}

}  // namespace test_support

int main(int argc, char** argv) {
    const test_support::TestEntrySettings& settings = test_support::Settings();
    if (settings.beforeApplication != nullptr) {
        settings.beforeApplication();
    }
    TestApplication application(argc, argv);
#if !defined(VEXTIL_TEST_APPLICATION_CORE)
    TestApplication::setQuitOnLastWindowClosed(settings.quitOnLastWindowClosed);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
