// The pad mapping alone: which game commands buttons, the d-pad and the left stick give, and when they repeat.
#include "input/PadMapper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = PadEvent::Kind;

// The words must match those in the expected strings of the tables below, since the cases compare
// text and not PadCommand values. A new command needs its own case here.
std::string Name(PadCommand command) {
    switch (command) {
        case PadCommand::Left:
            return "Left";
        case PadCommand::Right:
            return "Right";
        case PadCommand::Down:
            return "Down";
        case PadCommand::Turn:
            return "Turn";
        case PadCommand::Drop:
            return "Drop";
        case PadCommand::Start:
            return "Start";
        case PadCommand::Other:
            return "Other";
    }
    // Reached only by a value that matches no case; the "?" then shows up in the failed
    // comparison.
    return "?";
}

// One step of a case: an event fed at atMs, or (no event) the repeat check at atMs.
struct Step {
    // Passed to the mapper as the current time, so a case can cover seconds of holding without
    // waiting.
    std::int64_t atMs;
    // Left empty, it makes CommandsOf call Repeat instead of Feed.
    std::optional<PadEvent> event;
};

Step Added(int pad, std::int64_t atMs = 0) {
    return {atMs, PadEvent{Kind::Added, pad}};
}
Step Removed(int pad, std::int64_t atMs = 0) {
    return {atMs, PadEvent{Kind::Removed, pad}};
}
// The pad defaults to 1, so a case has to start with Added(1) for its presses to count. The time
// comes before the pad, which is why a press on pad 7 also spells out its time 0.
Step Down(PadButton button, std::int64_t atMs = 0, int pad = 1) {
    return {atMs, PadEvent{Kind::ButtonDown, pad, button}};
}
Step Up(PadButton button, std::int64_t atMs = 0, int pad = 1) {
    return {atMs, PadEvent{Kind::ButtonUp, pad, button}};
}
Step Axis(PadAxis axis, int value, std::int64_t atMs = 0, int pad = 1) {
    // PadButton::Other only fills the button's place, so that axis and value land in their own
    // fields.
    return {atMs, PadEvent{Kind::AxisMotion, pad, PadButton::Other, axis, value}};
}
Step RepeatAt(std::int64_t atMs) {
    return {atMs, std::nullopt};
}

// Every command the steps give, in order, as "Left Left Turn".
std::string CommandsOf(PadMapper& mapper, const std::vector<Step>& steps) {
    // Stays empty when no step gives a command, which is what the cases expecting "" check.
    std::string out;
    for (const Step& step : steps) {
        // The same mapper takes all the steps, so what one step leaves held decides what later
        // ones give: a second push of a held direction adds nothing.
        const std::vector<PadCommand> commands =
                step.event ? mapper.Feed(*step.event, step.atMs) : mapper.Repeat(step.atMs);
        for (const PadCommand command : commands) {
            out += (out.empty() ? "" : " ") + Name(command);
        }
    }
    return out;
}

// The two limits differ so that a stick resting near the edge does not chatter. At -kPushed the
// stick gives Left; back at -kReleased it still counts as held, so -kPushed again gives nothing.
// Only -(kReleased - 1) lets go, and the next -kPushed gives a second Left.
constexpr int kPushed = PadMapper::kStickPushed;
constexpr int kReleased = PadMapper::kStickReleased;

}  // namespace

