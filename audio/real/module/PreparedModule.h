// The game's song read and parsed on another thread while the windows are made, ahead of the call that loads
// it: parsing a module is most of what loading it costs. It stands in for a load of the very same bytes only,
// so every call answers as if nothing had been prepared.
#pragma once

#include "audio/real/module/ModuleSource.h"

#include <memory>
#include <vector>

namespace vextil::audio {

class PreparedModule {
public:
    PreparedModule() = default;

    // Reads name as a module load would (bounded, regular files only) and parses it, when its first bytes could
    // begin a module; empty otherwise, so a stream of any length is not read here.
    static PreparedModule Read(const char* name);

    bool empty() const { return module_ == nullptr; }
    // The module parsed from bytes when they are the bytes it was prepared from, for one taker; else nothing.
    std::unique_ptr<ModuleSource> TakeFor(const std::vector<unsigned char>& bytes);

private:
    std::vector<unsigned char> bytes_;
    std::unique_ptr<ModuleSource> module_;
};

}  // namespace vextil::audio
