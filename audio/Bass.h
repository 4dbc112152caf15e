// The audio library's calls as the audio engine makes them; two implementations sit behind this header:
// the real one over SDL2, libsndfile, libsamplerate, libopenmpt and libcurl (BassReal.cpp) and a recording
// fake for the engine's tests. Every position and length is a 32-bit count of bytes of 16-bit PCM at the
// channel's own rate and channel count.
#pragma once

#include <cstdint>

using BassDword = std::uint32_t;
using BassBool = std::int32_t;     // nonzero is true; the engine passes "true" as -1
using BassHandle = std::uint32_t;  // a stream or module channel; 0 is no channel
using BassFx = std::uint32_t;      // an effect on a channel; 0 is no effect
using BassWindow = void*;          // the window handle given to BASS_Init; not used on Linux

// Flags the engine passes.
constexpr BassDword kBassSampleMono = 2;             // decode to one channel
constexpr BassDword kBassSampleFx = 128;             // effects may be set on the channel
constexpr BassDword kBassMusicRamp = 4096;           // modules: ramp volume changes to avoid clicks
constexpr BassDword kBassHalfRate = 0x10000;         // streams: play at half the file's rate
constexpr BassDword kBassStreamRestrate = 0x400000;  // URL streams: download no faster than playback needs
constexpr BassDword kBassFxParamEq = 7;              // effect type: one peaking-equalizer band

// Parameters of a peaking-equalizer band (effect type 7).
struct BassParamEq {
    float centreHz;
    float bandwidthSemitones;
    float gainDb;
};

// Device index 0 describes "No sound", then one entry per output device; null past the end.
const char* BASS_GetDeviceDescription(BassDword device);
BassBool BASS_Init(std::int32_t device, BassDword frequency, BassDword flags, BassWindow window);
BassBool BASS_Start();
BassBool BASS_Stop();
BassBool BASS_Free();
// Returns the buffer length in seconds that is now in force.
float BASS_SetBufferLength(float seconds);

// file is a null-terminated 8-bit name (a "\" is a path separator); memory is not supported: mem must be 0.
BassHandle BASS_StreamCreateFile(BassBool mem, const void* file, BassDword offset, BassDword length, BassDword flags);
BassHandle BASS_MusicLoad(BassBool mem, const void* file, BassDword offset, BassDword length, BassDword flags);
// Only http:// and ftp:// URLs; save, when not empty, names a file that receives a copy of the download.
BassHandle BASS_StreamCreateURL(const char* url, BassDword offset, BassDword flags, const char* save);
BassBool BASS_StreamFree(BassHandle stream);
BassBool BASS_MusicFree(BassHandle music);

BassBool BASS_StreamPlay(BassHandle stream, BassBool flush, BassDword flags);
BassBool BASS_MusicPlay(BassHandle music);
BassBool BASS_ChannelStop(BassHandle channel);

BassDword BASS_StreamGetLength(BassHandle stream);
BassDword BASS_MusicGetLength(BassHandle music, BassBool playLength);
BassDword BASS_ChannelGetPosition(BassHandle channel);
float BASS_ChannelBytes2Seconds(BassHandle channel, BassDword bytes);

BassFx BASS_ChannelSetFX(BassHandle channel, BassDword type);
BassBool BASS_FXSetParameters(BassFx fx, const void* parameters);
BassBool BASS_FXGetParameters(BassFx fx, void* parameters);
