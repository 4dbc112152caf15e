// The pad mapping: buttons, the d-pad and the left stick to game commands.
#include "input/PadMapper.h"

namespace {

// Turns pad events into game commands and remembers, by pad, which of three directions are held
// through the d-pad or the stick. Feed gives a command as soon as a direction becomes held and
// sets when its first repeat is due; Repeat, called with times from the same clock, gives the
// later ones. The other buttons give one command for a press and do not repeat.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kDown = 2;
// Stands in the order of kLeft, kRight and kDown, because commands are looked up by a direction's
// index.
constexpr std::array<PadCommand, 3> kDirectionCommands = {PadCommand::Left, PadCommand::Right, PadCommand::Down};

// Whether a stick half (toward negative or positive values) is pushed, given where it is and whether it was.
bool StickHalfPushed(int value, bool toPositive, bool wasPushed) {
    // Mirrors the negative half so that one pair of thresholds serves both: -20000 counts as 20000
    // toward negative and as -20000 toward positive.
    const int toward = toPositive ? value : -value;
    if (toward >= PadMapper::kStickPushed) {
        return true;
    }
    if (toward < PadMapper::kStickReleased) {
        return false;
    }
    // Between the two thresholds the half keeps its state, so a stick trembling around one of them
    // does not press again and again.
    return wasPushed;
}

}  // namespace

void PadMapper::Hold(Direction& direction, bool Direction::*source, bool held, PadCommand command, std::int64_t nowMs,
                     std::vector<PadCommand>& commands) {
    // Comparing Held() before and after the change means a command goes out only when the
    // direction goes from free to held. A repeated press, or a second source joining in while it
    // is held, gives no command and leaves the repeat time alone.
    const bool wasHeld = direction.Held();
    direction.*source = held;
    if (!wasHeld && direction.Held()) {
        commands.push_back(command);
        direction.nextRepeatMs = nowMs + kRepeatDelayMs;
    }
}

std::vector<PadCommand> PadMapper::Feed(const PadEvent& event, std::int64_t nowMs) {
    std::vector<PadCommand> commands;
    if (event.kind == PadEvent::Kind::Added) {
        pads_[event.pad] = Directions{};
        return commands;
    }
    if (event.kind == PadEvent::Kind::Removed) {
        pads_.erase(event.pad);
        return commands;
    }
    const auto found = pads_.find(event.pad);
    // A pad that was not added, or is already removed, has no state here and gives no commands.
    if (found == pads_.end()) {
        return commands;
    }
    Directions& directions = found->second;

    if (event.kind == PadEvent::Kind::AxisMotion) {
        if (event.axis == PadAxis::LeftX) {
            // Both halves are updated on every X event, so a stick flung from left to right
            // releases one and presses the other at once.
            for (const int index : {kLeft, kRight}) {
                Direction& direction = directions[index];
                Hold(direction, &Direction::stick, StickHalfPushed(event.value, index == kRight, direction.stick),
                     kDirectionCommands[index], nowMs, commands);
            }
        } else if (event.axis == PadAxis::LeftY) {
            Direction& down = directions[kDown];
            // SDL reports down as positive Y; the upward half gives no command.
            Hold(down, &Direction::stick, StickHalfPushed(event.value, true, down.stick), PadCommand::Down, nowMs,
                 commands);
        }
        return commands;
    }

    const bool pressed = event.kind == PadEvent::Kind::ButtonDown;
    switch (event.button) {
        case PadButton::DpadLeft:
            Hold(directions[kLeft], &Direction::dpad, pressed, PadCommand::Left, nowMs, commands);
            break;
        case PadButton::DpadRight:
            Hold(directions[kRight], &Direction::dpad, pressed, PadCommand::Right, nowMs, commands);
            break;
        case PadButton::DpadDown:
            Hold(directions[kDown], &Direction::dpad, pressed, PadCommand::Down, nowMs, commands);
            break;
        case PadButton::South:
            if (pressed) {
                commands.push_back(PadCommand::Turn);
            }
            break;
        case PadButton::East:
        case PadButton::North:
            if (pressed) {
                commands.push_back(PadCommand::Drop);
            }
            break;
        case PadButton::Start:
            if (pressed) {
                commands.push_back(PadCommand::Start);
            }
            break;
        case PadButton::West:
        case PadButton::DpadUp:
        case PadButton::Other:
            if (pressed) {
                commands.push_back(PadCommand::Other);
            }
            break;
    }
    return commands;
}

std::vector<PadCommand> PadMapper::Repeat(std::int64_t nowMs) {
    std::vector<PadCommand> commands;
    for (auto& [pad, directions] : pads_) {
        for (int index = 0; index < static_cast<int>(directions.size()); ++index) {
            Direction& direction = directions[index];
            // A direction gives at most one command a call: due at 1000 but first polled at 1300,
            // it repeats once and is next due kRepeatIntervalMs after 1300.
            if (direction.Held() && nowMs >= direction.nextRepeatMs) {
                commands.push_back(kDirectionCommands[index]);
                // After a stall (a busy event loop) the repeat resumes at its pace instead of catching up.
                direction.nextRepeatMs = nowMs + kRepeatIntervalMs;
            }
        }
    }
    return commands;
}
