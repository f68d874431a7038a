#pragma once
// The process's FreeType library. Opening and closing faces goes through it under one lock.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace platform::text {

// Null when FreeType could not start.
FT_Library FreeTypeLibrary();
std::mutex& FreeTypeLock();

}  // namespace platform::text
