/*
 * Draws a sprite's body in two alpha-tested rounds: solid pixels with depth writes, then the soft
 * rest without. When a fog fade applies, the rounds are kept apart by the stencil and a
 * fog-coloured cover is laid over the body's rectangle afterwards. draw_sprite_body sets up the
 * guards for the states that both routes change, so the plain state writes further down must stay
 * within its scope.
 */
#include "puppet/holder/sprite_draw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_single_state_guards.h"
#include "device/sprite/sprite.h"
#include "device/sprite/sprite_3d.h"
#include "puppet/holder/fog_cover.h"
#include "puppet/render/render_pass.h"

namespace velkor::puppet {

namespace {

using graphic::render_state_guard_t;

std::uint32_t alpha_of(std::uint32_t argb) { return argb >> 24; }
std::uint32_t with_alpha(std::uint32_t argb, std::uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha << 24); }

// clamp(trunc(value + 0.5), 0, limit)
std::uint32_t rounded_within(float value, std::uint32_t limit) {
  const float rounded = std::trunc(value + 0.5f);
  // Negative values and not-a-number both end as 0.
  if (!(rounded > 0.0f)) return 0;
  // Tested before the cast, since converting a float that does not fit the integer is undefined.
  if (rounded >= static_cast<float>(limit)) return limit;
  return static_cast<std::uint32_t>(rounded);
}

float float_state(D3DRENDERSTATETYPE state, float fallback) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  std::uint32_t bits = 0;
  if (device == nullptr || FAILED(device->GetRenderState(state, &bits))) return fallback;
  // Direct3D 9 passes float render states as their raw bits, so they are reinterpreted, not
  // converted.
  return std::bit_cast<float>(bits);
}

void draw_body_modes(ISprite& sprite) {
  sprite.Draw3D(0);
  sprite.Draw3D(1);
}

void set_state(D3DRENDERSTATETYPE state, std::uint32_t value) {
  if (IDirect3DDevice9Ex* device = graphic::current_device()) device->SetRenderState(state, value);
}

// The union of the body's part rectangles, whole pixels, inside the viewport.
bool body_rect(const ISprite& sprite, fog_cover_rect_t& rect) {
  // Kept between frames: the fog pass runs every frame for every faded sprite.
  static std::vector<SpriteScreenRect> parts;
  parts.clear();
  sprite.GetScreenRects3D(0, parts);
  sprite.GetScreenRects3D(1, parts);
  if (parts.empty() || g_D3DApplication == nullptr) return false;
  SpriteScreenRect all = parts.front();
  for (const SpriteScreenRect& part : parts) {
    all.left = std::min(all.left, part.left);
    all.top = std::min(all.top, part.top);
    all.right = std::max(all.right, part.right);
    all.bottom = std::max(all.bottom, part.bottom);
  }
  const D3DVIEWPORT9& view = g_D3DApplication->viewport;
  const auto clip = [](float value, float low, float high) { return std::clamp(value, low, high); };
  const float left = static_cast<float>(view.X);
  const float top = static_cast<float>(view.Y);
  const float right = left + static_cast<float>(view.Width);
  const float bottom = top + static_cast<float>(view.Height);
  // Rounding outwards keeps partly covered pixels: 10.3 to 20.2 becomes 10 to 21. A body wholly
  // outside the viewport collapses to an empty rectangle, and the caller then draws nothing.
  rect.left = static_cast<std::int32_t>(clip(std::floor(all.left), left, right));
  rect.top = static_cast<std::int32_t>(clip(std::floor(all.top), top, bottom));
  rect.right = static_cast<std::int32_t>(clip(std::ceil(all.right), left, right));
  rect.bottom = static_cast<std::int32_t>(clip(std::ceil(all.bottom), top, bottom));
  return rect.left < rect.right && rect.top < rect.bottom;
}

