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

// How an arm reads the request's start, scale and two values, so that the dispatcher knows what
// it may mend before the arm runs.
enum class arm_reads_t : uint8_t {
  // Counts, colours, selectors or whole numbers (a value's bits may be an int): passed as given,
  // the arm bounds them itself.
  as_given,
  // Times, speeds and sizes (a flight time, a delay, a bolt's length, a duration): one that is no
  // finite number would make the effect run for ever, so it reaches the arm as the play
  // operations give it (scale 1, the others 0).
  finite_times,
};

inline constexpr int32_t kEffectIdCount = 729;

class CEffectArmTable {
 public:
  // False, with a log line naming the id, for an id outside 1 to 729, an id of the default arm
  // (106, 108, 109), an id that has an arm already or a null arm: start-up stops on it.
  bool Register(int32_t id, effect_arm_t arm, arm_reads_t reads = arm_reads_t::as_given);
  // Null for every id that takes the default arm.
  effect_arm_t Find(int32_t id) const;
  // How the arm of `id` reads its values; as_given for an id without one.
  arm_reads_t Reads(int32_t id) const;

 private:
  std::array<effect_arm_t, kEffectIdCount> arms_{};
  std::array<arm_reads_t, kEffectIdCount> reads_{};
};

// True for the ids that always take the default arm: those outside 1 to 729, and 106, 108, 109.
bool IsDefaultEffectId(int32_t id);

// The process-wide table DispatchEffect goes through.
CEffectArmTable& EffectArms();

}  // namespace efEffect
