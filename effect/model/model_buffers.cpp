/*
 * Resizes a mesh's vertex and index buffers, reusing the present buffer while it is large enough
 * and otherwise copying into a new one. Elements beyond the old count are zeroed on both paths,
 * because a pooled buffer may hold another mesh's bytes.
 */
#include "effect/model/model_buffers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "effect/model/buffer_lock.h"

namespace efEffect {
namespace {

// The elements from `from` up to `to` read as zeros, as they do in a new buffer.
void ClearTail(char* elements, uint32_t from, uint32_t to, uint32_t stride) {
  if (to > from) std::memset(elements + static_cast<size_t>(from) * stride, 0, static_cast<size_t>(to - from) * stride);
}

template <class T>
bool ResizeBuffer(CBuffer<T>& buffer, uint32_t count) {
  if (count == buffer.count && (count == 0 || buffer.buffer)) return true;
  if (count == 0) {
    CBuffer<T>::Give(std::move(buffer.buffer), buffer.origin);
    buffer.buffer.reset();
    buffer.count = 0;
    return true;
  }
  if (buffer.buffer && count <= buffer.Capacity()) {
    // Going from 40 to 60 elements in a buffer with room for 100 clears elements 40 to 59.
    // Shrinking only lowers the count, and growing again clears what was cut off.
    if (count > buffer.count) {
      buffer_lock_t<T> lock(buffer.buffer);
      if (!lock.locked()) return false;
      ClearTail(lock.template as<char>(), buffer.count, count, buffer.stride);
    }
    buffer.count = count;
    return true;
  }
  platform::gfx::BufferOrigin origin;
  ComPtr<T> created = buffer.Create(count, &origin);
  if (!created) return false;
  {
    // The inner scope unlocks both buffers before they change hands. Until the swap below, a
    // failure leaves the old buffer and count as they were.
    buffer_lock_t<T> fresh(created);
    if (!fresh.locked()) return false;
    uint32_t kept = 0;
    if (buffer.buffer && buffer.count != 0) {
      buffer_lock_t<T> old(buffer.buffer);
      if (old.locked()) {
        kept = std::min(buffer.count, count);
        std::memcpy(fresh.template as<char>(), old.template as<char>(), static_cast<size_t>(kept) * buffer.stride);
      }
    }
    ClearTail(fresh.template as<char>(), kept, count, buffer.stride);
  }
  // The old buffer goes back with its own origin, so this must come before `origin` is
  // overwritten.
  CBuffer<T>::Give(std::exchange(buffer.buffer, std::move(created)), buffer.origin);
  buffer.origin = origin;
  buffer.count = count;
  return true;
}

}  // namespace

bool SModelBuffers::Resize(uint32_t vertexCount, uint32_t indexCount) {
  return ResizeBuffer(vertices, vertexCount) && ResizeBuffer(indices, indexCount);
}

}  // namespace efEffect
