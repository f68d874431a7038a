#include "effect/model/model_buffers.h"

#include <algorithm>
#include <cstring>

#include "effect/model/buffer_lock.h"

namespace efEffect {
namespace {

template <class T>
bool ResizeBuffer(CBuffer<T>& buffer, uint32_t count) {
  if (count == buffer.count && (count == 0 || buffer.buffer)) return true;
  if (count == 0) {
    buffer.buffer.reset();
    buffer.count = 0;
    return true;
  }
  ComPtr<T> created = buffer.Create(count);
  if (!created) return false;
  buffer_lock_t<T> fresh(created);
  if (!fresh.locked()) return false;
  if (buffer.buffer && buffer.count != 0) {
    buffer_lock_t<T> old(buffer.buffer);
    if (old.locked()) {
      const size_t kept = static_cast<size_t>(std::min(buffer.count, count)) * buffer.stride;
      std::memcpy(fresh.template as<char>(), old.template as<char>(), kept);
    }
  }
  buffer.buffer = std::move(created);
  buffer.count = count;
  return true;
}

}  // namespace

bool SModelBuffers::Resize(uint32_t vertexCount, uint32_t indexCount) {
  return ResizeBuffer(vertices, vertexCount) && ResizeBuffer(indices, indexCount);
}

}  // namespace efEffect
