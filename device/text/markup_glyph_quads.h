#pragma once
// Draws one glyph of a texture as one quad per offset in a single indexed draw, from a vertex
// and index store kept between calls. Holds the sampler and stage states it changes and puts
// them back when it ends: linear filtering for scaled or turned text, and the white stage
// constant that gives A8 textures their colour. Render thread only.
#include <cstdint>
#include <vector>

#include "device/graphics/drawing/graphic_state_guards.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/win/types.h"

class D3DTexture;

struct GlyphQuad {
  float left, top, right, bottom;
};

class GlyphQuadDrawer {
 public:
  GlyphQuadDrawer() = default;
  ~GlyphQuadDrawer();
  GlyphQuadDrawer(const GlyphQuadDrawer&) = delete;
  GlyphQuadDrawer& operator=(const GlyphQuadDrawer&) = delete;

  // Minification and magnification linear until the drawer ends.
  void UseLinearFilter();
  // `src` of `texture` over each quad, each turned by `angle` radians about its centre.
  HRESULT Draw(D3DTexture* texture, const platform::win::RECT& src, const GlyphQuad* quads,
               int count, float angle, D3DCOLOR color);

  // The white stage constant on (A8 glyphs) or back off; a picture drawn between glyphs, as an
  // inline icon, turns it off so that its own colours show.
  void UseConstantColour(bool on);

  // The most quads one call draws (16-bit indices).
  static constexpr int kMaxQuads = 0x3FFF;

 private:

  bool linear_ = false;
  bool constantColour_ = false;
  SavedSamplerState filters_[2];
  velkor::graphic::SavedStageState stage_[2];
};
