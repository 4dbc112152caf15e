// The audio object: the engine's construction followed by its playlist.
#include "audio/engine/AudioObject.h"

TAudioObject::TAudioObject(BassWindow window, std::unique_ptr<WatchTimer> timer)
    : TAudioEngine(window, std::move(timer)), playlist(std::make_unique<TPlaylist>()) {}

TAudioObject::~TAudioObject() {
    // No tick may reach the engine while the object is half released.
    StopWatchTimer();
}

std::string TAudioObject::GetFileFilter() const {
    return TAudioEngine::GetFileFilter() + "|Playlist (pls/m3u)|*.pls;*.m3u";
}
