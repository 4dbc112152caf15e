// Module playback over libopenmpt, kept quiet on bad input and cut at the song's own length.
#include "audio/real/module/ModuleSource.h"

#include "audio/real/Limits.h"

#include "libs/Libraries.h"

#include <algorithm>
#include <cmath>

namespace vextil::audio {

// Renders a tracker module with libopenmpt, making stereo frames as Read asks for them. Parse does
// the costly reading and fixes the length in frames; SetFlags then chooses the ramping, and Load
// is the two together. Read counts renderedFrames_ up to lengthFrames_ and no further, and the
// position is told from that count. Rewind takes it back to zero, so the song can be read again.
ModuleSource::ModuleSource(openmpt_module* module, std::uint64_t lengthFrames)
    : module_(module), lengthFrames_(lengthFrames) {}

ModuleSource::~ModuleSource() {
    libs::openmpt_module_destroy(module_);
}

std::unique_ptr<ModuleSource> ModuleSource::Load(const void* data, std::size_t sizeBytes, ModuleFlags flags) {
    auto module = Parse(data, sizeBytes);
    if (module) {
        module->SetFlags(flags);
    }
    return module;
}

std::unique_ptr<ModuleSource> ModuleSource::Parse(const void* data, std::size_t sizeBytes) {
    if (data == nullptr || sizeBytes == 0 || sizeBytes > kMaxModuleFileBytes) {
        return nullptr;
    }
    int error = 0;
    openmpt_module* module = libs::openmpt_module_create_from_memory2(data, sizeBytes, libs::openmpt_log_func_silent,
                                                                      nullptr, libs::openmpt_error_func_ignore, nullptr,
                                                                      &error, nullptr, nullptr);
    if (module == nullptr) {
        return nullptr;
    }
    const double seconds = libs::openmpt_module_get_duration_seconds(module);
    // Negated so that a duration that is not a number fails as well. The handle has no owner yet,
    // so it is freed by hand.
    if (!(seconds > 0.0 && seconds <= kMaxModuleSeconds)) {
        libs::openmpt_module_destroy(module);
        return nullptr;
    }
    libs::openmpt_module_set_repeat_count(module, 0);
    // 90.5 seconds give 3991050 frames at 44100 Hz.
    const auto lengthFrames = static_cast<std::uint64_t>(std::llround(seconds * kOutputRate));
    // The constructor is private and out of make_unique's reach.
    return std::unique_ptr<ModuleSource>(new ModuleSource(module, lengthFrames));
}

void ModuleSource::SetFlags(ModuleFlags flags) {
    // Without ramping, volume steps are taken at once; with it, libopenmpt's default softening applies.
    libs::openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                          flags.volumeRamping ? -1 : 0);
}

std::size_t ModuleSource::Read(float* stereo, std::size_t frames) {
    // The renderer runs a little past the song's length; the channel ends at the length it reported.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(frames, lengthFrames_ - renderedFrames_));
    std::size_t done = 0;
    while (done < wanted) {
        const std::size_t got = libs::openmpt_module_read_interleaved_float_stereo(module_, kOutputRate, wanted - done,
                                                                                   stereo + 2 * done);
        // libopenmpt gives 0 at the song's end; without this test the loop would not finish if
        // that came before the reported length.
        if (got == 0) {
            break;
        }
        done += got;
    }
    renderedFrames_ += done;
    // With 100 frames left and 256 asked, 100 come back and the channel ends. A read that takes
    // exactly the rest leaves it open until the next one, which gives none.
    if (done < frames) {
        ended_ = true;
    }
    return done;
}

std::uint32_t ModuleSource::OrderCount() const {
    return static_cast<std::uint32_t>(std::max(0, libs::openmpt_module_get_num_orders(module_)));
}

std::uint32_t ModuleSource::BytesPerSecond() const {
    return static_cast<std::uint32_t>(kOutputRate) * kBlockBytes;
}

bool ModuleSource::Rewind() {
    libs::openmpt_module_set_position_seconds(module_, 0.0);
    renderedFrames_ = 0;
    ended_ = false;
    return true;
}

}  // namespace vextil::audio
