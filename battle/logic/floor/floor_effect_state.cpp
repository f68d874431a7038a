/*
 * Binds three optional entries of the system's conditions to accessors, and the alert and the
 * anacoustic state to one shared interface. Code that raises, lowers or runs out either effect can
 * work through the traits and needs no branch on which one it has. The traits objects hold no data
 * of their own: the system is passed to the calls that need it, so one instance of each class is
 * enough.
 */
#include "battle/logic/floor/floor_effect_state.h"

#include "battle/act/orders/overlays/floor_effect_suborders.h"
#include "battle/core/system.h"

namespace velkor::battle::logic {

namespace {

class alert_traits_t final : public alert_like_traits_t {
 public:
  std::int32_t raising_kind() const override { return 31; }
  std::int32_t lowering_kind() const override { return 52; }
  std::int32_t raised_message() const override { return 143; }
  std::int32_t raised_again_message() const override { return 142; }
  std::int32_t run_out_message() const override { return 144; }
  // Hands out the owning pointer by reference, so that a caller can fill or reset the entry and
  // not just read it.
  std::unique_ptr<raised_effect_t>& entry(system_t& system) const override { return system.conditions.alert; }
  void queue_display(act::suborders_t& suborders, bool show) const override {
    suborders.push_back(std::make_shared<act::show_alert_so>(show));
  }
};

class anacoustic_traits_t final : public alert_like_traits_t {
 public:
  std::int32_t raising_kind() const override { return 81; }
  std::int32_t lowering_kind() const override { return 82; }
  std::int32_t raised_message() const override { return 258; }
  std::int32_t raised_again_message() const override { return 257; }
  std::int32_t run_out_message() const override { return 259; }
  std::unique_ptr<raised_effect_t>& entry(system_t& system) const override {
    return system.conditions.anacoustic;
  }
  void queue_display(act::suborders_t& suborders, bool show) const override {
    suborders.push_back(std::make_shared<act::show_anacoustic_so>(show));
  }
};

}  // namespace

// The pointers from these accessors are borrowed: null while the effect is off, and dangling once
// the entry is reset. Fetch them again after anything that may end the effect.
raised_effect_t* running_alert(system_t& system) { return system.conditions.alert.get(); }
const raised_effect_t* running_alert(const system_t& system) { return system.conditions.alert.get(); }
raised_effect_t* running_anacoustic(system_t& system) { return system.conditions.anacoustic.get(); }
const raised_effect_t* running_anacoustic(const system_t& system) {
  return system.conditions.anacoustic.get();
}
std::int32_t* running_loss(system_t& system) { return system.conditions.loss.get(); }
const std::int32_t* running_loss(const system_t& system) { return system.conditions.loss.get(); }

const alert_like_traits_t& alert_traits() {
  static const alert_traits_t traits;
  return traits;
}

const alert_like_traits_t& anacoustic_traits() {
  static const anacoustic_traits_t traits;
  return traits;
}

}  // namespace velkor::battle::logic
