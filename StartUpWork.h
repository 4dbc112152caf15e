// The work that runs beside the window system's set-up while the game starts: the sound and the pictures, each
// on a thread of its own.
#pragma once

#include "assets/Pictures.h"
#include "audio/LayerControl.h"

#include <thread>

// Made by main before anything else and gone after everything else: it starts both threads as it is made and
// joins them as it goes. The audio calls wait for the sound's work, the first picture for the pictures'.
class StartUpWork {
public:
    // likelySong: the music file the main window will load, as the audio calls take it.
    explicit StartUpWork(const char* likelySong);
    ~StartUpWork();
    StartUpWork(const StartUpWork&) = delete;
    StartUpWork& operator=(const StartUpWork&) = delete;

private:
    vextil::audio::SoundWarmUp sound_;
    PictureReadAhead pictures_;
    std::thread soundThread_;
    std::thread picturesThread_;
};
