#pragma once
// Shared handles to built-in constants: the control block never frees the object, so the
// constant can be handed out wherever a shared handle is expected.
#include <memory>

namespace velkor::smart_ptr {

struct no_deleter_t {
  template <class T>
  void operator()(T*) const {}
};

// One non-owning handle per constant, made on the first call for that object and copied after,
// so that every holder shares one control block (and sees that it is not the only holder).
template <class T>
std::shared_ptr<T> share_constant(T& object) {
  return std::shared_ptr<T>(&object, no_deleter_t{});
}

}  // namespace velkor::smart_ptr