TEST(PadMapping, EventsGiveTheirCommands) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        // Commands from presses and from repeats are joined in one string. For the d-pad held from
        // 1000, the press gives the first Down, 1249 nothing, 1250 the second, 1309 nothing and
        // 1310 the third. For the late check, 2500 gives a single Right and sets the next for 2500
        // + 60 = 2560, so 2559 gives nothing.
        std::string commands;
    } cases[] = {
            {"A turns, B and Y drop, Start starts; only the press counts",
             {Added(1), Down(PadButton::South), Up(PadButton::South), Down(PadButton::East), Up(PadButton::East),
              Down(PadButton::North), Down(PadButton::Start), Up(PadButton::Start)},
             "Turn Drop Drop Start"},
            {"X, d-pad up and the other buttons have no game command: only their press counts, as any key",
             {Added(1), Down(PadButton::West), Up(PadButton::West), Down(PadButton::DpadUp), Down(PadButton::Other),
              Up(PadButton::Other)},
             "Other Other Other"},
            {"d-pad: one command per push",
             {Added(1), Down(PadButton::DpadLeft), Up(PadButton::DpadLeft), Down(PadButton::DpadLeft),
              Down(PadButton::DpadRight), Down(PadButton::DpadDown), Up(PadButton::DpadDown)},
             "Left Left Right Down"},
            {"stick inside the dead zone, pushed up, or another axis does nothing",
             {Added(1), Axis(PadAxis::LeftX, -(kPushed - 1)), Axis(PadAxis::LeftX, kPushed - 1),
              Axis(PadAxis::LeftY, kPushed - 1), Axis(PadAxis::LeftY, -32768), Axis(PadAxis::Other, 32767)},
             ""},
            {"stick past the dead zone: one command per push, no chatter around the edge",
             {Added(1), Axis(PadAxis::LeftX, -kPushed), Axis(PadAxis::LeftX, -32768), Axis(PadAxis::LeftX, -kReleased),
              Axis(PadAxis::LeftX, -kPushed), Axis(PadAxis::LeftX, -(kReleased - 1)), Axis(PadAxis::LeftX, -kPushed),
              Axis(PadAxis::LeftY, 32767), Axis(PadAxis::LeftY, 0), Axis(PadAxis::LeftY, kPushed)},
             "Left Left Down Down"},
            {"stick swung from left to right at once",
             {Added(1), Axis(PadAxis::LeftX, -32768), Axis(PadAxis::LeftX, 32767), Axis(PadAxis::LeftX, -32768)},
             "Left Right Left"},
            {"d-pad and stick on the same direction make one push until both let go",
             {Added(1), Down(PadButton::DpadLeft), Axis(PadAxis::LeftX, -32768), Up(PadButton::DpadLeft),
              Axis(PadAxis::LeftX, 0), Axis(PadAxis::LeftX, -32768)},
             "Left Left"},
            {"a held direction repeats 250 ms after the press, then every 60 ms, and stops when let go",
             {Added(1), Down(PadButton::DpadDown, 1000), RepeatAt(1249), RepeatAt(1250), RepeatAt(1309), RepeatAt(1310),
              Up(PadButton::DpadDown, 1311), RepeatAt(5000)},
             "Down Down Down"},
            {"a held stick repeats; a late check gives one repeat, not a burst, and the pace goes on from it",
             {Added(1), Axis(PadAxis::LeftX, 32767, 0), RepeatAt(2500), RepeatAt(2559), RepeatAt(2560)},
             "Right Right Right"},
            {"buttons do not repeat",
             {Added(1), Down(PadButton::South, 0), Down(PadButton::East, 0), Down(PadButton::Start, 0),
              Down(PadButton::West, 0), RepeatAt(2500)},
             "Turn Drop Start Other"},
            {"a removed pad keeps nothing held and says nothing more",
             {Added(1), Down(PadButton::DpadRight, 0), Axis(PadAxis::LeftY, 32767, 0), Removed(1), RepeatAt(2500),
              Down(PadButton::South), Added(1), RepeatAt(5000)},
             "Right Down"},
            {"a pad never added says nothing",
             {Down(PadButton::South, 0, 7), Down(PadButton::West, 0, 7), Axis(PadAxis::LeftX, -32768, 0, 7),
              RepeatAt(2500)},
             ""},
            {"two pads hold apart; removing one leaves the other's repeat",
             {Added(1), Added(2), Down(PadButton::DpadLeft, 0, 1), Down(PadButton::DpadLeft, 0, 2), Removed(1),
              RepeatAt(250)},
             "Left Left Left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mapper for each case, so that no pad or held direction carries over from the one
        // before.
        PadMapper mapper;
        EXPECT_EQ(CommandsOf(mapper, c.steps), c.commands);
    }
}

TEST(PadMapping, AHeldDirectionRepeatsAtTheTimesAPlayerFeels) {
    // Checked every millisecond for a second, as a key would repeat: at the press, 250 ms later, then every 60 ms.
    const std::vector<std::int64_t> expected = {0, 250, 310, 370, 430, 490, 550, 610, 670, 730, 790, 850, 910, 970};
    const struct {
        const char* name;
        // Both presses name pad 1, the pad added below; they must give the same times, whichever
        // control is held.
        PadEvent press;
    } holds[] = {
            {"d-pad", PadEvent{Kind::ButtonDown, 1, PadButton::DpadLeft}},
            {"stick", PadEvent{Kind::AxisMotion, 1, PadButton::Other, PadAxis::LeftY, 32767}},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.name);
        PadMapper mapper;
        // Without this the press would give nothing, as a pad never added says nothing.
        mapper.Feed(PadEvent{Kind::Added, 1}, 0);
        // Starts the list with one 0 for each command the press gave. A press giving none or two
        // would therefore fail the comparison too, not only a wrong repeat.
        std::vector<std::int64_t> times(mapper.Feed(hold.press, 0).size(), 0);
        // Time 0 belongs to the press, so the checks start at 1. The last repeat in range is at
        // 970, as the next would come at 1030.
        for (std::int64_t nowMs = 1; nowMs < 1000; ++nowMs) {
            // Records the time once for each command, so two repeats from a single check would
            // appear as a doubled entry.
            for (std::size_t command = mapper.Repeat(nowMs).size(); command > 0; --command) {
                times.push_back(nowMs);
            }
        }
        EXPECT_EQ(times, expected);
    }
}

TEST(PadMapping, CountsThePadsAddedAndNotRemoved) {
    PadMapper mapper;
    // The commands returned are of no interest here. Pad 3 is added twice but counts once, which
    // makes two pads and not three.
    CommandsOf(mapper, {Added(3), Added(4), Added(3)});
    EXPECT_EQ(mapper.PadCount(), 2);
    // Pad 9 was never added, so removing it must leave the count alone: 2 less pad 3 is 1.
    CommandsOf(mapper, {Removed(3), Removed(9)});
    EXPECT_EQ(mapper.PadCount(), 1);
    CommandsOf(mapper, {Removed(4)});
    EXPECT_EQ(mapper.PadCount(), 0);
}
