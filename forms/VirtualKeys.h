// The window system's virtual-key codes for Qt key events, by which the game tells its keys apart.
#pragma once

class QKeyEvent;

constexpr int kVirtualKeyNone = 0;
constexpr int kVirtualKeyBack = 8;
constexpr int kVirtualKeyTab = 9;
constexpr int kVirtualKeyReturn = 13;
constexpr int kVirtualKeyShift = 16;
constexpr int kVirtualKeyControl = 17;
constexpr int kVirtualKeyMenu = 18;
constexpr int kVirtualKeyEscape = 27;
constexpr int kVirtualKeySpace = 32;
constexpr int kVirtualKeyLeft = 37;
constexpr int kVirtualKeyUp = 38;
constexpr int kVirtualKeyRight = 39;
constexpr int kVirtualKeyDown = 40;

// Left 37, Up 38, Right 39, Down 40, Return and keypad Enter 13, Space 32, letters and digits as their
// upper-case ASCII codes, a few other named keys by their usual codes; kVirtualKeyNone for a key without one.
// Modifiers held with a key do not change its code.
int VirtualKeyFromQt(const QKeyEvent& event);
