/*
 * Decides whether a unit's skill is wanted now by running the usage rule stored under the skill's
 * parameter key, if there is one. The test looks at hit points, allies, traps and showing traps in
 * that order and returns at the first check that settles it. The counting functions supply the
 * positions for the rule's arrays and answer 0 when no system is found. An NPC brings its own
 * skill generator, which the test copies and moves on by one step.
 */
#include "battle/logic/context/usage_rate.h"

#include <algorithm>
#include <optional>

#include "battle_records/bt_param.h"
#include "battle/core/system.h"
#include "battle/stratum/grid_distance.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "vlib/tree/packed_value.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kUsageParamBit = 0x00800000;

system_t* usage_system(const unit::unit_t& unit) {
  return unit.owner != nullptr ? unit.owner : current_system();
}

// The cast skips lower objects that are not traps. The caller's condition runs last, after the
// null and kind checks, so it may rely on trap.info.
template <class Count>
unsigned count_kind4_traps(const unit::unit_t& unit, const Count& counts) {
  system_t* system = usage_system(unit);
  if (system == nullptr) return 0;
  unsigned count = 0;
  for (const cell_index_t::entry_t& entry : system->lowers.entries) {
    const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
    if (trap != nullptr && trap->info != nullptr && trap->info->kind == 4 && counts(*trap)) ++count;
  }
  return count;
}

// A roll succeeds when p >= 1, fails when p <= 0, else when p is above the test's one value.
class usage_rolls_t {
 public:
  explicit usage_rolls_t(Xorshift::xorshift_t<64> copy) : copy_(copy) {}
  bool roll(double p) {
    if (p >= 1.0) return true;
    if (p <= 0.0) return false;
    // The value is drawn by the first roll that needs it and then kept: with 0.5 drawn, 0.6
    // succeeds and 0.4 fails, however often either is asked.
    if (!u_) {
      Xorshift::xorshift_t<64> restarted = copy_;
      u_ = restarted.canonical_real();
    }
    return p > *u_;
  }

 private:
  Xorshift::xorshift_t<64> copy_;
  std::optional<double> u_;
};

}  // namespace

unsigned distance_to_player_index(const unit::unit_t& unit) {
  system_t* system = usage_system(unit);
  const std::shared_ptr<unit::player_unit_t> player = system != nullptr ? system->get_player() : nullptr;
  if (!player) return 0;
  return static_cast<unsigned>(area_distance(player->area, unit.area));
}

unsigned living_allies_index(const unit::unit_t& unit) {
  system_t* system = usage_system(unit);
  if (system == nullptr) return 0;
  const auto low = [](const unit::unit_t& other) { return (other.type & 0xff) != 0; };
  const auto second = [](const unit::unit_t& other) { return ((other.type >> 8) & 0xff) != 0; };
  // The low byte is looked at first, so a unit with both bytes set counts with that side.
  const bool players_side = low(unit);
  if (!players_side && !second(unit)) return 0;
  unsigned count = 0;
  for (const auto& [serial, other] : system->units)
    if (other && other->get_raw_hp() >= 1.0 && (players_side ? low(*other) : second(*other))) ++count;
  return count;
}

unsigned trap_count_index(const unit::unit_t& unit) {
  return count_kind4_traps(unit, [](const unit::ltrap_t&) { return true; });
}

unsigned revealed_trap_count_index(const unit::unit_t& unit) {
  return count_kind4_traps(unit, [](const unit::ltrap_t& trap) { return !trap.ext; });
}

std::int32_t usage_rate_test(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record,
                             std::int32_t extra) {
  if (extra == 1) return 0;
  if (extra != 0) return 1;
  // The mask clears one bit, so keys 0x00800123 and 0x00000123 lead to the same rule. The record's
  // id serves only when params[0] is 0.
  const std::int32_t key = (record.params[0] != 0 ? record.params[0] : record.id) & ~kUsageParamBit;
  const packed_node_t* rule = find_bt_param(key).find("usage-rate");
  if (rule == nullptr || !rule->is_object()) return 0;

  Xorshift::xorshift_t<64> copy;
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&user)) {
    Xorshift::xorshift_t<64>& stored = npc->get_ai()->skill_rng;
    // The copy is taken before the step, so this test rolls from the old state and the stored
    // generator moves on even if nothing is rolled.
    copy = stored;
    stored.discard(1);
  }
  usage_rolls_t rolls(copy);

  const double life = param_number(*rule, "life", 0.0);
  if (life > 0.0) {
    const double max_hp = user.get_max_hp();
    if (user.cap_by_hp(max_hp) / std::max(1.0, max_hp) >= life) return 1;
  }
  const double distance = param_number_at(
      *rule, "distance", [&] { return distance_to_player_index(user); }, 1.0);
  const double friends = param_number_at(
      *rule, "friendly-unit", [&] { return living_allies_index(user); }, 0.0);
  if (friends > 0.0 && rolls.roll(friends * distance)) return 0;
  const double traps = param_number_at(
      *rule, "trap", [&] { return trap_count_index(user); }, 0.0);
  // This check is the reverse of its neighbours: a failed roll makes the skill wanted and a
  // success goes on. With 0.5 drawn, products of 0.3, 0.6 and 0.7 fail the friends roll, pass here
  // and win the last one, giving 0.
  if (traps > 0.0 && !rolls.roll(traps * distance)) return 0;
  const double shown = param_number_at(
      *rule, "ignited-trap", [&] { return revealed_trap_count_index(user); }, 0.0);
  if (shown > 0.0 && rolls.roll(shown * distance)) return 0;
  return 1;
}

}  // namespace velkor::battle::logic
