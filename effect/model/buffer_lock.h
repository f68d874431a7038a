#pragma once
// A whole device buffer locked for a scope (no system lock), unlocked at its end.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/unknown.h"

namespace efEffect {

template <class T>
class buffer_lock_t {
 public:
  explicit buffer_lock_t(T* buffer) : buffer_(buffer) {
    if (buffer_ != nullptr && FAILED(buffer_->Lock(0, 0, &data_, D3DLOCK_NOSYSLOCK))) {
      buffer_ = nullptr;
      data_ = nullptr;
    }
  }
  explicit buffer_lock_t(const ComPtr<T>& buffer) : buffer_lock_t(buffer.get()) {}
  ~buffer_lock_t() {
    if (buffer_ != nullptr) buffer_->Unlock();
  }
  buffer_lock_t(const buffer_lock_t&) = delete;
  buffer_lock_t& operator=(const buffer_lock_t&) = delete;

  bool locked() const { return buffer_ != nullptr; }
  template <class Element>
  Element* as() const {
    return static_cast<Element*>(data_);
  }

 private:
  T* buffer_;
  void* data_ = nullptr;
};

}  // namespace efEffect
