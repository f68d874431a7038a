#include "effect/model/device_buffer.h"

#include <cstdint>
#include <optional>

#include "device/graphics/drawing/graphic_device.h"

namespace efEffect {
namespace {

// count * stride, or nothing when it does not fit the device's 32-bit lengths.
std::optional<uint32_t> BufferLength(uint32_t count, uint32_t stride) {
  const uint64_t length = static_cast<uint64_t>(count) * stride;
  if (length == 0 || length > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(length);
}

}  // namespace

ComPtr<IDirect3DVertexBuffer9> CBasicVertexBuffer::Create(uint32_t count) const {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  const std::optional<uint32_t> length = BufferLength(count, stride);
  ComPtr<IDirect3DVertexBuffer9> created;
  if (device == nullptr || !length) return created;
  if (FAILED(device->CreateVertexBuffer(*length, 0, format, D3DPOOL_DEFAULT, created.put(), nullptr))) {
    created.reset();
  }
  return created;
}

ComPtr<IDirect3DIndexBuffer9> CBasicIndexBuffer::Create(uint32_t count) const {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  const std::optional<uint32_t> length = BufferLength(count, stride);
  ComPtr<IDirect3DIndexBuffer9> created;
  if (device == nullptr || !length) return created;
  if (FAILED(device->CreateIndexBuffer(*length, 0, static_cast<D3DFORMAT>(format), D3DPOOL_DEFAULT,
                                       created.put(), nullptr))) {
    created.reset();
  }
  return created;
}

}  // namespace efEffect
