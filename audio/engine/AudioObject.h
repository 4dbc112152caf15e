// The audio object the game plays its music with: the engine plus a playlist and a playlist filter entry.
#pragma once

#include <memory>
#include <string>

#include "audio/engine/AudioEngine.h"
#include "audio/engine/PlayListClass.h"

class TAudioObject : public TAudioEngine {
public:
    explicit TAudioObject(BassWindow window, std::unique_ptr<WatchTimer> timer = nullptr);
    ~TAudioObject() override;

    std::string GetFileFilter() const override;

    std::unique_ptr<TPlaylist> playlist;
};
