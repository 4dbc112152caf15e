// What a pad's buttons and left stick mean to the game: pad events in, game commands out, with a dead zone on
// the stick and a keyboard-like repeat of held directions. Knows nothing of SDL or Qt.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// A game command a pad gives: the four game keys, the turn key and the Start button; Other is a press of a button
// that means nothing in a game, which counts where any key does.
enum class PadCommand { Left, Right, Down, Turn, Drop, Start, Other };

// The pad controls the game tells apart, named by position (South is A on most pads, East is B, North is Y).
enum class PadButton { South, East, West, North, Start, DpadUp, DpadDown, DpadLeft, DpadRight, Other };
enum class PadAxis { LeftX, LeftY, Other };

struct PadEvent {
    enum class Kind { Added, Removed, ButtonDown, ButtonUp, AxisMotion };
    Kind kind = Kind::Added;
    int pad = 0;  // the pad's id for as long as it is connected
    PadButton button = PadButton::Other;
    PadAxis axis = PadAxis::Other;
    int value = 0;  // axis position, -32768 (left, up) .. 32767 (right, down)
};

class PadMapper {
public:
    // A stick counts as pushed past half way and as let go again below about a third (no chatter in between).
    static constexpr int kStickPushed = 16384;
    static constexpr int kStickReleased = 10000;
    // A held direction repeats like a keyboard key: first after kRepeatDelayMs, then every kRepeatIntervalMs.
    static constexpr std::int64_t kRepeatDelayMs = 250;
    static constexpr std::int64_t kRepeatIntervalMs = 60;

    // The commands event gives at nowMs (milliseconds on any steady clock). Events of a pad that was not
    // added, or was removed since, give nothing.
    std::vector<PadCommand> Feed(const PadEvent& event, std::int64_t nowMs);
    // The repeats of held directions that are due at nowMs, at most one per direction and pad.
    std::vector<PadCommand> Repeat(std::int64_t nowMs);

    int PadCount() const { return static_cast<int>(pads_.size()); }

private:
    // Left, Right, Down: held by the d-pad, the stick or both.
    struct Direction {
        bool dpad = false;
        bool stick = false;
        std::int64_t nextRepeatMs = 0;
        bool Held() const { return dpad || stick; }
    };
    using Directions = std::array<Direction, 3>;

    static void Hold(Direction& direction, bool Direction::*source, bool held, PadCommand command, std::int64_t nowMs,
                     std::vector<PadCommand>& commands);

    std::map<int, Directions> pads_;
};
