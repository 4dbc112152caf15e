// The composition: melody, chords, bass line and drum grooves laid out as patterns of sixteenth-note rows.
#include "Tune.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Instruments.h"

namespace musicgen {
namespace {

// Composes the music by turning each Section into one 64-row Pattern and playing the patterns in
// list order. WriteSection parses the melody for the lead, then walks the chord spans to write
// bass and broken chords, then adds the drums bar by bar. Everything goes through PatternWriter,
// which throws when two notes or two effects meet in one cell, so a clash in the score stops the
// build. The set-up effects of the first section and the fade of the last are written after the
// notes, and the fade deliberately replaces effects already there.
constexpr int kRowsPerBar = 16;  // sixteenth notes at speed 6 and 90 beats a minute
constexpr int kTempoBpm = 90;
// A tick lasts 2.5 / 90 s, so a row of 6 ticks takes about 0.167 s, a quarter of a beat, and a
// pattern of 64 rows about 10.7 s.
constexpr int kSpeedTicks = 6;

enum Channel { kLeadChannel = 0, kBassChannel = 1, kChordChannel = 2, kDrumChannel = 3 };
// Slots count from 1 because sample 0 in a cell means none; the order must match the sample list
// in ComposeGameMusic.
enum Slot { kLeadSlot = 1, kBassSlot = 2, kPluckSlot = 3, kKickSlot = 4, kSnareSlot = 5, kHatSlot = 6 };

// These notes are used both to synthesise the drums and to trigger them, so a drum keeps its
// intended pitch and length when its constant changes.
constexpr int kKickNote = 12;   // C-2
constexpr int kSnareNote = 24;  // C-3
constexpr int kHatNote = 35;    // B-3

constexpr int kEffectVibrato = 0x4;
constexpr int kEffectPanning = 0x8;
// The low digit lowers the volume on every tick but the first of a row: 0x04 at 6 ticks takes off
// 5 * 4 = 20 a row.
constexpr int kEffectVolumeSlide = 0xA;
constexpr int kEffectSetVolume = 0xC;
// One effect number serves two settings: parameters below 0x20 set the ticks per row, higher ones
// the tempo.
constexpr int kEffectSpeed = 0xF;

struct Event {
    int midi;  // -1 rests
    int rows;
};

// Parses "A4:4 Bb4:2 -:2 | C5:8": a pitch (or - for a rest) and its length in rows; bars are marked with |.
std::vector<Event> ParseLine(const std::string& text) {
    // Semitones above C within an octave.
    static const std::map<char, int> kSteps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    std::vector<Event> events;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token == "|") {
            continue;
        }
        const auto colon = token.find(':');
        if (colon == std::string::npos) {
            throw std::invalid_argument("tune: no length in " + token);
        }
        const std::string pitch = token.substr(0, colon);
        const int rows = std::stoi(token.substr(colon + 1));
        if (pitch == "-") {
            events.push_back({-1, rows});
            continue;
        }
        // Letters must be upper case; any other character makes at() throw. This keeps the note B
        // apart from the flat sign b.
        int midi = kSteps.at(pitch.at(0));
        std::size_t i = 1;
        if (pitch.at(i) == 'b') {
            --midi;
            ++i;
        } else if (pitch.at(i) == '#') {
            ++midi;
            ++i;
        }
        // Octave 4 starts at MIDI 60, so "A4" is 9 + 12 * 5 = 69 and "Bb4" is 11 - 1 + 60 = 70.
        midi += 12 * (std::stoi(pitch.substr(i)) + 1);
        events.push_back({midi, rows});
    }
    return events;
}

// Chord tones: the bass root, and five tones from low to high for the broken chords.
struct Chord {
    int root;
    std::array<int, 5> tones;
};

// The map is built on the first call and shared afterwards. WriteSection looks names up with at(),
// so a chord missing here throws.
const std::map<std::string, Chord>& Chords() {
    static const std::map<std::string, Chord> chords{
            {"F", {41, {53, 57, 60, 65, 69}}}, {"Am", {45, {52, 57, 60, 64, 69}}}, {"Bb", {46, {53, 58, 62, 65, 70}}},
            {"C", {48, {52, 55, 60, 64, 67}}}, {"Dm", {50, {50, 57, 62, 65, 69}}}, {"Gm", {43, {55, 58, 62, 67, 70}}},
    };
    return chords;
}

// The spans of a section should add up to 64 rows, in lengths of 16 or 8, since BassFor has
// figures for those two only.
struct ChordSpan {
    std::string name;
    int rows;
};

