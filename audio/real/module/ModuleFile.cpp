// A module file read whole (it is small by its nature) and loaded, or taken from what was prepared ahead.
#include "audio/real/module/ModuleFile.h"

#include "audio/real/FileAccess.h"
#include "audio/real/Limits.h"

namespace vextil::audio {

std::unique_ptr<ModuleSource> LoadModuleFile(const char* name, ModuleFlags flags, PreparedModule* prepared) {
    std::uint64_t sizeBytes = 0;
    const UniqueFd fd = OpenRegularFile(name, sizeBytes);
    if (!fd.valid()) {
        return nullptr;
    }
    const auto bytes = ReadWholeFile(fd.get(), sizeBytes, kMaxModuleFileBytes);
    if (!bytes) {
        return nullptr;
    }
    if (prepared != nullptr) {
        if (auto module = prepared->TakeFor(*bytes)) {
            module->SetFlags(flags);
            return module;
        }
    }
    return ModuleSource::Load(bytes->data(), bytes->size(), flags);
}

}  // namespace vextil::audio
