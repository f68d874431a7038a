/*
 * Asks fontconfig for the scalable faces that cover one language and turns each named match into a
 * plain record. The fontconfig objects are created up front, used only when all of them exist, and
 * released at the end according to which were made, so a failure yields an empty list. Names are
 * copied into the records before the font set that owns them is destroyed.
 */
#include "platform/text/font_list.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace platform::text {

std::vector<InstalledFace> ListInstalledFaces(const char* language) {
  std::vector<InstalledFace> faces;
  // A configuration of our own, released at the end, rather than the library's cached one.
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* languages = FcLangSetCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* fonts = nullptr;
  if (config && pattern && languages && objects) {
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fonts = FcFontList(config, pattern, objects);
  }
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    // These defaults stand when a pattern lacks the property, because fontconfig writes the value
    // only on a match.
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
    InstalledFace face;
    face.family = reinterpret_cast<const char*>(family);
    if (FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style) == FcResultMatch)
      face.style = reinterpret_cast<const char*>(style);
    if (face.style.empty()) face.style = "Regular";
    // fontconfig has its own weight scale, so 80 (regular) becomes 400 and 200 (bold) becomes 700
    // before the clamp.
    face.weight = std::clamp(FcWeightToOpenType(weight), 100, 900);
    face.upright = slant == FC_SLANT_ROMAN;
    faces.push_back(std::move(face));
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  if (languages) FcLangSetDestroy(languages);
  if (pattern) FcPatternDestroy(pattern);
  if (config) FcConfigDestroy(config);
  return faces;
}

}  // namespace platform::text
