/*
 * Turns a font request into a full description from the process's font table and creates a device
 * font from it. GetFont only fills a request; CreateMenuFont does the work under one lock, so
 * creations through it run one at a time.
 */
#include "menu2/menu_font.h"

#include <cmath>
#include <mutex>

#include "device/text/font_table.h"
#include "platform/text/face_names.h"
#include "vlib/log.h"

namespace menu2 {
namespace {

// Table set for each menu family; set 2 is not used, so family 2 reads set 3.
constexpr int kFamilySets[4] = {0, 1, 3, 4};

std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool IsMenuFaceInstalled(const char* cp932_face) { return platform::text::IsFaceInstalledAsItself(cp932_face); }

bool MenuFontDescription(const SFontRequest& r, D3DFont::SDescription* out, face_check_t installed) {
  if (r.family < 0 || r.family > 3) return false;
  // Bit 0 selects bold and bit 1 the second set: bold without first_set gives variant 3.
  const int variant = (r.first_set ? 0 : 2) | (r.bold ? 1 : 0);
  D3DFont::SDescription d = velkor::text::font_table()[kFamilySets[r.family]][variant];
  d.logFont.lfHeight = r.height;
  // Only the table's two lowest flag bits survive; the request adds the rest.
  d.flags = (d.flags & 3u) | static_cast<uint32_t>(r.extra_flags);
  if (!std::isnan(r.vertical_adjust)) {
    d.verticalRatio = r.vertical_adjust;
  } else if (r.family == 2 && installed(d.logFont.lfFaceName)) {
    // Meiryo's own placement of its glyphs; a stand-in face sits them as the reference face does.
    d.verticalRatio = 0.35f;
  }
  *out = d;
  return true;
}

std::shared_ptr<D3DFont> CreateMenuFont(const SFontRequest& r) {
  std::lock_guard<std::mutex> lock(FactoryLock());
  D3DFont::SDescription description{};
  if (!MenuFontDescription(r, &description)) {
    LogPrintf("CreateMenuFont: font family %d is not one of 0 to 3", r.family);
    return {};
  }
  D3DFont* font = nullptr;
  if (FAILED(CreateD3DFont(&description, &font, static_cast<uint32_t>(r.texture_size))) ||
      font == nullptr) {
    return {};
  }
  // The pointer owns one reference, so its deleter calls Release instead of delete.
  return std::shared_ptr<D3DFont>(font, [](D3DFont* f) { f->Release(); });
}

std::shared_ptr<D3DFont> GetFont(int height, int family, bool bold, int texture_size,
                                 float vertical_adjust) {
  SFontRequest r;
  r.height = height;
  r.family = family;
  r.bold = bold ? 1 : 0;
  r.first_set = 1;
  r.texture_size = texture_size;
  r.vertical_adjust = vertical_adjust;
  r.extra_flags = 0;
  return CreateMenuFont(r);
}

}  // namespace menu2
