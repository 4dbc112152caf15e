// An http:// or ftp:// stream: downloaded on one thread (UrlDownload), decoded on another (StreamDecoder), played
// while it comes.
#pragma once

#include "audio/real/ChannelSource.h"
#include "audio/real/Limits.h"

#include <memory>
#include <string>

namespace vextil::audio {

// Nothing for another scheme, a failed or refused connection, a download over the size bound, a format
// no decoder of the layer knows, or no format known within the open time-out. save, when not empty, names a plain
// file that receives a copy of the download ("\" is a separator); a name that is not a regular file is skipped.
// Restrained, the download runs only a little ahead of the decoder instead of as fast as it can.
std::unique_ptr<ChannelSource> OpenUrlStream(const std::string& url, const std::string& save, bool restrained,
                                             float bufferSeconds, const UrlLimits& limits);

// True for a URL whose scheme, in any letter case, is http or ftp.
bool IsStreamUrl(const std::string& url);

}  // namespace vextil::audio
