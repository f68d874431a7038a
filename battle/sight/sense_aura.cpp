/*
 * Works out whether a unit senses at present and reports changes of that state. check_sense is the
 * entry point: sense_state compares the wanted state with the one in the controller and stores a
 * new one, and the callback then hears on or off.
 */
#include "battle/sight/sense_aura.h"

#include <tuple>
#include <utility>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/core/system.h"
#include "battle/logic/targets/floor_object_tests.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"

namespace velkor::battle::sight {

namespace {

constexpr std::int32_t kSensePassive = 79;
constexpr std::int32_t kSenseAura = 2;
// Bit 9 of the floor event word keeps the sensed objects off the floor; the unit then senses
// everywhere.
constexpr std::uint32_t kSenseOffBit = 0x200;

std::int32_t wanted_state(const unit::unit_t& unit, bool has_79) {
  if (!has_79) return -1;
  system_t* system = unit.owner;
  if (system == nullptr) return -1;
  if (system->floor_event && (*system->floor_event & kSenseOffBit) != 0) return 1;
  return system->lowers.any_in_area(unit.area, logic::is_sense_object) ? 1 : -1;
}

}  // namespace

sense_change_t sense_state(const unit::unit_t& unit, logic::log_t& controller, bool has_79) {
  const std::int32_t state = wanted_state(unit, has_79);
  // A stored 1 with a wanted -1 gives a change to off, and a repeated call gives none. A stored 0
  // equals neither state, so the first answer counts as a change even when it is off.
  if (state == controller.sense_turns) return {};
  controller.sense_turns = state;
  return {true, state >= 1};
}

bool check_sense(const unit::unit_t& unit, logic::log_t& controller, const sense_callback_t& callback) {
  const bool has_79 = unit.has_passive(kSensePassive);
  // A unit that lost the passive while sensing goes on from here, so that its aura is switched
  // off.
  if (!has_79 && controller.sense_turns <= 0) return false;
  const sense_change_t change = sense_state(unit, controller, has_79);
  if (!change.changed) return false;
  if (callback) callback(change.on);
  return true;
}

void append_sense_aura(act::orders_t& orders, const unit::unit_t& unit, bool state, bool no_stopper) {
  auto aura = std::make_shared<act::change_aura_t>();
  logic::set_single_subject(*aura, unit.serial, no_stopper ? 0 : 1);
  aura->serial = unit.serial;
  aura->aura_kind = kSenseAura;
  std::tie(aura->first, aura->second) = unit.get_passive119_pair();
  aura->on = state;
  orders.push_back(std::move(aura));
}

}  // namespace velkor::battle::sight
