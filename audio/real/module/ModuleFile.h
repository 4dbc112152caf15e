// Loading a module file as the audio calls name it, taking the song prepared ahead when it is the same bytes.
#pragma once

#include "audio/real/module/ModuleSource.h"
#include "audio/real/module/PreparedModule.h"

#include <memory>

namespace vextil::audio {

// Reads the file (bounded) and loads it as a module; "\" in the name is a separator. A module prepared from
// the same bytes is taken instead of parsing them again.
std::unique_ptr<ModuleSource> LoadModuleFile(const char* name, ModuleFlags flags, PreparedModule* prepared = nullptr);

}  // namespace vextil::audio
