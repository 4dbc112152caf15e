// What a test binary asks of the shared test entry (TestMain.cpp): work before its Qt application exists, and
// how that application treats its last window.
#pragma once

namespace test_support {

struct TestEntrySettings {
    // Runs before the application object is made, as the program starts some of its work before its own.
    void (*beforeApplication)() = nullptr;
    // Off for tests that close windows outside any message loop; a core application has no windows.
    bool quitOnLastWindowClosed = true;
};

// Declared once at namespace scope in a test binary that needs other settings than the defaults, which the
// entry reads as it starts:
//     const test_support::TestEntry entry({.beforeApplication = ReadCatalogue});
class TestEntry {
public:
    explicit TestEntry(const TestEntrySettings& settings);
};

}  // namespace test_support
