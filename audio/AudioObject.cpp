// The audio object: the engine's construction followed by its playlist.
#include "audio/AudioObject.h"

TAudioObject::TAudioObject(BassWindow window) : TAudioEngine(window), playlist(std::make_unique<TPlaylist>()) {}

TAudioObject::~TAudioObject()
{
    // No tick may reach the engine while the object is half released.
    StopWatchTimer();
}

std::string TAudioObject::GetFileFilter() const
{
    return TAudioEngine::GetFileFilter() + "|Playlist (pls/m3u)|*.pls;*.m3u";
}
