#pragma once
// The effect ids a running battle asks the effect library for, as the sample battle tests read
// them through the real start-up.
#include <cstdint>
#include <set>

#include "battle/core/system.h"
#include "effect/dispatch/effect_arm_table.h"

namespace real_startup {

// While it lives, every registered effect arm is replaced by one that notes the id asked for while
// a battle runs and runs the arm it replaced; the table is put back as it was when it goes.
class EffectIdRecorder {
 public:
  EffectIdRecorder() : saved_(efEffect::EffectArms()) {
    originals_ = &saved_;
    seen_ = &ids_;
    efEffect::CEffectArmTable recording;
    for (std::int32_t id = 1; id <= efEffect::kEffectIdCount; ++id)
      if (saved_.Find(id) != nullptr) recording.Register(id, &Record, saved_.Reads(id));
    efEffect::EffectArms() = recording;
  }
  ~EffectIdRecorder() {
    efEffect::EffectArms() = saved_;
    originals_ = nullptr;
    seen_ = nullptr;
  }
  EffectIdRecorder(const EffectIdRecorder&) = delete;
  EffectIdRecorder& operator=(const EffectIdRecorder&) = delete;

  const std::set<std::int32_t>& ids() const { return ids_; }
  void clear() { ids_.clear(); }

 private:
  static efEffect::CEffect* Record(const efEffect::SEffectRequest& request) {
    if (velkor::battle::current_system() != nullptr) seen_->insert(request.id);
    return originals_->Find(request.id)(request);
  }

  static inline const efEffect::CEffectArmTable* originals_ = nullptr;
  static inline std::set<std::int32_t>* seen_ = nullptr;
  efEffect::CEffectArmTable saved_;
  std::set<std::int32_t> ids_;
};

}  // namespace real_startup
