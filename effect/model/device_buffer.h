#pragma once
// A vertex or index buffer of the device with its element count, format and element size.
// Create makes a new buffer of the same kind; the caller decides whether to keep it.
#include <cstdint>

#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/d3d9/unknown.h"

namespace efEffect {

template <class T>
class CBuffer {
 public:
  CBuffer(uint32_t format, uint32_t stride) : format(format), stride(stride) {}
  virtual ~CBuffer() = default;
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;

  // A new default-pool buffer of count elements; null when the device refuses it or has none.
  virtual ComPtr<T> Create(uint32_t count) const = 0;

  ComPtr<T> buffer;
  uint32_t count = 0;
  uint32_t format;
  uint32_t stride;
};

class CBasicVertexBuffer : public CBuffer<IDirect3DVertexBuffer9> {
 public:
  using CBuffer::CBuffer;
  ComPtr<IDirect3DVertexBuffer9> Create(uint32_t count) const override;
};

class CBasicIndexBuffer : public CBuffer<IDirect3DIndexBuffer9> {
 public:
  using CBuffer::CBuffer;
  ComPtr<IDirect3DIndexBuffer9> Create(uint32_t count) const override;
};

}  // namespace efEffect
