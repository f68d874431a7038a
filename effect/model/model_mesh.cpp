/*
 * Builds the buffers of a grid mesh and draws them as an indexed triangle list. CreateGrid fills
 * in only the indices; the vertices start as zeros, to be placed and coloured afterwards through
 * the row order it sets up. Draw needs both buffers and returns false without them.
 */
#include "effect/model/model_mesh.h"

#include <utility>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_single_state_guards.h"

namespace efEffect {
namespace {

// 16-bit indices reach vertices 0 to 65535.
constexpr uint64_t kMostIndexedVertices = 0x10000;

}  // namespace

C3DModel::~C3DModel() = default;

bool C3DModel::CreateGrid(uint32_t slices, uint32_t rows) {
  const uint64_t columns = static_cast<uint64_t>(slices) + 1;
  const uint64_t vertexRows = static_cast<uint64_t>(rows) + 1;
  // Each side is tested before the product, because two sides of 2^32 would wrap the 64-bit
  // product to 0 and pass. The limit also keeps the index count within 32 bits.
  if (columns > kMostIndexedVertices || vertexRows > kMostIndexedVertices ||
      columns * vertexRows > kMostIndexedVertices) {
    return false;
  }
  const uint64_t vertexCount = columns * vertexRows;
  const uint32_t indexCount = 6 * slices * rows;

  auto fresh = std::make_unique<SModelBuffers>();
  if (!fresh->Resize(static_cast<uint32_t>(vertexCount), indexCount)) return false;
  // With no slices or no rows there are vertices but no index buffer, so there is nothing to lock
  // and Draw returns false.
  if (indexCount != 0) {
    buffer_lock_t<IDirect3DIndexBuffer9> lock(fresh->indices.buffer);
    if (!lock.locked()) return false;
    uint16_t* index = lock.as<uint16_t>();
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < slices; ++c) {
        // `b` is the cell's first corner and `n` the one a row further on. With 2 slices there are
        // 3 columns, so the first cell gets 0, 1, 3 and 1, 4, 3.
        const auto b = static_cast<uint16_t>(r * columns + c);
        const auto n = static_cast<uint16_t>((r + 1) * columns + c);
        *index++ = b;
        *index++ = static_cast<uint16_t>(b + 1);
        *index++ = n;
        *index++ = static_cast<uint16_t>(b + 1);
        *index++ = static_cast<uint16_t>(n + 1);
        *index++ = n;
      }
    }
  }
  // Replaced only when complete, so a failure above keeps the earlier mesh and its dimensions.
  buffers = std::move(fresh);
  this->slices = slices;
  this->rows = rows;
  return true;
}

// A grid of one vertex row has no height to spread a gradient over: it takes the first colour.
double C3DModel::RowFraction(uint32_t row) const {
  return rows == 0 ? 0.0 : static_cast<double>(row) / static_cast<double>(rows);
}

bool C3DModel::Draw() {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr || !buffers || !buffers->vertices.buffer || !buffers->indices.buffer) {
    return false;
  }
  const auto draw = [&] {
    const SModelBuffers& b = *buffers;
    return SUCCEEDED(device->SetIndices(b.indices.buffer.get())) &&
           SUCCEEDED(device->SetStreamSource(0, b.vertices.buffer.get(), 0, b.vertices.stride)) &&
           SUCCEEDED(device->SetFVF(b.vertices.format)) &&
           SUCCEEDED(device->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(b.primitiveType), 0, 0,
                                                  b.vertices.count, 0, b.indices.count / 3));
  };
  // Device lighting needs normals, so a format without them is drawn unlit in its vertex colours;
  // the guard lasts until the draw returns.
  if (buffers->vertices.format & D3DFVF_NORMAL) return draw();
  velkor::graphic::lighting_guard_t unlit;
  return draw();
}

}  // namespace efEffect
