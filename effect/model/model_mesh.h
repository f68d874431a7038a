#pragma once
// A generated mesh: a grid of (slices + 1) x (rows + 1) vertices in a device vertex buffer with
// two triangles per cell in a 16-bit index buffer, shaped by the builders into spheres, domes
// and tubes, coloured row by row and drawn as a triangle list. Vertex row 0 is the top.
#include <cstdint>
#include <memory>

#include "effect/model/buffer_lock.h"
#include "effect/model/float_color.h"
#include "effect/model/model_buffers.h"
#include "effect/motion.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class C3DModel {
 public:
  C3DModel() = default;
  virtual ~C3DModel();
  C3DModel(const C3DModel&) = delete;
  C3DModel& operator=(const C3DModel&) = delete;

  // New buffers with the cell indices filled in and the vertices left to the shape builders.
  // False, with the previous mesh kept, when a buffer cannot be made or locked, or when the
  // grid has more vertices than 16-bit indices reach.
  bool CreateGrid(uint32_t slices, uint32_t rows);
  // Polar angles from the top pole (0) to the bottom pole (pi): (0, pi) is the unit sphere,
  // (0, pi / 2) the upper dome.
  bool CreateSphere(uint32_t slices, uint32_t rows, float polarFrom, float polarTo);
  // A tube one unit high from the top ring at y = 1 to the bottom ring at y = 0.
  bool CreateCylinder(uint32_t slices, float topRadius, float bottomRadius);

  // Each vertex row gets a + (b - a) ease(row / rows); the model's colour becomes a.
  bool SetColorGradient(const float_color_t& a, const float_color_t& b, EaseFunc ease);
  // Only the alpha of each row: a + trunc(ease(row / rows) (b - a)), clamped to 0 to 255.
  bool SetAlphaGradient(int a, int b, EaseFunc ease);
  // Every vertex gets the colour, which becomes the model's colour.
  bool FillColor(uint32_t argb);
  // Every vertex gets the alpha, clamped to 0 to 255.
  bool FillAlpha(int alpha);

  // False when there is nothing to draw or the device refuses.
  bool Draw();

  // Breaks the mesh into one flying triangle billboard per face, each handed to the installed
  // shard maker (shatter_shard.h); nothing happens when a buffer cannot be locked.
  void Shatter(const char* texture, int layer, const D3DXMATRIX* positionMatrix,
               const D3DXMATRIX* texcoordMatrix, double lifetime, float speed);

  uint32_t VertexCount() const { return buffers ? buffers->vertices.count : 0; }

  std::unique_ptr<SModelBuffers> buffers;
  uint32_t slices = 0;
  uint32_t rows = 0;
  uint32_t colour = 0xFFFFFFFF;

 private:
  // Calls write(vertex row, first vertex of the row, vertices per row) for every row under one
  // lock of the vertex buffer; false when it cannot be locked.
  template <class RowWriter>
  bool WriteRows(const RowWriter& write) {
    if (!buffers) return false;
    buffer_lock_t<IDirect3DVertexBuffer9> lock(buffers->vertices.buffer);
    if (!lock.locked()) return false;
    SModelVertex* vertices = lock.as<SModelVertex>();
    const uint32_t columns = slices + 1;
    for (uint32_t row = 0; row <= rows; ++row) write(row, vertices + row * columns, columns);
    return true;
  }
  double RowFraction(uint32_t row) const;
};

}  // namespace efEffect
