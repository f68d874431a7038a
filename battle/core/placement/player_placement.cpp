// The player unit of a battle: finding it, placing it and bringing its party onto the floor.
#include <algorithm>
#include <cfloat>
#include <limits>
#include <unordered_set>

#include "battle/core/rule_calls.h"
#include "battle/core/system.h"
#include "battle/unit/creation.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "platform/clock/elapsed_time.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

// Used twice in place_player_unit: as the wait before an old player's actor is erased, and, with
// 0.05 added, as the time given to the swap.
constexpr double kPlayerSwapSeconds = 1.0 / 6.0;
// The new player stands on the floor.
constexpr float kUnsetHeight = std::numeric_limits<float>::quiet_NaN();
// Paired by index with kConditionMarkers: the first condition gets the first marker, and so on.
// Both lists must keep the same order and length.
constexpr std::int32_t kShownConditions[3] = {0x24000011, 0x24000012, unit::kInactiveCondition};
constexpr std::int32_t kConditionMarkers[3] = {0x24800001, 0x24800002, 0x24800003};

// Part of the sight and marker rules of the turn logic; until it lands nothing changes.
void refresh_sight_markers(unit::unit_t&) {}

// The rules engine applies the transformation's condition effects; until it lands none of them
// changes the unit.
bool apply_transformation_conditions(unit::unit_t&, const std::vector<std::int32_t>&) { return false; }

// A command sequence: each command waits for the one before it.
struct command_sequence_t {
  std::shared_ptr<driver::node_t> tail;

  template <class Make>
  void append(Make make) {
    // A null tail makes every later append do nothing. A sequence that got no first command, or
    // whose command returned null, therefore ends quietly, and the callers need no test of their
    // own.
    if (tail) tail = make(*tail);
  }
};

struct purge_result_t {
  bool conditions_changed = false;
  bool form_changed = false;
  std::vector<std::int32_t> ids_before;
};

// Drops the conditions that do not last and re-applies the form when any went.
purge_result_t purge_unit_conditions(unit::unit_t& unit) {
  purge_result_t result;
  // Looks through the read-only access first and asks for the writable map only when there is
  // something to purge.
  const data::condition_map_t* held = unit.get_conditions();
  if (held == nullptr || held->empty()) return result;
  data::condition_map_t* conditions = unit.get_conditions_mut();
  if (conditions == nullptr) return result;
  data::condition_change_t change = data::purge_conditions(*conditions);
  if (!change.changed) return result;
  result.conditions_changed = true;
  // The ids held before the purge; they stay empty when nothing went, and refresh_unit hands them
  // on.
  result.ids_before = std::move(change.ids_before);
  // The two has_condition calls must follow the purge, so that the form is built from the
  // conditions that are left.
  result.form_changed = unit.set_info(unit.base_info, unit.has_condition(unit::kFormCondition) ? 1 : 0,
                                      unit.has_condition(unit::kInactiveCondition), 0);
  return result;
}

// An index beyond the stored values reads as 0, which refresh_unit takes as no request.
std::int32_t placement_script_int(std::size_t index) {
  const std::vector<std::int32_t>& ints = data::ivalues();
  return index < ints.size() ? ints[index] : 0;
}

}  // namespace

std::int32_t& last_appear_speaker() {
  static std::int32_t speaker = 0;
  return speaker;
}

double& last_appear_speech_time() {
  static double time = -DBL_MAX;
  return time;
}

// The cache is a weak reference: once the unit is gone, the map is searched for the first unit
// with type bit 1. The cached unit is not checked against the map, so whoever replaces the player
// must set player_cache, as place_player_unit does. A failed search is repeated on the next call.
std::shared_ptr<unit::player_unit_t> system_t::get_player() {
  if (const std::shared_ptr<unit::unit_t> cached = player_cache.lock())
    return std::dynamic_pointer_cast<unit::player_unit_t>(cached);
  std::shared_ptr<unit::player_unit_t> found;
  for (const auto& [serial, unit] : units) {
    if (!unit || (unit->type & 1) == 0) continue;
    found = std::dynamic_pointer_cast<unit::player_unit_t>(unit);
    break;
  }
  player_cache = found;
  return found;
}

