#pragma once
// Fonts for menus and widgets by height, family and weight, made from the process's font
// families: 0 Latin, 1 Japanese Gothic, 2 Meiryo, 3 the display face. No cache: every call
// makes a font of its own.
#include <memory>

#include "device/text/d3d_font.h"

namespace menu2 {

struct SFontRequest {
  int height = 0;
  int family = 0;
  uint8_t bold = 0;
  uint8_t first_set = 1;
  int texture_size = 0;
  float vertical_adjust = 0.0f;  // NaN: the family's own value
  int extra_flags = 0;
};

// Whether a face (code page 932) draws as itself rather than through a stand-in.
using face_check_t = bool (*)(const char* cp932_face);
bool IsMenuFaceInstalled(const char* cp932_face);

// The description a request makes; false for a family outside 0..3.
bool MenuFontDescription(const SFontRequest& r, D3DFont::SDescription* out,
                         face_check_t installed = IsMenuFaceInstalled);

// Empty when the font cannot be made (a family outside 0..3 is logged).
std::shared_ptr<D3DFont> CreateMenuFont(const SFontRequest& r);
std::shared_ptr<D3DFont> GetFont(int height, int family, bool bold, int texture_size,
                                 float vertical_adjust);

}  // namespace menu2
