#include "puppet/holder/effect_holder.h"

#include <bit>

#include "effect/effect.h"

namespace velkor::puppet {

namespace {

constexpr std::uint32_t kVisibleAlpha = 16;

bool same(const D3DXVECTOR3& left, const D3DXVECTOR3& right) {
  return left.x == right.x && left.y == right.y && left.z == right.z;
}

}  // namespace

effect_t::effect_t(std::uint32_t id, bool own_mask, std::int32_t parameter, float first_value, float second_value)
    : saved_id_(id), own_mask_(own_mask) {
  request_.id = id;
  request_.parameter = parameter;
  request_.first_value = first_value;
  request_.second_value = second_value;
}

effect_t::~effect_t() { end(); }

// The holder keeps every effect it starts (bit 2), so the effect is always its to destroy.
void effect_t::end() {
  if (effect_ == nullptr) return;
  if (effect_->flags & efEffect::kEffectListed) effect_->Unregister();
  delete std::exchange(effect_, nullptr);
}

void effect_t::follow(const placement_t& placement) {
  if (!same(request_.position, placement.position)) {
    request_.position = placement.position;
    effect_->SetPosition(request_.position);
  }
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
  request_.direction = std::bit_cast<std::uint32_t>(facing_angle);
  const effect_links_t& links = effect_links();
  if (links.dispatch_effect) {
    const std::uint8_t inherited = links.exchange_inherited_update ? links.exchange_inherited_update(own_mask_ ? 0 : 1) : 0;
    effect_ = links.dispatch_effect(request_);
    if (links.exchange_inherited_update) links.exchange_inherited_update(inherited);
  }
  request_.id = 0;
  if (effect_ == nullptr) return;
  if (!(effect_->flags & efEffect::kEffectListed)) effect_->Register(efEffect::kRegisterInsert);
  effect_->flags |= efEffect::kEffectKeepOnFinish;
  effect_->SetPosition(request_.position);
  effect_->SetScale(request_.scale);
}

void effect_t::place(const placement_t& placement) {
  if ((placement.colour >> 24) > kVisibleAlpha) {
    if (effect_ != nullptr) {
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