std::int32_t system_t::get_player_serial() {
  const std::shared_ptr<unit::player_unit_t> player = get_player();
  return player ? player->serial : 0;
}

// Fills each missing coordinate on its own and leaves a given one alone. Without rooms the point
// comes back as it was, which set_player tests for.
grid_point_t system_t::player_point(grid_point_t point) const {
  if (point.x != kInvalidCoordinate && point.z != kInvalidCoordinate) return point;
  const stratum::floor_structure_t* floor = stratum ? stratum->structure.get() : nullptr;
  if (floor == nullptr || floor->room_count == 0) return point;
  // Draws from a copy, so asking does not move rng_locate; until that stream moves, the same room
  // is chosen again.
  Xorshift::xorshift_t<64> peek = rng_locate;
  const std::uint32_t index = peek.next() % floor->room_count;
  const grid_rect_t room = index < floor->rooms.size() ? floor->rooms[index] : grid_rect_t{0, 0, 0, 0};
  // Integer middle of an exclusive range: from 4 to 9 gives 4 + 2 = 6.
  if (point.x == kInvalidCoordinate) point.x = room.x0 + (room.x1 - room.x0) / 2;
  if (point.z == kInvalidCoordinate) point.z = room.z0 + (room.z1 - room.z0) / 2;
  return point;
}

// The player must stand before the companions are called, because each of them is given the
// player's area. An empty result with ok false means that no place was found or no player unit was
// made.
set_player_result_t system_t::set_player(std::int32_t player_id, grid_point_t point, std::int32_t dir, bool keep_hp) {
  point = player_point(point);
  // A floor without rooms has no room to draw from.
  if (point.x == kInvalidCoordinate || point.z == kInvalidCoordinate) {
    LogPrintf("battle\\btSystem(-1): error: set_player: the floor has no rooms.");
    return {};
  }
  if (dir == -1) dir = 4;

  // Mode 5 is neither an appearance nor a swap: place_player_unit then speaks no line and takes no
  // hold.
  const placed_unit_t placed = place_player_unit(player_id, point, dir, 5);
  auto player = std::dynamic_pointer_cast<unit::player_unit_t>(placed.unit);
  if (!player) return {};
  general.player_cell = to_grid_no({player->area.x0, player->area.z0});
  // The battle's first picture stands on the player, whether or not a script frames it later.
  if (view) {
    const world_point_t centre = rect_center_to_world(player->area);
    view->look_at(view->first_driver(), centre.x, centre.y, centre.z, 0.0f);
  }

  std::map<unit::valet_unit_t*, std::shared_ptr<driver::node_t>> valets;
  std::set<std::int32_t> handled;
  const auto call = [&](std::int32_t valet_id) {
    // The two loops below overlap; the set lets each companion be called once.
    if (!handled.insert(valet_id).second) return;
    std::int32_t stored = 0;
    const data::player_status_t& status = data::player_status().get();
    // Without a stored entry for the companion the value stays 0.
    if (auto entry = status.valets.find(valet_id); entry != status.valets.end() && entry->second)
      stored = entry->second->get().value;
    const placed_unit_t valet =
        add_valet_unit(valet_id, stored, false, {}, player->area, {}, std::nullopt, 0, false, keep_hp);
    if (auto* made = dynamic_cast<unit::valet_unit_t*>(valet.unit.get())) valets[made] = valet.handle;
  };
  // A copy, so the loops are not disturbed if a call changes the active companions.
  const std::set<std::int32_t> active = data::active_valets();
  std::vector<std::int32_t> listed;
  for (const auto& [valet_id, record] : data::valets())
    if (active.count(valet_id) != 0) listed.push_back(valet_id);
  // Companions with a record go first, in the order of the record table; the second loop adds
  // active ids that have none there.
  for (std::int32_t valet_id : listed) call(valet_id);
  for (std::int32_t valet_id : active) call(valet_id);

  if (refresh_player_pending) {
    // Cleared before the call, so the status is shown once for each request.
    refresh_player_pending = false;
    show_floor_start_status(player);
  }
  return {true, player, std::move(valets), placed.handle};
}

