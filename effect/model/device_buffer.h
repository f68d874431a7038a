#pragma once
// A vertex or index buffer of the device with its element count, format and element size.
// Generated meshes come and go with their effects, so their buffers are taken from the graphics
// layer's buffer pools and given back to them rather than made and released each time: a buffer
// may hold more bytes than count elements, and a buffer taken may hold an earlier mesh's bytes.
#include <cstdint>
#include <utility>

#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/gfx/resources/recycled_buffer_pool.h"

namespace efEffect {

template <class T>
class CBuffer {
 public:
  CBuffer(uint32_t format, uint32_t stride) : format(format), stride(stride) {}
  ~CBuffer() { Give(std::move(buffer), origin); }
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;

  // A default-pool buffer of at least count elements of the current device, with where it came
  // from; null when the device refuses it or there is none.
  ComPtr<T> Create(uint32_t count, platform::gfx::BufferOrigin* made) const;
  // Back to the pool it came from (released when the pool will not keep it).
  static void Give(ComPtr<T> given, const platform::gfx::BufferOrigin& from);
  // Elements the buffer holds.
  uint32_t Capacity() const { return buffer && stride != 0 ? origin.length / stride : 0; }

  ComPtr<T> buffer;
  platform::gfx::BufferOrigin origin;
  uint32_t count = 0;
  uint32_t format;
  uint32_t stride;
};

extern template class CBuffer<IDirect3DVertexBuffer9>;
extern template class CBuffer<IDirect3DIndexBuffer9>;

class CBasicVertexBuffer : public CBuffer<IDirect3DVertexBuffer9> {
 public:
  using CBuffer::CBuffer;
};

class CBasicIndexBuffer : public CBuffer<IDirect3DIndexBuffer9> {
 public:
  using CBuffer::CBuffer;
};

}  // namespace efEffect
