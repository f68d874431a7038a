/*
 * Keeps released vertex and index buffers for reuse, so that a request can often be met without
 * creating one. Take looks for a kept buffer whose device, generation, format and rounded length
 * all match, and otherwise creates one, sometimes with spares. Give returns a buffer with the
 * origin Take reported, and drops it when it is outdated or there is no room. A mutex per pool
 * guards entries and counts and is not held while buffers are created.
 */
#include "platform/gfx/resources/recycled_buffer_pool.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "platform/gfx/device/device_generation.h"

namespace platform::gfx {
namespace {

constexpr uint32_t kSmallestPooledLength = 64;

// The pools are gone (the program is ending); buffers still held then are simply released.
constinit bool g_poolsClosed = false;

// `format` means two things: the vertex format code for a vertex buffer, the index format for an
// index buffer.
template <class T>
HRESULT CreateBuffer(IDirect3DDevice9Ex* device, uint32_t length, uint32_t format, ComPtr<T>& made) {
  if constexpr (std::is_same_v<T, IDirect3DVertexBuffer9>) {
    return device->CreateVertexBuffer(length, 0, format, D3DPOOL_DEFAULT, made.put(), nullptr);
  } else {
    return device->CreateIndexBuffer(length, 0, static_cast<D3DFORMAT>(format), D3DPOOL_DEFAULT,
                                     made.put(), nullptr);
  }
}

}  // namespace

// Rounds up to a power of two, at least 64, so that near sizes can share buffers: 100 becomes 128.
// Lengths above kLargestKept stay exact, since Give would not keep them.
uint32_t PooledBufferLength(uint32_t length) {
  if (length > RecycledBufferPool<IDirect3DVertexBuffer9>::kLargestKept) return length;
  uint32_t pooled = kSmallestPooledLength;
  while (pooled < length) pooled <<= 1;
  return pooled;
}

// An empty result means a null device, a zero length or a failed creation, and `origin` is then
// left untouched. A reused buffer is handed over without its contents being reset.
template <class T>
ComPtr<T> RecycledBufferPool<T>::Take(IDirect3DDevice9Ex* device, uint32_t length, uint32_t format,
                                       BufferOrigin* origin) {
  ComPtr<T> taken;
  if (device == nullptr || length == 0) return taken;
  const uint32_t pooled = PooledBufferLength(length);
  // The generation is part of the match, so a buffer from an earlier one is not handed out.
  const BufferOrigin wanted{device, DeviceGeneration(), format, pooled};
  if (!g_poolsClosed) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = count_; i-- > 0;) {
      if (!(entries_[i].origin == wanted)) continue;
      taken = std::move(entries_[i].buffer);
      *origin = wanted;
      bytes_ -= pooled;
      // The last entry fills the gap, which keeps the used entries in [0, count_) without shifting
      // the others.
      entries_[i] = std::move(entries_[--count_]);
      return taken;
    }
  }
  // Runs without the mutex, so other threads can use the pool while the device works. Give below
  // locks it again, which a std::mutex held here would not allow.
  if (FAILED(CreateBuffer(device, pooled, format, taken))) {
    taken.reset();
    return taken;
  }
  *origin = wanted;
  if (g_poolsClosed || pooled > kLargestKept) return taken;
  const uint32_t spares = CountMade(*origin);
  for (uint32_t i = 0; i < spares; ++i) {
    ComPtr<T> spare;
    // A spare that fails ends the loop quietly; the buffer asked for is still returned.
    if (FAILED(CreateBuffer(device, pooled, format, spare))) break;
    Give(std::move(spare), *origin);
  }
  return taken;
}

// Counts a creation of this class and says how many spares to add, an eighth of the count so far.
// The first seven creations add none; the eighth adds one, which brings the count to 9.
template <class T>
uint32_t RecycledBufferPool<T>::CountMade(const BufferOrigin& origin) {
  std::lock_guard<std::mutex> lock(mutex_);
  Made* counted = nullptr;
  for (Made& made : made_) {
    if (made.origin == origin) {
      counted = &made;
      break;
    }
    // Else the first free count, or one of a generation gone.
    if (counted == nullptr && (made.count == 0 || made.origin.generation != origin.generation)) counted = &made;
  }
  if (counted == nullptr) return 0;  // more classes than counted: no spares
  // A slot taken over from another class starts again from zero.
  if (!(counted->origin == origin)) *counted = Made{origin, 0};
  ++counted->count;
  // Within the pool's room, which Give keeps as well; the spares count as made.
  const uint64_t roomByBytes = (kKeptBytes - std::min(bytes_, kKeptBytes)) / origin.length;
  // The smaller of free entries and free bytes, so spares aren't made just to be refused by Give.
  const uint64_t room = std::min<uint64_t>(kKeptBuffers - count_, roomByBytes);
  const uint32_t spares = static_cast<uint32_t>(std::min<uint64_t>(counted->count / 8, room));
  counted->count += spares;
  return spares;
}

template <class T>
void RecycledBufferPool<T>::Give(ComPtr<T> buffer, const BufferOrigin& origin) {
  // Refuses lengths PooledBufferLength would not produce, since Take could never match them.
  if (g_poolsClosed || !buffer || origin.length > kLargestKept ||
      origin.length != PooledBufferLength(origin.length)) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The generation may have moved on since Take. On an early return the buffer is released with
  // the parameter, after the lock is gone.
  if (origin.generation != DeviceGeneration()) return;
  if (count_ == kKeptBuffers || bytes_ + origin.length > kKeptBytes) {
    // Said once: a pool that fills up means a peak larger than it was sized for, and buffers
    // made again on the next one.
    if (!loggedFull_) {
      std::fprintf(stderr, "gfx: recycled buffer pool full (%zu buffers, %llu bytes); releasing instead\n",
                   count_, static_cast<unsigned long long>(bytes_));
      loggedFull_ = true;
    }
    return;
  }
  entries_[count_++] = Entry{std::move(buffer), origin};
  bytes_ += origin.length;
}

template <class T>
RecycledBufferPool<T>::~RecycledBufferPool() {
  // Set before clearing, so a buffer given back later in shutdown is released instead of stored.
  // The flag is shared, so the first pool destroyed closes both.
  g_poolsClosed = true;
  Clear();
}

template <class T>
void RecycledBufferPool<T>::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Assigning an empty entry drops the pool's reference; lowering count_ alone would keep the
  // buffers alive.
  for (size_t i = 0; i < count_; ++i) entries_[i] = Entry{};
  made_.fill(Made{});
  count_ = 0;
  bytes_ = 0;
  loggedFull_ = false;
}

template <class T>
size_t RecycledBufferPool<T>::kept() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

template <class T>
uint64_t RecycledBufferPool<T>::keptBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

template class RecycledBufferPool<IDirect3DVertexBuffer9>;
template class RecycledBufferPool<IDirect3DIndexBuffer9>;

// Built at the first call and destroyed at program exit, which is when the destructor closes the
// pools.
RecycledBufferPool<IDirect3DVertexBuffer9>& VertexBufferPool() {
  static RecycledBufferPool<IDirect3DVertexBuffer9> pool;
  return pool;
}

RecycledBufferPool<IDirect3DIndexBuffer9>& IndexBufferPool() {
  static RecycledBufferPool<IDirect3DIndexBuffer9> pool;
  return pool;
}

}  // namespace platform::gfx
