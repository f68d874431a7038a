// What the turn logic, the rules and the order builders ask the system about the party.
#include "battle/core/system.h"
#include "battle/core/unit_walk.h"
#include "battle/unit/valet.h"

namespace velkor::battle {

namespace {

// The threshold is a whole hit point: 0.5 left counts as dead.
bool living(const std::shared_ptr<unit::unit_t>& unit) { return unit && unit->get_raw_hp() >= 1.0; }
bool qualifies(const std::shared_ptr<unit::unit_t>& unit, bool need_living) {
  return unit && (!need_living || living(unit));
}

}  // namespace

bool system_t::is_unit_alive(std::int32_t valet_id, bool need_living) const {
  return valet_id != 0 && find_valet_by_id(valet_id, need_living) != nullptr;
}

// The map holds weak pointers, so an id can outlive its unit; the lock then yields null and the
// result is null, as for an unknown id. Id 0 stands for no valet and is not looked up.
std::shared_ptr<unit::npc_unit_t> system_t::find_valet_by_id(std::int32_t valet_id, bool need_living) const {
  if (valet_id == 0) return nullptr;
  const auto found = valets_by_id.find(valet_id);
  if (found == valets_by_id.end()) return nullptr;
  std::shared_ptr<unit::npc_unit_t> valet = found->second.lock();
  return qualifies(valet, need_living) ? valet : nullptr;
}

bool system_t::any_companion(bool need_living) { return need_living ? has_living_companion() : has_companion(); }

// The returned pointers share ownership, so the units stay alive while the caller works through
// the list.
std::vector<std::shared_ptr<unit::unit_t>> system_t::collect_global_sources(bool need_living) {
  std::vector<std::shared_ptr<unit::unit_t>> sources;
  collect_counted_companions(need_living, [&sources](std::shared_ptr<unit::unit_t> unit) { sources.push_back(std::move(unit)); });
  return sources;
}

std::int32_t system_t::count_living_companions() {
  std::int32_t count = 0;
  refresh_companions([&count](unit::valet_unit_t& valet) {
    if (valet.get_raw_hp() >= 1.0) ++count;
  });
  return count;
}

// Tries the companions from the highest order key down, then the player; null when none of them
// lives.
std::shared_ptr<unit::unit_t> system_t::last_living_companion_or_player() {
  {
    // The guard covers the walk over valet_order alone; the block ends it before the player is
    // looked up.
    walk_depth_guard_t walk(walk_depth);
    for (auto at = valet_order.rbegin(); at != valet_order.rend(); ++at) {
      // A companion that no longer exists locks to null and is passed over like a dead one.
      std::shared_ptr<unit::unit_t> valet = at->second.lock();
      if (living(valet)) return valet;
    }
  }
  std::shared_ptr<unit::unit_t> player = find_player_unit();
  return living(player) ? player : nullptr;
}

std::shared_ptr<unit::unit_t> system_t::first_companion(bool need_living) {
  std::shared_ptr<unit::unit_t> found;
  for_each_companion(*this, [&](const std::shared_ptr<unit::npc_unit_t>& valet) {
    if (qualifies(valet, need_living)) found = valet;
    return found != nullptr;
  });
  return found;
}

std::shared_ptr<unit::unit_t> system_t::next_companion(const unit::valet_unit_t& valet, bool need_living) {
  return valet.chain_next(need_living);
}

std::shared_ptr<unit::unit_t> system_t::prev_companion(const unit::valet_unit_t& valet, bool need_living) {
  return valet.chain_prev(need_living, need_living);
}

// Bit 0 of the type is tested first, so a unit of type 3 takes the top key without a lookup. A
// unit with any of bits 1 to 7 uses its registered key. One without a registered key, or with none
// of these bits, such as type 0x200, gets the middle key 0x7FFFFFFF.
valet_order_key system_t::order_key_of(const unit::unit_t& unit) const {
  if ((unit.type & 1) != 0) return {0xFFFFFFFFu, false};
  if ((unit.type & 0xFE) != 0) {
    const auto found = valet_key_by_serial.find(unit.serial);
    if (found != valet_key_by_serial.end()) return found->second;
  }
  return {0x7FFFFFFFu, false};
}

// Without a player the list is empty, so callers need no check of their own.
std::vector<unit::object_t::effect_source_t> system_t::collect_player_effect_sources(std::int32_t kind) {
  const std::shared_ptr<unit::unit_t> player = find_player_unit();
  if (!player) return {};
  return player->collect_effect_sources(kind);
}

}  // namespace velkor::battle
