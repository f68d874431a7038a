/*
 * Draws a coloured rectangle whose opacity follows a cosine of the accumulated time. Layout turns
 * the size into four corner positions. Draw derives the corner colours from the current state and
 * time unless frozen, scales their alpha by the caller's, and submits the corners as a triangle
 * fan.
 */
#include "menu2/cursor_appearance.h"

#include <cmath>

#include "device/graphics/drawing/graphic_device.h"

namespace menu2 {
namespace {

// Must match the layout of SColourVertex, because DrawPrimitiveUP reads the vertex array by it.
constexpr uint32_t kColourVertexFvf = 0x44;

int ClampByte(double v) {
  // The negated test also sends NaN to 0.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<int>(v);
}

}  // namespace

CCursorAppearance::CCursorAppearance(const float size[2]) : width(size[0]), height(size[1]) {}

void CCursorAppearance::SetSize(const float size[2]) {
  if (dirty || width != size[0] || height != size[1]) {
    dirty = 1;
    width = size[0];
    height = size[1];
  }
}

CStandardCursorAppearance::CStandardCursorAppearance(const float size[2])
    : CCursorAppearance(size) {
  CAdvancables::Insert(this);
  for (SColourVertex& v : vertices) v = {0, 0, 0, 1.0f, 0};
}

// At time 0 the cosine is 1, so the pulse restarts at full strength. The corners are refilled here
// because Draw does not recompute them while frozen.
void CStandardCursorAppearance::ResetAnimation() {
  time = 0;
  const int s = state >= 0 && state < 3 ? state : 0;
  for (uint32_t& c : corner_colours) c = colours[s];
}

void CStandardCursorAppearance::Layout() {
  // Direct3D 9 puts pixel centres on whole coordinates, so a rounded width of 100 runs from -0.5
  // to 99.5 and covers pixels 0 to 99.
  const float W = static_cast<float>(TruncateHalfUp(width)) - 0.5f;
  const float H = static_cast<float>(TruncateHalfUp(height)) - 0.5f;
  positions[0] = {-0.5f, -0.5f, 0};
  positions[1] = {W, -0.5f, 0};
  positions[2] = {W, H, 0};
  positions[3] = {-0.5f, H, 0};
}

int CStandardCursorAppearance::PulseAlpha() const {
  const uint32_t colour = colours[state >= 0 && state < 3 ? state : 0];
  const double A = static_cast<double>(colour >> 24);
  // Colour alpha 255 with a cosine of 0.5 gives 127.5 + 0.5 = 128; the added 0.5 makes ClampByte's
  // truncation round.
  return ClampByte(A / 255.0 * std::fabs(std::cos(2.0 * time)) * 255.0 + 0.5);
}

void CStandardCursorAppearance::Draw(const SAppearanceParam& param) {
  if (state < 0 || state > 2) return;
  const uint32_t colour = colours[state];
  if (!(param.alpha > 0.0f) || (colour >> 24) == 0) return;
  if (!frozen) {
    const uint32_t a = static_cast<uint32_t>(PulseAlpha());
    for (uint32_t& c : corner_colours) c = a << 24 | (colour & 0xFFFFFFu);
  }
  if ((corner_colours[0] >> 24) == 0) return;
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;

  uint32_t saved_blend = 0;
  const bool blend_ok = SUCCEEDED(device->GetRenderState(D3DRS_DESTBLEND, &saved_blend));
  // The destructor puts only the destination blend back; the FVF and the texture of stage 0 stay
  // as set below.
  struct RestoreBlend {
    IDirect3DDevice9Ex* device;
    bool ok;
    uint32_t value;
    ~RestoreBlend() {
      if (ok) device->SetRenderState(D3DRS_DESTBLEND, value);
    }
  } restore{device, blend_ok, saved_blend};
  device->SetRenderState(D3DRS_DESTBLEND, static_cast<uint32_t>(dest_blend));
  device->SetFVF(kColourVertexFvf);
  device->SetTexture(0, nullptr);

  SAppearanceParam p = param;
  TransformPoints(GetMatrix(p), positions, vertices, sizeof(SColourVertex), 4);
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = corner_colours[i];
    uint32_t a;
    if (!(p.alpha > 0.0f)) {
      a = 0;
    } else if (p.alpha >= 1.0f) {
      a = c >> 24;
    } else {
      a = static_cast<uint32_t>(
          ClampByte(static_cast<double>(c >> 24) / 255.0 * p.alpha * 255.0 + 0.5));
    }
    vertices[i].colour = a << 24 | (c & 0xFFFFFFu);
  }
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(SColourVertex));
}

}  // namespace menu2
