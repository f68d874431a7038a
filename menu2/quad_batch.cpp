/*
 * Draws batches of quads from local positions that stay untouched, so each draw can transform them
 * afresh into the vertex array. The vertex format is not set here; the caller must have chosen it
 * beforehand.
 */
#include "menu2/quad_batch.h"

#include "device/graphics/drawing/graphic_device.h"

namespace menu2 {

// Quad 1 gets 4, 5, 6, 6, 7, 4. Indices are 16 bits wide, which limits a batch to 16384 quads.
void FillQuadIndices(uint16_t* indices, int quads) {
  static constexpr uint16_t kPattern[6] = {0, 1, 2, 2, 3, 0};
  for (int q = 0; q < quads; ++q) {
    for (int k = 0; k < 6; ++k) indices[q * 6 + k] = static_cast<uint16_t>(kPattern[k] + 4 * q);
  }
}

void DrawQuads(SAppearanceParam& p, IDirect3DBaseTexture9* texture, const uint16_t* indices,
               const SPoint3* positions, SAppearanceVertex* vertices, int quads) {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;
  device->SetTexture(0, texture);
  TransformPoints(GetMatrix(p), positions, vertices, sizeof(SAppearanceVertex), 4 * quads);
  FillVertexAlpha(p, &vertices[0].colour, 4 * quads);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4 * quads, 2 * quads, indices,
                                 D3DFMT_INDEX16, vertices, sizeof(SAppearanceVertex));
}

}  // namespace menu2
