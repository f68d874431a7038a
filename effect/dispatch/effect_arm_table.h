#pragma once
// The arms of the effect dispatcher: one handler per effect id 1 to 729. The effect libraries
// register their arms at start-up; an id without one takes the default arm.
#include <array>
#include <cstdint>

#include "effect/dispatch/effect_request.h"

namespace efEffect {

class CEffect;

// Starts the effects of one id; returns the main effect of a held id, else null.
using effect_arm_t = CEffect* (*)(const SEffectRequest& request);

inline constexpr int32_t kEffectIdCount = 729;

class CEffectArmTable {
 public:
  // False, with a log line naming the id, for an id outside 1 to 729, an id of the default arm
  // (106, 108, 109), an id that has an arm already or a null arm: start-up stops on it.
  bool Register(int32_t id, effect_arm_t arm);
  // Null for every id that takes the default arm.
  effect_arm_t Find(int32_t id) const;

 private:
  std::array<effect_arm_t, kEffectIdCount> arms_{};
};

// True for the ids that always take the default arm: those outside 1 to 729, and 106, 108, 109.
bool IsDefaultEffectId(int32_t id);

// The process-wide table DispatchEffect goes through.
CEffectArmTable& EffectArms();

}  // namespace efEffect