// Makes the new player, carries over what the old one leaves behind, and only then takes the old
// one out of the map. An unknown id or a failed creation returns early, with the old player still
// in place.
placed_unit_t system_t::place_player_unit(std::int32_t player_id, grid_point_t point, std::int32_t dir,
                                          std::int32_t mode) {
  const info::unitinf_t* record = info::find_unitinf(player_id);
  if (record == nullptr) return {};
  // Everything needed of the old player is read here, before player_cache and the map point to the
  // new one.
  const std::shared_ptr<unit::player_unit_t> previous = get_player();
  const double old_hp = previous ? previous->get_hp() : DBL_MAX;
  const std::int32_t previous_serial = previous ? previous->serial : 0;
  const std::shared_ptr<unit::hug_t> previous_hug = previous ? previous->hug : nullptr;

  const unit::object_args_t args = make_object_args(this, *next_serial, record, point, dir, seeds, 1, previous.get());
  const std::shared_ptr<unit::player_unit_t> player = make_player_unit(args);
  if (!player) return {};

  // A change of player can't heal: with 120 HP on the new unit and 80 on the old, 80 is stored. An
  // old value of 0 is raised to 1. Without an old player, DBL_MAX leaves the new unit's own HP.
  data::player_status().get_for_write().hp = std::max(1.0, std::min(player->get_hp(), old_hp));
  player_cache = player;
  units[player->serial] = player;
  unit::note_unit_map_change();
  const bool appearing = mode == 0 || mode == 2;
  const std::int32_t info_id = unit::info_int(player->info, 0);

  command_sequence_t sequence{queue_unit_appearance(*player)};
  std::shared_ptr<void> hold;
  std::shared_ptr<driver::node_t> hold_wait;
  if (view && (mode == 0 || mode == 1)) {
    // One token shared by the wait, the hiding and the swaps, and given up by the release at the
    // end. It exists only with a view and in modes 0 and 1, and its presence selects the swap
    // branch further down.
    hold = std::make_shared<int>(1);
    hold_wait = view->wait_watch(view->first_driver(), hold);
    sequence.append(
        [&](driver::has_push_t& at) { return view->hide(at, player->serial, hold, false, false, -1, 0.0); });
  }
  if (view) {
    sequence.append([&](driver::has_push_t& at) { return view->unit_callback(at, player->serial); });
    sequence.append([&](driver::has_push_t& at) { return view->info_callback(at, info_id); });
  }

  if (appearing && (unit::info_byte(player->info, 0x46) & 0x20) != 0) {
    const double now = GetElapsedTime();
    // The same speaker waits 5 seconds and another one 3: after a line at second 10, the same unit
    // speaks again after 15, a different one after 13. The time is noted even without a view.
    const double limit = last_appear_speaker() == info_id ? 5.0 : 3.0;
    if (now > last_appear_speech_time() + limit) {
      last_appear_speaker() = info_id;
      last_appear_speech_time() = now;
      if (view) sequence.append([&](driver::has_push_t& at) { return view->speak(at, info_id, 1, {}); });
    }
  }

  if (player->hug) {
    // Links that name the old serial must be turned to the new one before the partner is reported.
    // hug is tested again afterwards, since partner_serial is read through it.
    player->resolve_links({{previous_serial, player->serial}}, {});
    if (view && player->hug)
      sequence.append([&](driver::has_push_t& at) { return view->hug_partner_callback(at, player->hug->partner_serial, 0); });
  }
  if (previous_hug && view)
    sequence.append([&](driver::has_push_t& at) { return view->hug_partner_callback(at, previous_hug->partner_serial, 1); });

  std::vector<std::int32_t> before = player->get_condition_ids();
  // These searches, and the lower_bound below, rely on get_condition_ids returning sorted ids.
  if (std::any_of(std::begin(kShownConditions), std::end(kShownConditions),
                  [&](std::int32_t id) { return std::binary_search(before.begin(), before.end(), id); })) {
    std::vector<std::int32_t> after = before;
    // Each shown condition is taken out of before and gets its marker in after. Holding X and
    // 0x24000011 gives before = {X} and after = {X, 0x24000011, 0x24800001}. Erasing keeps before
    // sorted, so the next search still works.
    for (std::size_t i = 0; i < 3; ++i) {
      const auto found = std::lower_bound(before.begin(), before.end(), kShownConditions[i]);
      if (found == before.end() || *found != kShownConditions[i]) continue;
      after.push_back(kConditionMarkers[i]);
      before.erase(found);
    }
    std::sort(after.begin(), after.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());
    // The change is composed now, as it changes the unit; its orders play when the view gets there.
    std::function<void()> play;
    if (rule_calls().condition_step) play = rule_calls().condition_step(*this, *player, before, after);
    if (view) {
      std::vector<double> numbers(before.begin(), before.end());
      // Both lists travel in one vector: the ids in before, then -1 as the divider, then those in
      // after.
      numbers.push_back(-1.0);
      numbers.insert(numbers.end(), after.begin(), after.end());
      sequence.append([&](driver::has_push_t& at) {
        return view->callback(at, "compose_change_orders", player->serial, std::move(numbers),
                              std::move(play));
      });
    }
  }

  const float_point_t centre = rect_center(player->area);
  // The old players leave the map at once, but their actors stay until the timed wait is over, so
  // that the swap still has something to show.
  if (hold) {
    sequence.append([&](driver::has_push_t& at) {
      return view->place_at(at, player->serial, centre.x, centre.z, kUnsetHeight);
    });
    for (auto at = units.begin(); at != units.end();) {
      // This copy keeps the unit alive past the erase, as its serial is needed for the commands
      // that follow.
      const std::shared_ptr<unit::unit_t> old = at->second;
      if (!old || old == player || (old->type & 1) == 0) {
        ++at;
        continue;
      }
      unit::note_unit_map_change();
      at = units.erase(at);
      if (hold_wait) {
        if (const std::shared_ptr<driver::node_t> waited = view->wait_time(*hold_wait, kPlayerSwapSeconds))
          view->erase_actor(*waited, old->serial);
      }
      sequence.append([&](driver::has_push_t& where) {
        return view->swap(where, old->serial, false, centre, hold, kPlayerSwapSeconds + 0.05);
      });
    }
  } else if (sequence.tail) {
    // With a sequence but no hold, the removal is attached to the sequence's tail.
    remove_other_players(player, *sequence.tail);
  } else {
    // Without any sequence there is nothing to wait for, so old players are simply erased here,
    // along with empty entries.
    unit::note_unit_map_change();
    for (auto at = units.begin(); at != units.end();)
      at = (!at->second || (at->second != player && (at->second->type & 1) != 0)) ? units.erase(at) : std::next(at);
  }

  data::set_ivalue(0, player_id);

  if (view) {
    const double max_hp = player->get_max_hp();
    const double raw_hp = player->get_raw_hp();
    // Anything below 1 HP is shown as 0, and 130 of 100 as 100.
    const double shown_hp = raw_hp < 1.0 ? 0.0 : std::min(raw_hp, max_hp);
    const std::int32_t max_tp = unit::get_player_max_tp();
    // std::clamp needs a lower bound not above the upper one; the inner max ensures that when
    // max_tp is negative.
    const std::int32_t tp = std::clamp(data::player_status().get().tp, 0, std::max(max_tp, 0));
    sequence.append([&](driver::has_push_t& at) { return view->show_pc_hp(at, shown_hp, max_hp, true); });
    sequence.append([&](driver::has_push_t& at) { return view->show_tp(at, player->serial, tp, max_tp, false); });
    if (hold) {
      // Moves the token away, so no command that needs hold may be added after this one.
      sequence.append([&](driver::has_push_t& at) { return view->release(at, std::move(hold)); });
    }
    // A weak reference, so the queued callback does not keep the unit alive and does nothing once
    // it is gone.
    const std::weak_ptr<unit::player_unit_t> watched = player;
    sequence.append([&](driver::has_push_t& at) {
      return view->callback(at, "refresh_markers", player->serial, {}, [watched] {
        if (const std::shared_ptr<unit::player_unit_t> unit = watched.lock()) refresh_sight_markers(*unit);
      });
    });
  }
  return {player, sequence.tail};
}

