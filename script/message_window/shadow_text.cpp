/*
 * Draws the same text in three passes, each over the last, so their order must stay: drop shadow,
 * rim, then the text in its own colours with the icon sheet.
 */
#include "script/message_window/shadow_text.h"

#include <cmath>
#include <cstring>

#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/text/d3d_font.h"

int32_t g_ScenarioTextAlpha = 255;

namespace {

constexpr uint32_t kShadowRgb = 0x101010;
// Bits 0..2 off (no own colour handling of the font's draw modes), 8 and 9 on: the shadow
// passes keep their one colour and draw no icons.
constexpr uint32_t kShadowFlagsCleared = 0x7;
constexpr uint32_t kShadowFlagsSet = 0x300;

uint32_t WithAlpha(uint32_t colour, int alpha) {
  return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

}  // namespace

void DrawShadowText(int x, int y, D3DFont* font, uint32_t colour, uint32_t* second_colour, const char* text) {
  if (!font || !text) return;
  int a = g_ScenarioTextAlpha;
  if (a < 0) a = 0;
  const bool opaque = a >= 255;
  if (opaque) a = 255;
  // Squaring makes the rim, whose four copies overlap, fade faster than the rest: an alpha of 128
  // gives a rim alpha of 64.
  const int rim = opaque ? 255 : static_cast<int>(std::pow(a / 255.0, 2.0) * 255.0);
  velkor::graphic::render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 1);
  const char* end = text + std::strlen(text);
  const uint32_t shadow_flags = (font->flags & ~kShadowFlagsCleared) | kShadowFlagsSet;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);

  const float drop[2] = {2.0f, 2.0f};
  D3DCOLOR none = 0;
  D3DCOLOR current = 0;
  font->Draw(fx, fy, drop, 1, text, end, font->scale, shadow_flags, WithAlpha(kShadowRgb, a), &none, &current,
             nullptr);
  // Four x, y pairs: the spot itself, up-left, left and up.
  const float rim_offsets[8] = {0.0f, 0.0f, -1.0f, -1.0f, -1.0f, 0.0f, 0.0f, -1.0f};
  // Draw gets a pointer to this word, so it is zeroed again before the second pass.
  none = 0;
  font->Draw(fx, fy, rim_offsets, 4, text, end, font->scale, shadow_flags, WithAlpha(kShadowRgb, rim), &none,
             &current, nullptr);

  const float origin[2] = {0.0f, 0.0f};
  D3DCOLOR pending = 0;
  // A second colour of 0 counts as none and stays 0 without an alpha; the caller's word is only
  // read.
  if (second_colour && *second_colour != 0) pending = WithAlpha(*second_colour, a);
  font->Draw(fx, fy, origin, 1, text, end, font->scale, font->flags, WithAlpha(colour, a), &pending, &current,
             font->iconSheet.get());
}
