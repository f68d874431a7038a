#pragma once
// A stand-in for a puppet's effect holder, doing what the requester protocol asks of it: it
// lists an unlisted effect it is handed, keeps it, passes on its position and scale at once and
// whenever they change, and takes it off the list and deletes it when hidden.
#include <gtest/gtest.h>

#include <utility>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect.h"

namespace fx_test {

class FakeEffectHolder {
 public:
  explicit FakeEffectHolder(const efEffect::CEffectArmTable& arms) : arms_(arms) {}
  ~FakeEffectHolder() { Hide(); }
  FakeEffectHolder(const FakeEffectHolder&) = delete;
  FakeEffectHolder& operator=(const FakeEffectHolder&) = delete;

  efEffect::CEffect* Show(int32_t id, const D3DXVECTOR3& position, float scale) {
    efEffect::SEffectRequest request;
    request.id = id;
    request.position = position;
    request.scale = scale;
    effect_ = efEffect::DispatchEffect(&request, arms_);
    position_ = position;
    scale_ = scale;
    if (effect_ == nullptr) return nullptr;
    if (!(effect_->flags & efEffect::kEffectListed)) effect_->Register(efEffect::kRegisterInsert);
    effect_->flags |= efEffect::kEffectKeepOnFinish;
    effect_->SetPosition(position_);
    effect_->SetScale(scale_);
    return effect_;
  }
  void Place(const D3DXVECTOR3& position, float scale) {
    if (effect_ == nullptr) return;
    if (!(position == position_)) effect_->SetPosition(position_ = position);
    if (scale != scale_) effect_->SetScale(scale_ = scale);
  }
  void Hide() {
    if (effect_ == nullptr) return;
    if (effect_->flags & efEffect::kEffectListed) effect_->Unregister();
    delete std::exchange(effect_, nullptr);
  }
  efEffect::CEffect* effect() const { return effect_; }

 private:
  const efEffect::CEffectArmTable& arms_;
  efEffect::CEffect* effect_ = nullptr;
  D3DXVECTOR3 position_{};
  float scale_ = 0.0f;
};

}  // namespace fx_test
