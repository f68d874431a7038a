#pragma once
// Shared objects whose weak self pointer already works inside their constructor: the storage
// and its control block exist first, the object is built in place and receives its weak self.
#include <memory>
#include <new>
#include <utility>

namespace velkor::pre_shared {

template <class T>
class enable_pre_shared_from_this {
 public:
  std::shared_ptr<T> shared_from_this() const { return std::shared_ptr<T>(weak_this); }
  std::weak_ptr<T> weak_from_this() const { return weak_this; }

 protected:
  explicit enable_pre_shared_from_this(std::weak_ptr<T> self) : weak_this(std::move(self)) {}
  ~enable_pre_shared_from_this() = default;

  std::weak_ptr<T> weak_this;
};

namespace detail {

// Destroys the object only when its constructor finished.
template <class T>
struct storage_t {
  alignas(T) unsigned char bytes[sizeof(T)];
  bool built = false;

  T* object() { return std::launder(reinterpret_cast<T*>(bytes)); }
  ~storage_t() {
    if (built) object()->~T();
  }
};

}  // namespace detail

// Builds T(weak self, args...) in shared storage. A constructor that throws leaves nothing behind
// only when it hands itself to its containers and owners last, after every step that can throw.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  auto storage = std::make_shared<detail::storage_t<T>>();
  std::shared_ptr<T> self(storage, reinterpret_cast<T*>(storage->bytes));
  ::new (static_cast<void*>(storage->bytes)) T(std::weak_ptr<T>(self), std::forward<Args>(args)...);
  storage->built = true;
  return self;
}

}  // namespace velkor::pre_shared