enum class BassStyle { Held, Walking, Moving, Final };
enum class ArpStyle { Rising, Weaving, Wide, Closing };
enum class DrumStyle { None, Light, Steady, Busy, Bridge, Closing };

struct Section {
    std::string melody;  // empty: the lead rests
    std::vector<ChordSpan> chords;
    BassStyle bass;
    ArpStyle arps;
    DrumStyle drums;
    bool fillAtEnd;
};

// Holds a reference to the pattern, which must outlive the writer.
class PatternWriter {
public:
    explicit PatternWriter(Pattern& pattern) : pattern(pattern) {}

    // A volume of -1 leaves the note at its sample's own volume. Any other value takes up the
    // cell's effect, so no second effect can be added there.
    void Note(int channel, int row, int note, int slot, int volume = -1) {
        Cell& c = At(channel, row);
        if (c.note >= 0) {
            throw std::logic_error("tune: two notes in one cell");
        }
        c.note = note;
        c.sample = slot;
        if (volume >= 0) {
            Effect(channel, row, kEffectSetVolume, volume);
        }
    }

    void Effect(int channel, int row, int effect, int param) {
        Cell& c = At(channel, row);
        // Effect 0 with parameter 0 is an empty effect column; anything else counts as taken.
        if (c.effect != 0 || c.param != 0) {
            throw std::logic_error("tune: two effects in one cell");
        }
        c.effect = effect;
        c.param = param;
    }

    // Replaces whatever effect the cell had.
    void OverrideEffect(int channel, int row, int effect, int param) {
        Cell& c = At(channel, row);
        c.effect = effect;
        c.param = param;
    }

    // A line of notes; rests fade the last note out, long notes get a light vibrato after their start.
    void Line(int channel, int startRow, const std::vector<Event>& events, int slot, int midiAtFirstNote,
              int releaseSlide, int vibrato) {
        int row = startRow;
        for (const Event& e : events) {
            if (e.midi >= 0) {
                Note(channel, row, NoteIndex(e.midi, midiAtFirstNote), slot);
                // A note of 6 rows gets vibrato on its last 3, rows 3 to 5 counted from its start.
                // Shorter notes stay plain.
                if (vibrato != 0 && e.rows >= 6) {
                    for (int r = row + 3; r < row + e.rows; ++r) {
                        Effect(channel, r, kEffectVibrato, vibrato);
                    }
                }
            } else {
                // The looped samples would sound on through a rest, so every row of it slides the
                // volume down. A 4-row rest at 0x04 takes off 80, more than the full 64.
                for (int r = row; r < row + e.rows; ++r) {
                    Effect(channel, r, kEffectVolumeSlide, releaseSlide);
                }
            }
            row += e.rows;
        }
        // At() already rejects cells beyond the pattern, but a last note that is too long writes
        // nothing there, so only this sum catches it. A line that ends early is accepted.
        if (row > kRows) {
            throw std::logic_error("tune: a line runs past its pattern");
        }
    }

    // MIDI 69 on an instrument whose first note is 48 becomes index 21.
    static int NoteIndex(int midi, int midiAtFirstNote) {
        const int index = midi - midiAtFirstNote;
        if (index < 0 || index >= kNoteCount) {
            throw std::logic_error("tune: a note lies outside the instrument's three octaves");
        }
        return index;
    }

private:
    // Both indices are checked: a negative or too large row or channel throws std::out_of_range.
    Cell& At(int channel, int row) {
        return pattern.rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(channel));
    }

    Pattern& pattern;
};

// Each full-bar figure adds up to 16 rows and each half-bar figure to 8, so the next span starts
// right where the figure ends. A half-bar span uses the same figure in every style.
std::vector<Event> BassFor(const Chord& chord, int rows, BassStyle style, bool lastSpan) {
    const int root = chord.root;
    const int fifth = root + 7;
    if (rows == kRowsPerBar / 2) {
        return {{root, 6}, {fifth, 2}};
    }
    switch (style) {
        case BassStyle::Held:
            return {{root, 12}, {fifth, 4}};
        case BassStyle::Walking:
            return {{root, 6}, {root, 2}, {fifth, 4}, {root, 4}};
        case BassStyle::Moving:
            return {{root, 4}, {root, 2}, {fifth, 2}, {root + 12, 4}, {fifth, 4}};
        case BassStyle::Final:
            // The last span holds a single note for the whole bar, which leaves its later rows to
            // the closing fade.
            return lastSpan ? std::vector<Event>{{root, 16}} : std::vector<Event>{{root, 8}, {fifth, 8}};
    }
    return {};
}

