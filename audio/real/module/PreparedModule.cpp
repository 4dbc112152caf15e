// Reading ahead: a cheap look at the header first, the whole file only when it could be a module.
#include "audio/real/module/PreparedModule.h"

#include "audio/real/FileAccess.h"
#include "audio/real/Limits.h"

#include "libs/Libraries.h"

#include <unistd.h>

#include <algorithm>

namespace vextil::audio {
namespace {

// Loads a module ahead of the call that needs it and hands it over once. Read goes on to the whole
// file only when its size is in bounds and libopenmpt's header probe does not reject it, then
// keeps the parsed module with the bytes it came from. TakeFor compares those bytes with the
// caller's before giving the module up.
bool CouldBeModule(int fd, std::uint64_t sizeBytes) {
    std::vector<unsigned char> head(
            std::min<std::uint64_t>(sizeBytes, libs::openmpt_probe_file_header_get_recommended_size()));
    std::size_t done = 0;
    while (done < head.size()) {
        const ssize_t got = ::pread(fd, head.data() + done, head.size() - done, static_cast<off_t>(done));
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    int error = 0;
    // Only a plain refusal counts as no; an unsure answer goes on to the full parse, which
    // decides.
    return libs::openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, head.data(), head.size(), sizeBytes,
                                           libs::openmpt_log_func_silent, nullptr, libs::openmpt_error_func_ignore,
                                           nullptr, &error, nullptr) != OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE;
}

}  // namespace

PreparedModule PreparedModule::Read(const char* name) {
    PreparedModule prepared;
    std::uint64_t sizeBytes = 0;
    const UniqueFd fd = OpenRegularFile(name, sizeBytes);
    if (!fd.valid() || sizeBytes > kMaxModuleFileBytes || !CouldBeModule(fd.get(), sizeBytes)) {
        return prepared;
    }
    auto bytes = ReadWholeFile(fd.get(), sizeBytes, kMaxModuleFileBytes);
    if (!bytes) {
        return prepared;
    }
    prepared.module_ = ModuleSource::Parse(bytes->data(), bytes->size());
    if (prepared.module_) {
        prepared.bytes_ = std::move(*bytes);
    }
    return prepared;
}

std::unique_ptr<ModuleSource> PreparedModule::TakeFor(const std::vector<unsigned char>& bytes) {
    if (module_ == nullptr || bytes != bytes_) {
        return nullptr;
    }
    bytes_.clear();
    bytes_.shrink_to_fit();
    // Moving leaves module_ null, so a second call gets nothing and its caller has to parse for
    // itself.
    return std::move(module_);
}

}  // namespace vextil::audio
