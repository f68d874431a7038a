/*
 * Translates the numbered kinds and resources of effect records into reads and writes of units and
 * gauges. Reads go through one switch, which takes HP and status from the given entry but MP, TP
 * and DP from the player's gauges, whichever entry is passed. Writing has two halves: set_value
 * changes the battle state, while the change functions fill only the snapshot of an act, so one
 * call does not stand in for the other.
 */
#include "battle/logic/actions/value_kinds.h"

#include "battle/core/system.h"
#include "battle/logic/actions/action.h"
#include "battle/unit/player.h"

namespace velkor::battle::logic {
namespace {

bool is_player(const unit::unit_t* unit) { return unit != nullptr && (unit->type & 0x01) != 0; }
bool is_companion(const unit::unit_t* unit) { return unit != nullptr && (unit->type & 0x02) != 0; }

// Falls back to the current system when the entry has no unit or its unit has no owner; the DP
// reads depend on this check and give 0 without a player.
bool player_present(const target_entry_t& entry) {
  system_t* world = entry.unit ? entry.unit->owner : nullptr;
  if (world == nullptr) world = current_system();
  return world != nullptr && world->get_player() != nullptr;
}

double read_kind(const target_entry_t& a, std::int32_t kind) {
  const unit::unit_t* unit = a.unit.get();
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
      return a.status[static_cast<std::size_t>(kind - 1)];
    case 5:
      return unit != nullptr ? unit->get_gauge_max_hp() : 0.0;
    case 6:
      return a.hp_snapshot;
    case 7:
      return unit::get_player_max_mp();
    case 8:
      return unit::get_player_max_tp();
    case 9:
      return player_present(a) ? unit::get_player_max_dp() : 0.0;
    case 10:
      return a.capped_hp();
    case 11:
      return unit::get_player_mp();
    case 12:
      return unit::get_player_tp();
    case 13:
      return player_present(a) ? unit::get_player_dp() : 0.0;
    case 28:
      return unit != nullptr ? unit->get_level() : 0.0;
    default:
      return 0.0;
  }
}

}  // namespace

double value_of(const target_entry_t& a, const target_entry_t& b, std::int32_t kind) {
  // Subtracting 13 maps the second block onto the first: kind 20 becomes 7 and reads the maximum
  // MP. Kind 28 lies past the block, so it takes the level from `a`.
  if (kind >= 14 && kind <= 26) return read_kind(b, kind - 13);
  if (kind == 27) return 0.0;
  return read_kind(a, kind);
}

double value_of_user(const action_t& action, const target_entry_t& entry, std::int32_t kind) {
  return value_of(*action.user, entry, kind);
}

// Kind 27 means the maximum of the resource being changed, which value_of cannot know and answers
// with 0. Every other kind ignores `resource` and needs action.user to be set.
double maximum_of(const action_t& action, const target_entry_t& entry, std::int32_t kind, std::int32_t resource) {
  if (kind != 27) return value_of_user(action, entry, kind);
  if (resource == 23) return entry.hp_snapshot;
  if (!is_player(entry.unit.get())) return 0.0;
  switch (resource) {
    case 24:
      return unit::get_player_max_mp();
    case 25:
      return unit::get_player_max_tp();
    case 26:
      return unit::get_player_max_dp();
    default:
      return 0.0;
  }
}

bool set_value(target_entry_t& entry, std::int32_t resource, double value) {
  unit::unit_t* unit = entry.unit.get();
  if (unit == nullptr) return false;
  if (resource == 23) {
    entry.set_hp(value);
    return true;
  }
  const bool player = is_player(unit);
  if (resource == 24 && player) {
    unit::set_player_mp(static_cast<std::int32_t>(value));
    return true;
  }
  // A companion may write TP as well, and the amount goes into the player's gauge. False tells the
  // caller that nothing was written.
  if (resource == 25 && (player || is_companion(unit))) {
    unit::set_player_tp(static_cast<std::int32_t>(value));
    return true;
  }
  if (resource == 26 && player) {
    unit::set_player_dp(static_cast<float>(value));
    return true;
  }
  return false;
}

void change_hp_value(act::subject_t& snapshot, const target_entry_t& entry, double value) {
  snapshot.hp.set = true;
  snapshot.hp.hp = value;
  // The danger state is asked of the unit at the time of the call, not derived from `value`.
  snapshot.hp.danger = entry.unit && entry.unit->is_in_danger();
  snapshot.hp.max_hp = entry.hp_snapshot;
  // Down means below one whole point, so 0.5 counts as down. The flag is only ever raised here,
  // and a later higher value leaves it set.
  if (value < 1.0) snapshot.down = true;
}

namespace {

// Whole values as the record keeps them: fractions dropped, out-of-range values saturated.
std::int32_t whole(double value) {
  // NaN is the one value unequal to itself. It and the two limits are handled before the cast,
  // because converting a double that does not fit is undefined.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return static_cast<std::int32_t>(0x80000000u);
  return static_cast<std::int32_t>(value);
}

}  // namespace

void change_value(act::subject_t& snapshot, const target_entry_t& entry, std::int32_t resource, double value,
                  double delta, double before, bool show) {
  if (resource == 23) {
    change_hp_value(snapshot, entry, value);
    if (show) snapshot.pending = true;
    return;
  }
  if (resource < 24 || resource > 26 || !is_player(entry.unit.get())) return;
  act::gauge_change_t::group_t& group = snapshot.gauges.groups[resource - 24];
  // Only the first change stores its starting value, so several changes merge into one: 50 to 40
  // to 25, with deltas -10 and -15, leaves first 50, value 25 and sum -25.
  if (group.first == act::gauge_change_t::kUnset) group.first = whole(before);
  group.value = whole(value);
  switch (resource) {
    case 24:
      group.maximum = unit::get_player_max_mp();
      break;
    case 25:
      group.maximum = unit::get_player_max_tp();
      break;
    default:
      group.maximum = player_present(entry) ? whole(unit::get_player_max_dp()) : 0;
      break;
  }
  // Added as unsigned because signed overflow would be undefined.
  group.sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(group.sum) + static_cast<std::uint32_t>(whole(delta)));
}

}  // namespace velkor::battle::logic