// Refreshes the player first, then the companions, and last clears the stored passives of those
// not on the floor. valets supplies the appearance handles to continue from; a companion missing
// there uses the fallback handle.
void system_t::settle_party(const std::shared_ptr<driver::node_t>& handle,
                            const std::map<unit::valet_unit_t*, std::shared_ptr<driver::node_t>>& valets) {
  // Null without a view; refresh_unit then still changes the unit but sends no commands.
  const auto joined_second = [this]() -> std::shared_ptr<driver::node_t> {
    return view ? view->second_driver().join_all() : nullptr;
  };
  if (const std::shared_ptr<unit::player_unit_t> player = get_player())
    refresh_unit(*player, handle ? handle : joined_second(), true);

  std::unordered_set<std::int32_t> on_floor(8);
  on_floor.max_load_factor(1.0f);
  refresh_companions([&](unit::valet_unit_t& valet) {
    const auto given = valets.find(&valet);
    refresh_unit(valet, given != valets.end() && given->second ? given->second : joined_second(), false);
    on_floor.insert(unit::info_int(valet.info, 0));
  });

  // Reads first and collects the ids, so that the writable status is requested only if something
  // must be cleared and the map is not changed while it is walked.
  data::player_status_t& status = data::player_status().get();
  std::vector<std::int32_t> cleared;
  for (const auto& [valet_id, entry] : status.valets)
    if (entry && !entry->get().passives.empty() && on_floor.count(valet_id) == 0) cleared.push_back(valet_id);
  if (cleared.empty()) return;
  data::player_status_t& written = data::player_status().get_for_write();
  for (std::int32_t valet_id : cleared) written.valet(valet_id).get_for_write().passives.clear();
}

