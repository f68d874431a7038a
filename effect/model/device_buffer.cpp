/*
 * Sizes a device buffer in bytes and takes it from, or hands it back to, the vertex or index pool
 * that matches its type.
 */
#include "effect/model/device_buffer.h"

#include <cstdint>
#include <type_traits>

#include "device/graphics/drawing/graphic_device.h"

namespace efEffect {
namespace {

template <class T>
platform::gfx::RecycledBufferPool<T>& PoolOf() {
  if constexpr (std::is_same_v<T, IDirect3DVertexBuffer9>) {
    return platform::gfx::VertexBufferPool();
  } else {
    return platform::gfx::IndexBufferPool();
  }
}

}  // namespace

template <class T>
ComPtr<T> CBuffer<T>::Create(uint32_t count, platform::gfx::BufferOrigin* made) const {
  // The device's lengths are 32-bit.
  const uint64_t length = static_cast<uint64_t>(count) * stride;
  // The product is 64-bit, so a huge count is refused here instead of wrapping to a short length.
  if (length == 0 || length > UINT32_MAX) return {};
  return PoolOf<T>().Take(velkor::graphic::current_device(), static_cast<uint32_t>(length), format,
                          made);
}

template <class T>
void CBuffer<T>::Give(ComPtr<T> given, const platform::gfx::BufferOrigin& from) {
  // A null buffer is ignored, so the destructor may run on one that was never filled.
  if (given) PoolOf<T>().Give(std::move(given), from);
}

template class CBuffer<IDirect3DVertexBuffer9>;
template class CBuffer<IDirect3DIndexBuffer9>;

}  // namespace efEffect
