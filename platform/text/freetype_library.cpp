#include "platform/text/freetype_library.h"

namespace platform::text {

std::mutex& FreeTypeLock() {
  static std::mutex lock;
  return lock;
}

FT_Library FreeTypeLibrary() {
  // Lives for the whole process: fonts may be released from exit handlers.
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

}  // namespace platform::text
