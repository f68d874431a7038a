#pragma once
// The running floor-wide effects that skills raise and the turn end counts down: the alert, the
// anacoustic state (silence) and the loss state. Each is off while its entry is empty.
//
// An alert-like entry holds the turns left, the rate the turn end adds to the floor factor, and
// the value the raising effect stored.
#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/core/combined_flags.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::logic {

using raised_effect_t = combined_flags_t::state_t;

raised_effect_t* running_alert(system_t& system);
const raised_effect_t* running_alert(const system_t& system);
raised_effect_t* running_anacoustic(system_t& system);
const raised_effect_t* running_anacoustic(const system_t& system);
// The loss state's turns left.
std::int32_t* running_loss(system_t& system);
const std::int32_t* running_loss(const system_t& system);

inline std::int32_t& turns_left(raised_effect_t& effect) { return effect.value; }
inline std::int32_t turns_left(const raised_effect_t& effect) { return effect.value; }
inline float effect_rate(const raised_effect_t& effect) { return effect.level; }
inline std::int32_t effect_value(const raised_effect_t& effect) { return effect.extra; }

// What tells the alert from the anacoustic state to the actions that raise and lower them and
// to the turn end that runs them out.
class alert_like_traits_t {
 public:
  virtual ~alert_like_traits_t() = default;
  virtual std::int32_t raising_kind() const = 0;
  virtual std::int32_t lowering_kind() const = 0;
  // btText group 2 messages.
  virtual std::int32_t raised_message() const = 0;
  virtual std::int32_t raised_again_message() const = 0;
  virtual std::int32_t run_out_message() const = 0;
  virtual std::unique_ptr<raised_effect_t>& entry(system_t& system) const = 0;
  const std::unique_ptr<raised_effect_t>& entry(const system_t& system) const {
    return entry(const_cast<system_t&>(system));
  }
  // Appends the effect's indicator, shown or taken away.
  virtual void queue_display(act::suborders_t& suborders, bool show) const = 0;
};

const alert_like_traits_t& alert_traits();
const alert_like_traits_t& anacoustic_traits();

}  // namespace velkor::battle::logic