// Eighth-note (or, closing, quarter-note) broken chords; the first tone of a bar is a little louder.
void WriteArps(PatternWriter& out, int startRow, const Chord& chord, int rows, ArpStyle style, bool lastSpan,
               int midiAtFirstNote) {
    // Entries index the chord's five tones. For F, Rising plays MIDI 53, 57, 60, 65, 69, 65, 60,
    // 57.
    static const std::map<ArpStyle, std::vector<int>> kOrders{
            {ArpStyle::Rising, {0, 1, 2, 3, 4, 3, 2, 1}},
            {ArpStyle::Weaving, {0, 2, 1, 3, 2, 4, 3, 1}},
            {ArpStyle::Wide, {0, 2, 4, 2, 1, 3, 4, 3}},
            {ArpStyle::Closing, {0, 2, 3, 4}},
    };
    const std::vector<int>& order = kOrders.at(style);
    const int step = style == ArpStyle::Closing ? 4 : 2;
    // The final chord is just two notes, the second softer, and the rest of the bar lets them ring
    // out.
    if (style == ArpStyle::Closing && lastSpan) {
        out.Note(kChordChannel, startRow, PatternWriter::NoteIndex(chord.tones[0], midiAtFirstNote), kPluckSlot, 34);
        out.Note(kChordChannel, startRow + 4, PatternWriter::NoteIndex(chord.tones[3], midiAtFirstNote), kPluckSlot,
                 24);
        return;
    }
    // A 16-row span at step 2 plays all 8 entries, a half-bar span only the first 4. The even rows
    // this uses leave row 1 free for the panning command.
    for (int i = 0; i * step < rows; ++i) {
        const int tone = chord.tones[static_cast<std::size_t>(order[static_cast<std::size_t>(i) % order.size()])];
        // The accent falls on the start of each span, so in a bar split between two chords both
        // halves get one.
        const int volume = i == 0 ? 34 : (i % 2 == 0 ? 28 : 22);
        out.Note(kChordChannel, startRow + i * step, PatternWriter::NoteIndex(tone, midiAtFirstNote), kPluckSlot,
                 volume);
    }
}

// The row counts from the start of the bar, 0 to 15.
struct Hit {
    int row;
    int slot;
    int volume;
};

std::vector<Hit> DrumBar(DrumStyle style, int bar, bool lastBarOfSection, bool fill) {
    constexpr int K = kKickSlot;
    constexpr int S = kSnareSlot;
    constexpr int H = kHatSlot;
    std::vector<Hit> hits;
    switch (style) {
        case DrumStyle::None:
            break;
        case DrumStyle::Light:
            hits = {{0, K, 34}, {2, H, 12}, {6, H, 16}, {10, H, 12}, {14, H, 16}};
            break;
        case DrumStyle::Steady:
            hits = {{0, K, 48}, {2, H, 14}, {4, S, 30}, {6, H, 18}, {8, H, 12}, {10, K, 40}, {12, S, 30}, {14, H, 18}};
            break;
        case DrumStyle::Busy:
            hits = {{0, K, 50}, {2, H, 16},  {4, S, 32},  {6, H, 20},  {7, H, 9},
                    {8, H, 14}, {10, K, 42}, {12, S, 32}, {14, H, 20}, {15, H, 9}};
            break;
        case DrumStyle::Bridge:
            hits = {{0, K, 46}, {2, H, 14}, {4, H, 18}, {6, K, 34}, {8, H, 14}, {10, H, 18}, {12, S, 30}, {14, H, 16}};
            break;
        case DrumStyle::Closing:
            // The closing drums thin out: two light bars, one with three hits, then a single soft
            // kick.
            if (bar < 2) {
                hits = {{0, K, 34}, {2, H, 12}, {6, H, 14}, {10, H, 10}, {14, H, 12}};
            } else if (bar == 2) {
                hits = {{0, K, 30}, {6, H, 10}, {12, S, 18}};
            } else {
                hits = {{0, K, 26}};
            }
            break;
    }
    if (fill && lastBarOfSection) {
        // The last beat is cleared before the fill goes in; otherwise a hit on row 12 would meet
        // the fill's first snare and Note would throw. The four snares then grow from 18 to 32.
        std::erase_if(hits, [](const Hit& h) { return h.row >= 12; });
        hits.insert(hits.end(), {{12, S, 18}, {13, S, 22}, {14, S, 27}, {15, S, 32}});
    }
    return hits;
}

