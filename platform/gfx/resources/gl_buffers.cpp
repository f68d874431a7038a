#include "platform/gfx/resources/gl_buffers.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {

BufferStorage::BufferStorage(uint32_t size, std::shared_ptr<GlNameGraveyard> graveyard)
    : bytes_(size, 0), graveyard_(std::move(graveyard)), dirtyEnd_(size) {}

BufferStorage::~BufferStorage() {
  if (name_ && graveyard_) {
    std::lock_guard<std::mutex> lock(graveyard_->mutex);
    graveyard_->buffers.push_back(name_);
    graveyard_->pending.store(true, std::memory_order_release);
  }
}

HRESULT BufferStorage::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const uint64_t total = bytes_.size();
  if (offset > total || uint64_t{offset} + size > total) return D3DERR_INVALIDCALL;
  const uint32_t end = size == 0 ? static_cast<uint32_t>(total) : offset + size;
  std::lock_guard<std::mutex> lock(mutex_);
  ++locks_;
  if (!(flags & D3DLOCK_READONLY) && end > offset) {
    ++writes_;
    dirty_.store(true, std::memory_order_release);
    if (dirtyBegin_ >= dirtyEnd_) {
      dirtyBegin_ = offset;
      dirtyEnd_ = end;
    } else {
      dirtyBegin_ = std::min(dirtyBegin_, offset);
      dirtyEnd_ = std::max(dirtyEnd_, end);
    }
  }
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  ++writes_;
  return D3D_OK;
}

void BufferStorage::Bind(const GlApi& gl, GLenum target) {
  // Nothing written since the last upload: no lock to take. A write under way on another
  // thread is uploaded by a later Bind, as it would be after this one took the lock first.
  if (name_ && !dirty_.load(std::memory_order_acquire)) {
    gl.BindBuffer(target, name_);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  dirty_.store(false, std::memory_order_relaxed);
  if (!name_) {
    gl.GenBuffers(1, &name_);
    gl.BindBuffer(target, name_);
    gl.BufferData(target, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data(), GL_DYNAMIC_DRAW);
    dirtyBegin_ = dirtyEnd_ = 0;
    return;
  }
  gl.BindBuffer(target, name_);
  if (dirtyBegin_ == 0 && dirtyEnd_ == bytes_.size()) {
    // Whole contents replaced (a mesh its skinning rewrites each frame): new storage, so that
    // the driver need not wait for the draws still reading the old.
    gl.BufferData(target, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data(), GL_DYNAMIC_DRAW);
    dirtyBegin_ = dirtyEnd_ = 0;
  } else if (dirtyBegin_ < dirtyEnd_) {
    gl.BufferSubData(target, dirtyBegin_, dirtyEnd_ - dirtyBegin_, bytes_.data() + dirtyBegin_);
    dirtyBegin_ = dirtyEnd_ = 0;
  }
}

bool BufferStorage::IndexRange(uint64_t offset, uint32_t count, uint32_t width,
                               uint32_t* smallest, uint32_t* largest) {
  if (offset + uint64_t{count} * width > bytes_.size()) return false;
  const uint64_t writes = writes_.load(std::memory_order_acquire);
  if (writes != scannedWrites_) {
    scanned_.clear();
    scannedWrites_ = writes;
  }
  for (const ScannedRange& range : scanned_) {
    if (range.offset == offset && range.count == count && range.width == width) {
      *smallest = range.smallest;
      *largest = range.largest;
      return true;
    }
  }
  ScanIndices(bytes_.data() + offset, count, width, smallest, largest);
  // A range read while a lock was held, or with a write begun during the scan, is not kept.
  if (locks_.load(std::memory_order_acquire) == 0 &&
      writes_.load(std::memory_order_acquire) == writes && scanned_.size() < kScannedRanges) {
    if (scanned_.capacity() == 0) scanned_.reserve(kScannedRanges);
    scanned_.push_back(ScannedRange{offset, count, width, *smallest, *largest});
  }
  return true;
}

namespace {

// One loop per index width: the width is not tested again at each of a batch's thousands of indices.
template <class Index>
void ScanIndicesOf(const uint8_t* p, uint32_t count, uint32_t* smallest, uint32_t* largest) {
  uint32_t low = 0xFFFFFFFF;
  uint32_t high = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Index value;
    std::memcpy(&value, p + sizeof(Index) * i, sizeof value);
    low = std::min<uint32_t>(low, value);
    high = std::max<uint32_t>(high, value);
  }
  *smallest = count ? low : 0;
  *largest = high;
}

}  // namespace

void ScanIndices(const void* indices, uint32_t count, uint32_t width, uint32_t* smallest,
                 uint32_t* largest) {
  const auto* p = static_cast<const uint8_t*>(indices);
  if (width == 2) {
    ScanIndicesOf<uint16_t>(p, count, smallest, largest);
  } else {
    ScanIndicesOf<uint32_t>(p, count, smallest, largest);
  }
}

}  // namespace platform::gfx
