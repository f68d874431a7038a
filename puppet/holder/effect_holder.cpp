/*
 * Starts, moves and ends one effect according to the alpha of each placement. The id in the
 * request doubles as the "still to start" mark: starting zeroes it, while an invisible placement
 * or a lost effect restores it from the saved copy. The request also remembers the last position
 * and scale sent, so an effect that stays put gets no calls.
 */
#include "puppet/holder/effect_holder.h"

#include <utility>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/effect.h"
#include "puppet/inherited_update_scope.h"

namespace velkor::puppet {

namespace {

constexpr std::uint32_t kVisibleAlpha = 16;

bool same(const D3DXVECTOR3& left, const D3DXVECTOR3& right) {
  return left.x == right.x && left.y == right.y && left.z == right.z;
}

}  // namespace

effect_t::effect_t(std::int32_t id, bool own_mask, std::int32_t parameter, float first_value, float second_value)
    : saved_id_(id), own_mask_(own_mask) {
  request_.id = id;
  request_.scale = 0.0f;
  request_.variant = parameter;
  request_.param1 = efEffect::SEffectParam::FromFloat(first_value);
  request_.param2 = efEffect::SEffectParam::FromFloat(second_value);
}

effect_t::~effect_t() { end(); }

// The holder keeps every effect it starts (bit 2), so the effect is always its to destroy.
void effect_t::end() { effect_.Reset(); }

void effect_t::follow(const placement_t& placement) {
  if (!same(request_.position, placement.position)) {
    request_.position = placement.position;
    effect_->SetPosition(request_.position);
  }
  // Written as a negated equality, so a not-a-number scale is sent again on every placement.
  if (!(request_.scale == placement.size.y)) {
    request_.scale = placement.size.y;
    effect_->SetScale(request_.scale);
  }
}

// An id that gives no effect is not retried until the puppet has been invisible.
void effect_t::start(const placement_t& placement) {
  saved_id_ = request_.id;
  request_.position = placement.position;
  request_.scale = placement.size.y;
  // The facing is read only at the start; `follow` passes on position and scale, so a later turn
  // does not reach a running effect.
  request_.direction.x = facing_angle;
  {
    // The scope must surround the dispatch alone, so that it governs just the effect created here.
    const inherited_update_scope_t scope(!own_mask_);
    effect_.Hold(efEffect::DispatchEffect(&request_));
  }
  // Cleared before the null check, so a failed start leaves nothing pending as well.
  request_.id = 0;
  if (!effect_) return;
  // Dispatch may already have listed the effect; the flag check keeps it from being registered a
  // second time.
  if (!(effect_->flags & efEffect::kEffectListed)) effect_->Register(efEffect::kRegisterInsert);
  effect_->flags |= efEffect::kEffectKeepOnFinish;
  effect_->SetPosition(request_.position);
  effect_->SetScale(request_.scale);
}

void effect_t::place(const placement_t& placement) {
  // Checked before the alpha, so a visible puppet starts the effect again within this same call.
  if (effect_.Lost()) {
    effect_.Reset();
    request_.id = saved_id_;
  }
  // Alpha 17 is the lowest that shows the effect; 16 already ends it.
  if ((placement.colour >> 24) > kVisibleAlpha) {
    if (effect_) {
      follow(placement);
    } else if (request_.id != 0) {
      start(placement);
    }
    return;
  }
  end();
  request_.id = saved_id_;
}

}  // namespace velkor::puppet
