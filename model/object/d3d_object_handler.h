#pragma once
// The callback handler of a model's controller: hands every callback key to its object.
#include "platform/gfx/animation/d3dx_animation_controller.h"

class D3DObject;

class D3DObjectHandler final : public ID3DXAnimationCallbackHandler {
 public:
  explicit D3DObjectHandler(D3DObject* object) : object_(object) {}
  HRESULT HandleCallback(uint32_t track, void* callbackData) override;

 private:
  D3DObject* object_;
};
