#pragma once
// One counted reference to a model object, dropped when the holder lets go of it.
#include <utility>

#include "model/object/d3d_object.h"

class ObjectReference {
 public:
  ObjectReference() = default;
  // Adds one reference.
  explicit ObjectReference(D3DObject* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  ObjectReference(ObjectReference&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ObjectReference& operator=(ObjectReference&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~ObjectReference() { reset(); }

  void reset() {
    if (object_) std::exchange(object_, nullptr)->Release();
  }
  D3DObject* get() const { return object_; }

 private:
  D3DObject* object_ = nullptr;
};
