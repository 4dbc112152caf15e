// Opening file streams through libsndfile, with their true length; the decoder then converts them to the output
// rate as they play.
#include "audio/real/stream/StreamLoader.h"

#include "audio/real/FileAccess.h"
#include "audio/real/Limits.h"
#include "audio/real/stream/FileStream.h"
#include "audio/real/stream/StreamBytes.h"
#include "audio/real/stream/StreamLength.h"

#include "libs/Libraries.h"

namespace vextil::audio {
namespace {

// What a stream reads from, kept until its decoder is gone.
struct StreamKeep {
    std::shared_ptr<const StreamBytes> bytes;
    std::shared_ptr<ViewCursor> cursor;  // the decoder's, when it reads through a view
};

// file is open on the unchanged bytes (through cursor, when that is not null); the decoder is shown them as the
// length finder says it must be.
std::unique_ptr<ChannelSource> StartStream(std::shared_ptr<const StreamBytes> bytes, SndfilePtr file, SF_INFO info,
                                           StreamFlags flags, std::shared_ptr<ViewCursor> cursor) {
    StreamLength length = FindStreamLength(bytes, info);
    std::function<SNDFILE*()> reopen;
    if (!length.view.Unchanged()) {
        auto viewCursor = std::make_shared<ViewCursor>(bytes, std::move(length.view));
        SF_INFO viewInfo{};
        SndfilePtr viewFile(viewCursor->Open(viewInfo));
        if (viewFile && viewInfo.channels == info.channels && viewInfo.samplerate == info.samplerate) {
            file = std::move(viewFile);
            cursor = viewCursor;
            // Shown no size, libmpg123 cannot seek back.
            reopen = [viewCursor] {
                SF_INFO again{};
                return viewCursor->Open(again);
            };
        } else {
            // The bytes are played as they are, to where libsndfile stops.
            length.frames = KnownFrames(info);
        }
    }
    auto pipeline = std::make_unique<StreamPipeline>(info.samplerate, info.channels, flags);
    if (!pipeline->valid()) {
        return nullptr;
    }
    const std::uint64_t lengthFrames = pipeline->ChannelFramesOf(length.frames);
    auto decoder =
            std::make_unique<StreamDecoder>(file.release(), info.channels, std::move(pipeline), kStreamAheadFrames);
    decoder->ReopenWith(std::move(reopen));
    if (!decoder->Start()) {
        return nullptr;
    }
    auto keep = std::make_shared<StreamKeep>(StreamKeep{std::move(bytes), std::move(cursor)});
    return std::make_unique<FileStream>(std::move(keep), std::move(decoder), lengthFrames);
}

}  // namespace

std::unique_ptr<ChannelSource> LoadStreamFile(const char* name, StreamFlags flags) {
    std::uint64_t sizeBytes = 0;
    auto fd = std::make_shared<UniqueFd>(OpenRegularFile(name, sizeBytes));
    if (!fd->valid()) {
        return nullptr;
    }
    SF_INFO info{};
    SndfilePtr file(libs::sf_open_fd(fd->get(), SFM_READ, &info, SF_FALSE));
    if (!file) {
        return nullptr;
    }
    auto bytes = std::make_shared<const StreamBytes>(std::move(fd), sizeBytes);
    return StartStream(std::move(bytes), std::move(file), info, flags, nullptr);
}

std::unique_ptr<ChannelSource> LoadStreamMemory(const void* data, std::size_t sizeBytes, StreamFlags flags) {
    if (data == nullptr || sizeBytes == 0) {
        return nullptr;
    }
    auto bytes = std::make_shared<const StreamBytes>(data, sizeBytes);
    auto cursor = std::make_shared<ViewCursor>(bytes, StreamView{});
    SF_INFO info{};
    SndfilePtr file(cursor->Open(info));
    if (!file) {
        return nullptr;
    }
    return StartStream(std::move(bytes), std::move(file), info, flags, std::move(cursor));
}

}  // namespace vextil::audio
