/*
 * Draws one glyph image over several rectangles, each optionally turned about its own centre. Draw
 * first sets the stage constant to suit the texture's format, then hands a single unturned quad to
 * the texture's own Draw; other cases are built as vertices and indices for one indexed draw. The
 * state changes stay in force between calls and are undone by the destructor, so one drawer can
 * serve a whole run of text.
 */
#include "device/text/markup_glyph_quads.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

constexpr uint32_t kGlyphFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct GlyphVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
// The size is also the stride given to Direct3D and must match kGlyphFvf: 16 bytes of position, 4
// of colour and 8 of texture coordinates.
static_assert(sizeof(GlyphVertex) == 28);

struct QuadStore {
  std::vector<GlyphVertex> vertices;
  std::vector<uint16_t> indices;
};

// All drawers share this one store, and each batched Draw overwrites what the last one left there.
QuadStore& Store() {
  static QuadStore store;
  return store;
}

const char* ErrorText(HRESULT hr) { return GetErrorText(static_cast<uint32_t>(hr)); }

}  // namespace

GlyphQuadDrawer::~GlyphQuadDrawer() {
  // States are put back in the reverse order of saving. The call does nothing when the constant is
  // already off, so no unsaved value is restored.
  UseConstantColour(false);
  if (linear_) {
    velkor::graphic::restore(filters_[1]);
    velkor::graphic::restore(filters_[0]);
  }
}

void GlyphQuadDrawer::UseLinearFilter() {
  if (linear_) return;
  linear_ = true;
  filters_[0] = velkor::graphic::save_and_set(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  filters_[1] = velkor::graphic::save_and_set(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
}

void GlyphQuadDrawer::UseConstantColour(bool on) {
  // Without this return a second call with true would save the white constant itself as the state
  // to put back.
  if (on == constantColour_) return;
  constantColour_ = on;
  if (on) {
    stage_[0] = velkor::graphic::save_and_set(0, D3DTSS_CONSTANT, 0xFFFFFFFF);
    stage_[1] = velkor::graphic::save_and_set(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
  } else {
    velkor::graphic::restore(stage_[1]);
    velkor::graphic::restore(stage_[0]);
  }
}

HRESULT GlyphQuadDrawer::Draw(D3DTexture* texture, const platform::win::RECT& src,
                              const GlyphQuad* quads, int count, float angle, D3DCOLOR color) {
  IDirect3DDevice9Ex* device = g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
  if (!device || !texture || count <= 0) return E_FAIL;
  // Quads past the limit are dropped. 0x3FFF quads use vertices 0 to 65531, which still fit a
  // 16-bit index.
  count = std::min(count, kMaxQuads);
  UseConstantColour(texture->format == D3DFMT_A8);

  if (count == 1 && angle == 0.0f) {
    const float dest[4] = {quads[0].left, quads[0].top, quads[0].right, quads[0].bottom};
    const float source[4] = {static_cast<float>(src.left), static_cast<float>(src.top),
                             static_cast<float>(src.right), static_cast<float>(src.bottom)};
    return texture->Draw(dest, source, color, 0.0f);
  }

  // Source rectangles are in texels and vertices need fractions: left 64 in a texture 256 wide
  // gives u0 = 0.25. A size of 0 becomes 1 to avoid dividing by zero.
  const float width = texture->texWidth ? static_cast<float>(texture->texWidth) : 1.0f;
  const float height = texture->texHeight ? static_cast<float>(texture->texHeight) : 1.0f;
  const float u0 = static_cast<float>(src.left) / width;
  const float u1 = static_cast<float>(src.right) / width;
  const float v0 = static_cast<float>(src.top) / height;
  const float v1 = static_cast<float>(src.bottom) / height;
  const float c = std::cos(angle);
  const float s = std::sin(angle);

  QuadStore& store = Store();
  store.vertices.resize(static_cast<size_t>(count) * 4);
  store.indices.resize(static_cast<size_t>(count) * 6);
  for (int i = 0; i < count; ++i) {
    const GlyphQuad& q = quads[i];
    const float cx = (q.left + q.right) * 0.5f;
    const float cy = (q.top + q.bottom) * 0.5f;
    const float corners[4][4] = {{q.left, q.top, u0, v0},
                                 {q.right, q.top, u1, v0},
                                 {q.left, q.bottom, u0, v1},
                                 {q.right, q.bottom, u1, v1}};
    GlyphVertex* v = &store.vertices[static_cast<size_t>(i) * 4];
    for (int k = 0; k < 4; ++k) {
      float x = corners[k][0];
      float y = corners[k][1];
      if (angle != 0.0f) {
        const float rx = x - cx;
        const float ry = y - cy;
        // Screen y points down, so a positive angle turns clockwise: at 90 degrees the offset (10,
        // 0) becomes (0, 10), below the centre.
        x = cx + rx * c - ry * s;
        y = cy + rx * s + ry * c;
      }
      // Pixel centres sit at integer coordinates.
      v[k] = {x - 0.5f, y - 0.5f, g_Depth2D, 1.0f, color, corners[k][2], corners[k][3]};
    }
    const auto base = static_cast<uint16_t>(i * 4);
    uint16_t* index = &store.indices[static_cast<size_t>(i) * 6];
    // Corners run top left, top right, bottom left, bottom right, so the two triangles share the
    // diagonal from 0 to 3. The quad with i = 2 uses vertices 8 to 11.
    const uint16_t order[6] = {0, 1, 3, 3, 2, 0};
    for (int k = 0; k < 6; ++k) index[k] = static_cast<uint16_t>(base + order[k]);
  }

  HRESULT hr = device->SetTexture(0, texture->texture.get());
  if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", ErrorText(hr));
  hr = device->SetFVF(kGlyphFvf);
  if (SUCCEEDED(hr)) {
    hr = device->DrawIndexedPrimitiveUP(
        D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(count) * 4, static_cast<uint32_t>(count) * 2,
        store.indices.data(), D3DFMT_INDEX16, store.vertices.data(), sizeof(GlyphVertex));
  }
  if (FAILED(hr)) LogPrintf("%s: %s", "D3DFont::Draw", ErrorText(hr));
  return hr;
}
