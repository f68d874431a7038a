#pragma once
// Up to N textured quads built once by an appearance's layout and drawn with one call: local
// positions, the vertices they are transformed into, and the index pattern of two triangles.
#include <array>
#include <cstdint>
#include <memory>

#include "device/graphics/resources/d3d_texture.h"
#include "menu2/appearance.h"

namespace menu2 {

// Binds `texture`, transforms `positions` into `vertices`, colours them from the alpha and draws
// `quads` quads as an indexed triangle list from user memory.
void DrawQuads(SAppearanceParam& p, IDirect3DBaseTexture9* texture, const uint16_t* indices,
               const SPoint3* positions, SAppearanceVertex* vertices, int quads);

// Fills the pattern 0, 1, 2, 2, 3, 0 plus 4 per quad.
void FillQuadIndices(uint16_t* indices, int quads);

template <int N>
struct CQuadBatch {
  CQuadBatch() {
    FillQuadIndices(indices.data(), N);
    for (SAppearanceVertex& v : vertices) v = {0, 0, 0, 1.0f, 0xFFFFFFFFu, 0, 0};
  }

  // Quad i from (x0, y0) to (x1, y1) with texture coordinates (u0, v0) to (u1, v1).
  void SetQuad(int i, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1) {
    SPoint3* p = &positions[4 * i];
    p[0] = {x0, y0, 0};
    p[1] = {x1, y0, 0};
    p[2] = {x1, y1, 0};
    p[3] = {x0, y1, 0};
    SAppearanceVertex* v = &vertices[4 * i];
    v[0].u = u0, v[0].v = v0;
    v[1].u = u1, v[1].v = v0;
    v[2].u = u1, v[2].v = v1;
    v[3].u = u0, v[3].v = v1;
    for (int k = 0; k < 4; ++k) v[k].colour = 0xFFFFFFFFu;
  }

  void Draw(const SAppearanceParam& param) {
    if (count == 0 || !(param.alpha > 0.0f) || !texture || !texture->texture) return;
    SAppearanceParam p = param;
    DrawQuads(p, texture->texture.get(), indices.data(), positions.data(), vertices.data(), count);
  }

  int count = 0;
  std::shared_ptr<D3DTexture> texture;
  std::array<uint16_t, N * 6> indices{};
  std::array<SPoint3, N * 4> positions{};
  std::array<SAppearanceVertex, N * 4> vertices{};
};

}  // namespace menu2
