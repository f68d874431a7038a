/*
 * Asks fontconfig for the font file that best fits a family, weight and slant, and remembers each
 * answer for the life of the process. One lock covers the cache and the fontconfig query.
 */
#include "platform/text/face_file.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace platform::text {

FaceFile FindFaceFile(const std::string& utf8Family, bool bold, bool italic) {
  static std::mutex lock;
  static std::map<std::tuple<std::string, bool, bool>, FaceFile> found;
  std::lock_guard<std::mutex> guard(lock);
  auto key = std::make_tuple(utf8Family, bold, italic);
  // Empty results are cached too, so a font installed later is not noticed.
  if (auto it = found.find(key); it != found.end()) return it->second;

  FaceFile file;
  FcPattern* pattern = FcPatternCreate();
  if (pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern. The
    // match is the nearest font, not necessarily the requested family.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      // The path belongs to the match pattern, so it is copied before that is destroyed.
      file.path = reinterpret_cast<const char*>(path);
      FcPatternGetInteger(match, FC_INDEX, 0, &file.index);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  found.emplace(key, file);
  return file;
}

}  // namespace platform::text