// Works on the alpha reference, alpha function and depth write states guarded by draw_sprite_body,
// and expects a device to be present.
void draw_body_faded(ISprite& sprite, std::uint32_t reference, float fade) {
  fog_cover_rect_t rect;
  if (!body_rect(sprite, rect)) return;
  IDirect3DDevice9Ex* device = graphic::current_device();
  const D3DRECT cleared{rect.left, rect.top, rect.right, rect.bottom};
  // Marks left in this rectangle by earlier drawing would otherwise keep the soft pixels out.
  device->Clear(1, &cleared, D3DCLEAR_STENCIL, 0, 1.0f, 0);
  const std::uint32_t sprite_alpha = alpha_of(sprite.colour);
  // A translucent sprite might never exceed the reference: at alpha 100 against 247 it is lowered
  // to 99, so pixels at the sprite's full alpha still count as solid. The zero case avoids
  // wrapping below zero.
  if (sprite_alpha < reference) set_state(D3DRS_ALPHAREF, sprite_alpha == 0 ? 0 : sprite_alpha - 1);

  render_state_guard_t stencil(D3DRS_STENCILENABLE, 1);
  render_state_guard_t read_mask(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  render_state_guard_t write_mask(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
  render_state_guard_t fail(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  render_state_guard_t z_fail(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  render_state_guard_t stencil_ref(D3DRS_STENCILREF, 1);
  // Each solid pixel that passes the alpha and depth tests leaves a 1 in the stencil.
  render_state_guard_t pass_op(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  render_state_guard_t function(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  set_state(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  set_state(D3DRS_ZWRITEENABLE, 1);
  draw_body_modes(sprite);

  set_state(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  // The soft round skips marked pixels. This matters because its scaled alpha can bring solid
  // pixels under the reference, and they would be blended a second time.
  set_state(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  set_state(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  set_state(D3DRS_ZWRITEENABLE, 0);
  draw_sprite_faded(sprite, 0, fade);
  draw_sprite_faded(sprite, 1, fade);

  const std::uint32_t fog_colour = static_cast<std::uint32_t>(graphic::save_render_state(D3DRS_FOGCOLOR).value);
  const std::uint32_t fog_alpha = alpha_of(fog_colour);
  // The cover gets stronger as the fade falls: fade 0.25, fog alpha 255 and sprite alpha 128 give
  // 0.75 x 128 = 96. A fade above 1 gives 0, one below 0 is held at the fog's own alpha.
  const std::uint32_t cover_alpha =
      rounded_within((1.0f - fade) * static_cast<float>(fog_alpha) * static_cast<float>(sprite_alpha) / 255.0f, fog_alpha);
  draw_fog_cover(rect, with_alpha(fog_colour, cover_alpha));
}

}  // namespace

fog_guard_t::fog_guard_t(ISprite& sprite) : sprite_(sprite), fog_(D3DRS_FOGENABLE) {
  // Fog is switched off only if its old value could be saved.
  if (fog_.saved()) set_state(D3DRS_FOGENABLE, 0);
  sprite_.flags |= ISprite::kShown;
}

// Clears the mark whatever it was before, so these guards must not be nested on one sprite.
fog_guard_t::~fog_guard_t() { sprite_.flags &= ~ISprite::kShown; }

std::uint32_t two_pass_alpha_reference(std::uint32_t alpha) { return alpha < 255 ? 247 : 128; }

std::optional<float> sprite_fog_fade(bool holder_fade, const render_pass_t& pass, const ISprite& sprite) {
  if (!holder_fade || pass.fog_fade == 0 || g_D3DApplication == nullptr) return std::nullopt;
  if (graphic::save_render_state(D3DRS_FOGVERTEXMODE).value != D3DFOG_LINEAR) return std::nullopt;
  const float start = float_state(D3DRS_FOGSTART, 0.0f);
  const float end = float_state(D3DRS_FOGEND, 1.0f);
  if (!(start < end)) return std::nullopt;
  // The fade uses the straight distance from the eye to the sprite's position, one value for the
  // whole sprite.
  const D3DXVECTOR3 offset = D3DXVECTOR3(sprite.x, sprite.y, sprite.z) - D3DXVECTOR3(g_D3DApplication->eye);
  const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
  // A start of 100, an end of 300 and a distance of 250 give 0.25. Nearer than the start it
  // exceeds 1, beyond the end it is negative; the users limit it through rounded_within.
  return (end - distance) / (end - start);
}

void draw_sprite_faded(ISprite& sprite, int mode, std::optional<float> fade) {
  if (!fade) {
    sprite.Draw3D(mode);
    return;
  }
  const std::uint32_t colour = sprite.colour;
  const std::uint32_t alpha = alpha_of(colour);
  // An alpha of 200 at a fade of 0.25 becomes 50; a fade above 1 cannot raise it over the
  // original.
  sprite.colour = with_alpha(colour, rounded_within(static_cast<float>(alpha) * *fade, alpha));
  sprite.Draw3D(mode);
  // Put back at once, since the next mode scales from the full alpha again.
  sprite.colour = colour;
}

void draw_sprite_body(ISprite& sprite, std::uint32_t alpha, bool holder_fade, const render_pass_t& pass) {
  const std::uint32_t reference = two_pass_alpha_reference(alpha);
  render_state_guard_t alpha_ref(D3DRS_ALPHAREF, reference);
  render_state_guard_t blending(D3DRS_ALPHABLENDENABLE, 1);
  render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 1);
  // These two guards set no value of their own; they cover the changes made further down and in
  // draw_body_faded.
  render_state_guard_t alpha_function(D3DRS_ALPHAFUNC);
  render_state_guard_t z_write(D3DRS_ZWRITEENABLE);
  fog_guard_t fog(sprite);
  // Reads the fog's mode and range but not its enable state, so it still works with the fog
  // already switched off.
  const std::optional<float> fade = sprite_fog_fade(holder_fade, pass, sprite);
  if (fade) {
    draw_body_faded(sprite, reference, *fade);
    return;
  }
  set_state(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  set_state(D3DRS_ZWRITEENABLE, 1);
  draw_body_modes(sprite);
  set_state(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  // Soft edges leave no depth, so they do not hide what is drawn behind them later.
  set_state(D3DRS_ZWRITEENABLE, 0);
  draw_body_modes(sprite);
}

}  // namespace velkor::puppet