const std::vector<Section>& Sections() {
    static const std::vector<ChordSpan> kVerse{{"F", 16}, {"Am", 16}, {"Bb", 16}, {"C", 16}};
    // The third bar is split between Bb and C, so the harmony moves faster just before it returns
    // to F.
    static const std::vector<ChordSpan> kCadence{{"F", 16}, {"Am", 16}, {"Bb", 8}, {"C", 8}, {"F", 16}};
    static const std::vector<ChordSpan> kBridge{{"Dm", 16}, {"Bb", 16}, {"Gm", 16}, {"C", 16}};
    static const std::vector<ChordSpan> kEnding{{"F", 16}, {"Bb", 16}, {"C", 16}, {"F", 16}};

    // Each melody here adds up to 64 rows. The parser skips the bar marks without checking them,
    // so a bar of the wrong length shifts all that follows and throws only if the total passes 64.
    static const std::string kThemeA =
            "A4:4 C5:4 F5:6 E5:2 | E5:4 C5:4 A4:8 | D5:4 F5:4 D5:2 C5:2 Bb4:4 | C5:6 Bb4:2 A4:4 G4:4";
    static const std::string kThemeB =
            "A4:4 C5:4 F5:6 G5:2 | A5:4 G5:2 E5:2 C5:8 | D5:4 Bb4:4 C5:2 D5:2 E5:4 | F5:12 -:4";
    static const std::string kThemeA2 =
            "A4:2 Bb4:2 C5:4 F5:6 E5:2 | E5:4 D5:2 C5:2 A4:8 | D5:4 F5:4 G5:2 F5:2 D5:4 | C5:6 Bb4:2 A4:2 Bb4:2 G4:4";
    static const std::string kThemeB2 =
            "A4:4 C5:4 F5:4 A5:2 G5:2 | A5:4 G5:2 E5:2 C5:6 D5:2 | D5:4 Bb4:4 C5:2 D5:2 E5:2 G5:2 | F5:12 -:4";
    static const std::string kBridgeA =
            "D5:2 E5:2 F5:4 A5:6 F5:2 | D5:8 F5:4 D5:4 | G5:4 F5:2 D5:2 Bb4:4 D5:4 | C5:12 -:4";
    static const std::string kBridgeB =
            "F5:2 E5:2 D5:4 A4:4 D5:4 | F5:4 D5:2 F5:2 Bb5:6 A5:2 | G5:4 Bb5:4 A5:2 G5:2 F5:4 | E5:4 G5:4 C5:4 -:4";
    // Theme B with its last F5 held for the full bar instead of 12 rows and a rest.
    static const std::string kLastB = "A4:4 C5:4 F5:6 G5:2 | A5:4 G5:2 E5:2 C5:8 | D5:4 Bb4:4 C5:2 D5:2 E5:4 | F5:16";
    static const std::string kCoda = "C5:4 A4:4 F4:8 | D5:4 Bb4:4 F4:8 | E5:4 G4:4 C5:8 | F4:16";

    // The position in this list is the pattern number and the playing order. The first entry gets
    // the tempo and panning commands and the last one the fade, whatever they hold.
    static const std::vector<Section> sections{
            {"", kVerse, BassStyle::Held, ArpStyle::Rising, DrumStyle::Light, false},
            {kThemeA, kVerse, BassStyle::Walking, ArpStyle::Rising, DrumStyle::Steady, false},
            {kThemeB, kCadence, BassStyle::Walking, ArpStyle::Rising, DrumStyle::Steady, false},
            {kThemeA2, kVerse, BassStyle::Walking, ArpStyle::Weaving, DrumStyle::Busy, false},
            {kThemeB2, kCadence, BassStyle::Walking, ArpStyle::Weaving, DrumStyle::Busy, true},
            {kBridgeA, kBridge, BassStyle::Moving, ArpStyle::Wide, DrumStyle::Bridge, false},
            {kBridgeB, kBridge, BassStyle::Moving, ArpStyle::Wide, DrumStyle::Bridge, true},
            {kThemeA, kVerse, BassStyle::Walking, ArpStyle::Weaving, DrumStyle::Busy, false},
            {kLastB, kCadence, BassStyle::Walking, ArpStyle::Rising, DrumStyle::Steady, false},
            {kCoda, kEnding, BassStyle::Final, ArpStyle::Closing, DrumStyle::Closing, false},
    };
    return sections;
}