// Works in two halves: the unit's own data is changed in any case, and the view is told only when
// there is one and a handle to attach to.
void system_t::refresh_unit(unit::unit_t& unit, const std::shared_ptr<driver::node_t>& handle, bool transform) {
  const purge_result_t purged = purge_unit_conditions(unit);
  bool conditions_changed = purged.conditions_changed;
  // A positive value 22 is a one-time request. It is set to -1 before it is acted on, so a later
  // refresh finds it spent. Only the player is refreshed with transform set.
  if (transform && placement_script_int(22) > 0) {
    data::set_ivalue(22, -1);
    if (apply_transformation_conditions(unit, purged.ids_before)) conditions_changed = true;
  }
  if (!view || !handle) return;
  if (purged.form_changed) {
    const auto init = make_unit_actor_init(unit);
    view->modify_actor(*handle, unit.serial, init->race, init->scale, init->opacity, 0, init->kind);
  }
  if (conditions_changed) view->conditions(*handle, unit.serial, unit.get_condition_ids(), unit.get_passive32_ids());
}

// The callback is returned unchanged, so the same one can be used for the next unit. A core that
// is null or no system_t, or an empty callback, sends nothing.
system_t::actor_command_sink_t system_t::rebuild_actor_callback(core::core_t* core, unit::unit_t& unit,
                                                                const actor_command_sink_t& callback) {
  if (auto* system = dynamic_cast<system_t*>(core); system != nullptr && callback)
    callback(system->make_unit_appear_command(unit));
  return callback;
}

}  // namespace velkor::battle
