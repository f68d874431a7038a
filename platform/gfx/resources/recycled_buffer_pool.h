#pragma once
// Device buffers that users who make and drop many alike (the meshes effects generate every
// frame) give back instead of releasing, handed to the next request of the same device, format
// and length class. A new buffer is made at the full length of its class, so that any later
// request of the class can take it. The pool is bounded: at most kKeptBuffers buffers and
// kKeptBytes bytes, none longer than kLargestKept; the count is sized for the meshes live at the
// effect library's largest measured peak (about 1,700 in the first two seconds of a curse rain),
// and a pool that still fills up says so once. A buffer is only ever handed out in the
// device generation it was made in; the pool empties whenever the generation moves on. A class
// that needs more buffers than ever made gets an eighth more at once, kept here, so that a slowly
// rising peak of alike meshes makes buffers only now and then instead of at each new high.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/d3d9/unknown.h"

namespace platform::gfx {

// Where a pooled buffer came from and what it is; handed back with the buffer.
struct BufferOrigin {
  const IDirect3DDevice9Ex* device = nullptr;
  uint64_t generation = 0;
  uint32_t format = 0;  // the vertex format, or the index format
  uint32_t length = 0;  // bytes

  bool operator==(const BufferOrigin&) const = default;
};

// The length a pooled buffer of at least `length` bytes is made with: the next power of two
// from 64 bytes; lengths past kLargestKept stay as they are.
uint32_t PooledBufferLength(uint32_t length);

template <class T>
class RecycledBufferPool {
 public:
  static constexpr size_t kKeptBuffers = 4096;
  static constexpr uint64_t kKeptBytes = uint64_t{16} << 20;
  static constexpr uint32_t kLargestKept = 1u << 20;

  RecycledBufferPool() = default;
  // At exit: the kept buffers are released, and buffers given back later are released at once.
  ~RecycledBufferPool();
  RecycledBufferPool(const RecycledBufferPool&) = delete;
  RecycledBufferPool& operator=(const RecycledBufferPool&) = delete;

  // A default-pool buffer of at least `length` bytes in `format`, from `device`: a kept one of
  // the current generation, else a new one. Null when the device refuses or `length` is 0.
  ComPtr<T> Take(IDirect3DDevice9Ex* device, uint32_t length, uint32_t format, BufferOrigin* origin);
  // Kept for the next Take when it comes from the current generation and there is room;
  // released otherwise.
  void Give(ComPtr<T> buffer, const BufferOrigin& origin);
  // Releases every kept buffer.
  void Clear();

  size_t kept() const;
  uint64_t keptBytes() const;

 private:
  struct Entry {
    ComPtr<T> buffer;
    BufferOrigin origin;
  };
  // Buffers made so far of one device generation, format and length class.
  struct Made {
    BufferOrigin origin;
    uint32_t count = 0;
  };
  static constexpr size_t kCountedClasses = 32;

  // Counts a buffer made for `origin`'s class; the spares to make with it.
  uint32_t CountMade(const BufferOrigin& origin);

  mutable std::mutex mutex_;
  std::array<Entry, kKeptBuffers> entries_;
  size_t count_ = 0;
  uint64_t bytes_ = 0;
  std::array<Made, kCountedClasses> made_{};
  bool loggedFull_ = false;  // until the next Clear
};

RecycledBufferPool<IDirect3DVertexBuffer9>& VertexBufferPool();
RecycledBufferPool<IDirect3DIndexBuffer9>& IndexBufferPool();

extern template class RecycledBufferPool<IDirect3DVertexBuffer9>;
extern template class RecycledBufferPool<IDirect3DIndexBuffer9>;

}  // namespace platform::gfx