Pattern WriteSection(const Section& section, bool first, bool last, const TunedSample& lead, const TunedSample& bass,
                     const TunedSample& pluck) {
    Pattern pattern;
    PatternWriter out(pattern);
    if (!section.melody.empty()) {
        // A rest lowers the lead by 4 a tick; 0x61 is vibrato of speed 6 and depth 1.
        out.Line(kLeadChannel, 0, ParseLine(section.melody), kLeadSlot, lead.midiAtFirstNote, 0x04, 0x61);
    }

    int row = 0;
    for (std::size_t i = 0; i < section.chords.size(); ++i) {
        const ChordSpan& span = section.chords[i];
        const Chord& chord = Chords().at(span.name);
        const bool lastSpan = i + 1 == section.chords.size();
        // Vibrato 0 keeps the bass effect column free for the set-up commands in the first
        // section.
        out.Line(kBassChannel, row, BassFor(chord, span.rows, section.bass, lastSpan), kBassSlot, bass.midiAtFirstNote,
                 0x06, 0);
        WriteArps(out, row, chord, span.rows, section.arps, lastSpan, pluck.midiAtFirstNote);
        row += span.rows;
    }

    for (int bar = 0; bar < kRows / kRowsPerBar; ++bar) {
        const bool lastBar = bar == kRows / kRowsPerBar - 1;
        for (const Hit& hit : DrumBar(section.drums, bar, lastBar, section.fillAtEnd)) {
            const int note = hit.slot == kKickSlot ? kKickNote : (hit.slot == kSnareSlot ? kSnareNote : kHatNote);
            out.Note(kDrumChannel, bar * kRowsPerBar + hit.row, note, hit.slot, hit.volume);
        }
    }

    if (first) {
        // Tempo and speed, and the stereo placement: the lead and chords a little apart, the bass and drums centred.
        out.Effect(kLeadChannel, 0, kEffectSpeed, kTempoBpm);
        out.Effect(kBassChannel, 0, kEffectSpeed, kSpeedTicks);
        // Row 1 is used because the chord and drum notes on row 0 already carry a volume effect.
        // 0x80 is the centre; 0x70 lies slightly left and 0x98 slightly right.
        for (const auto& [channel, pan] : {std::pair{kLeadChannel, 0x70}, std::pair{kChordChannel, 0x98}}) {
            out.Effect(channel, 1, kEffectPanning, pan);
        }
        out.Effect(kBassChannel, 1, kEffectPanning, 0x80);
        out.Effect(kDrumChannel, 1, kEffectPanning, 0x80);
    }
    if (last) {
        // The last bar dies away, so the piece ends in silence and starts again cleanly.
        for (const int channel : {kLeadChannel, kBassChannel}) {
            // Rows 50 to 63 slide down by 5 a row, 70 in all, which is more than the starting 44
            // and 46. Lead and bass loop, so they would not stop by themselves. The override is
            // needed because the lead's long last note has vibrato from row 51.
            for (int r = 3 * kRowsPerBar + 2; r < kRows; ++r) {
                out.OverrideEffect(channel, r, kEffectVolumeSlide, 0x01);
            }
        }
    }
    return pattern;
}

}  // namespace

Module ComposeGameMusic() {
    const TunedSample lead = MakeLead();
    const TunedSample bass = MakeBass();
    const TunedSample pluck = MakePluck();

    Module module;
    module.title = "vextil";
    // The order follows the Slot numbers: the first sample is slot 1.
    module.samples = {lead.sample,         bass.sample,           pluck.sample,
                      MakeKick(kKickNote), MakeSnare(kSnareNote), MakeHat(kHatNote)};
    // One entry for each sample, in the same order. Lead and bass play at these levels, while each
    // chord and drum note sets its own volume.
    const int volumes[] = {44, 46, 30, 52, 34, 22};
    for (std::size_t i = 0; i < module.samples.size(); ++i) {
        module.samples[i].volume = volumes[i];
    }

    const auto& sections = Sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        module.patterns.push_back(WriteSection(sections[i], i == 0, i + 1 == sections.size(), lead, bass, pluck));
        // Each pattern is listed once, in order, which also meets the rule in Serialise that the
        // last pattern must be played.
        module.orders.push_back(static_cast<int>(i));
    }
    return module;
}

}  // namespace musicgen
