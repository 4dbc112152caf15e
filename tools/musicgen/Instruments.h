// The instruments of the game's music, synthesised as clean 8-bit samples.
#pragma once

#include "ModuleFormat.h"

namespace musicgen {

// Tuned instruments repeat a whole number of samples per cycle, so their pitch follows the period table;
// each names the note, as a MIDI number, that sounds at the module's C-1.
struct TunedSample {
    Sample sample;
    int midiAtFirstNote;
};

TunedSample MakeLead();   // soft, rounded tone with a gentle decay into a looped sustain
TunedSample MakeBass();   // warm bass with a short pluck, looped
TunedSample MakePluck();  // harp-like decaying pluck for broken chords, not looped

// Drums are made for the note they are played on.
Sample MakeKick(int note);
Sample MakeSnare(int note);
Sample MakeHat(int note);

}  // namespace musicgen
