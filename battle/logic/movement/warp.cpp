/*
 * Warps units to other cells. When a party member is among the targets, the preparation step adds
 * the player and the living followers and sorts them to the front, player first. Each target is
 * then applied in turn: a party member first tries a cell beside the nearest earlier subject that
 * moved, which is why that order matters. Otherwise the cell is drawn from exit or trap points,
 * narrowed by distance and by where the unit can stand, with a search around the unit as the last
 * resort. Both routes end in `warp_move`, which writes the area, snapshots, hug and awareness.
 */
#include "battle/logic/movement/warp.h"

#include <algorithm>
#include <map>
#include <optional>

#include "battle_records/bt_text.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/logic/movement/moved_units.h"
#include "battle/logic/summons/npc_hiding.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/stratum/grid_distance.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"

namespace velkor::battle::logic {

namespace {

bool warp_player_side(const unit::unit_t& unit) { return side_byte_a(unit) != 0; }
bool warp_is_player(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }

// A one-cell area is measured from its corner; for a larger one the cell becomes a one-cell
// rectangle, so that two areas are compared.
std::int32_t distance_to(grid_point_t cell, const grid_rect_t& area) {
  if (area.x1 - area.x0 <= 1 && area.z1 - area.z0 <= 1) return point_distance(cell, {area.x0, area.z0});
  return area_distance({cell.x, cell.z, cell.x + 1, cell.z + 1}, area);
}

// The live units that follow the player, in the companion order. Nothing runs during the walk,
// so gone entries are passed over and left for the walks that erase them.
std::vector<std::shared_ptr<unit::unit_t>> followers(system_t& world) {
  std::vector<std::shared_ptr<unit::unit_t>> units;
  for (const auto& [key, weak] : world.valet_order)
    if (auto unit = weak.lock(); unit && unit->get_raw_hp() >= 1.0) units.push_back(unit);
  return units;
}

}  // namespace

// Prefers far cells without ever emptying the list: those beyond 6 if there are any, else those
// beyond 3, else all. Distances 2, 4 and 5 have none beyond 6, so 4 and 5 remain. A single
// candidate is kept however near it is.
void filter_by_distance(std::vector<grid_point_t>& candidates, const grid_rect_t& area) {
  if (candidates.size() < 2) return;
  for (std::int32_t beyond : {6, 3}) {
    auto far = [&](const grid_point_t& cell) { return distance_to(cell, area) > beyond; };
    if (std::any_of(candidates.begin(), candidates.end(), far)) {
      keep_partition(candidates, far);
      return;
    }
  }
}

// The list must not be empty, as its size is the divisor. A single candidate draws nothing, so the
// random stream does not advance. Otherwise the lowest bit is dropped first: a word of 9 with
// three cells gives 4 % 3 = 1.
grid_point_t choose_warp_cell(const std::vector<grid_point_t>& candidates) {
  if (candidates.size() == 1) return candidates.front();
  const std::uint32_t w = draw_word(rule_stream_t::warp);
  return candidates[(w >> 1) % candidates.size()];
}

bool warp_t::before_compute(const targets_t& targets) {
  const bool party = std::any_of(targets.begin(), targets.end(),
                                 [](const target_entry_t* entry) { return warp_player_side(*entry->unit); });
  targets_t* list = use_targets;
  if (party && world != nullptr && list != nullptr) {
    std::map<const unit::unit_t*, std::int32_t> number;
    std::vector<std::shared_ptr<unit::unit_t>> members;
    if (auto player = world->get_player(); player && player->get_raw_hp() >= 1.0) members.push_back(player);
    for (auto& follower : followers(*world)) members.push_back(follower);
    std::int32_t next = 1;
    for (const auto& member : members) {
      // Ranks count from 1 in member order, the player first when alive. Members already on the
      // list get a rank too, so the sort below moves them into place.
      number.emplace(member.get(), next++);
      const bool already = std::any_of(list->begin(), list->end(),
                                       [&](const target_entry_t* entry) { return entry->unit == member; });
      if (already) continue;
      // The action owns the added entries while the list holds bare pointers. Each entry is
      // allocated on its own, so the pointers stay valid when the vector grows.
      party_entries.push_back(std::make_unique<target_entry_t>(member));
      list->push_back(party_entries.back().get());
    }
    // Targets outside the party share the largest rank and go last; the stable sort keeps their
    // order among themselves.
    std::stable_sort(list->begin(), list->end(), [&](const target_entry_t* a, const target_entry_t* b) {
      auto rank = [&](const target_entry_t* entry) {
        auto found = number.find(entry->unit.get());
        return found != number.end() ? found->second : 0x7fffffff;
      };
      return rank(a) < rank(b);
    });
  }
  // The check uses the extended list, so the warp goes on as long as one entry, added ones
  // included, has a living unit.
  const targets_t& now = list != nullptr ? *list : targets;
  return std::any_of(now.begin(), now.end(),
                     [](const target_entry_t* entry) { return entry->unit && entry->unit->get_raw_hp() >= 1.0; });
}

std::vector<grid_point_t> warp_t::standable(unit::unit_t& unit, std::vector<grid_point_t> candidates) {
  const std::int32_t size = unit.area.x1 - unit.area.x0;
  const std::int32_t id = unit.info != nullptr ? unit.info->id : 0;
  const grid_point_t own{unit.area.x0, unit.area.z0};
  bool own_met = false;
  // The unit's own cell is refused but noted, so it can serve as the answer when nothing else is
  // found.
  auto stands = [&](const grid_point_t& cell) {
    if (cell == own) {
      own_met = true;
      return false;
    }
    return world->can_enter(cell, id, size, 1, false);
  };
  // Copied because the filter below may empty the candidates, and the ring search still needs them
  // as centres.
  std::vector<grid_point_t> original = candidates;
  keep_partition(candidates, stands);
  if (!candidates.empty()) return candidates;
  for (std::int32_t radius = 1; radius <= 3; ++radius) {
    std::vector<grid_point_t> found;
    for (const grid_point_t& centre : original) {
      for (std::int32_t dz = -radius; dz <= radius; ++dz) {
        for (std::int32_t dx = -radius; dx <= radius; ++dx) {
          // Only the border of the square is tested, 8 cells at radius 1 and 16 at radius 2; the
          // inner cells have already failed at a smaller radius.
          if (std::max(std::abs(dx), std::abs(dz)) != radius) continue;
          const grid_point_t cell{centre.x + dx, centre.z + dz};
          if (stands(cell)) found.push_back(cell);
        }
      }
    }
    if (found.empty()) continue;
    // Rings around neighbouring centres overlap. Without removing repeats, which have to be sorted
    // together first, a shared cell would be more likely to be drawn.
    std::sort(found.begin(), found.end(), z_then_x);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }
  if (own_met) return {own};
  return {};
}

bool warp_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (!target.unit || world == nullptr) return false;
  unit::unit_t& unit = *target.unit;
  if (unit.get_raw_hp() < 1.0 || target.kind5_trap != 0) return false;

  // Traps on the player's cell become known to it. This has to come before the move, while the
  // area still names the cell being left.
  if (warp_is_player(unit)) {
    const stratum::grid_no cell = to_grid_no({unit.area.x0, unit.area.z0});
    if (cell != stratum::outside_grid) {
      for (const auto& object : world->lowers.objects_at(cell)) {
        auto* trap = dynamic_cast<unit::ltrap_t*>(object.get());
        if (trap == nullptr || trap->ext) continue;
        auto* pc = dynamic_cast<logic::pc_t*>(&unit.get_controller());
        if (pc == nullptr) break;
        if (!pc->known_traps) pc->known_traps = std::make_unique<std::set<std::int32_t>>();
        pc->known_traps->insert(trap->serial);
      }
    }
  }

  if (warp_player_side(unit) && act != nullptr) {
    // Found by address; a subject that is not in the act's list leaves the index at the size, and
    // the loop below then does nothing.
    std::size_t index = act->subjects.size();
    for (std::size_t i = 0; i < act->subjects.size(); ++i)
      if (&act->subjects[i] == &subject) index = i;
    // Goes backwards from the entry just before the subject: index 2 looks at 1, then 0. Only the
    // first moved subject whose unit still exists is tried as leader, and if it has no free cell
    // nearby the general choice below takes over.
    for (std::size_t i = index; i-- > 0 && index < act->subjects.size();) {
      const act::subject_t& earlier = act->subjects[i];
      if (!earlier.moved) continue;
      auto found = world->units.find(earlier.serial);
      if (found == world->units.end() || !found->second) continue;
      const unit::unit_t& leader = *found->second;
      // The search is pointed opposite to the leader's facing, so 6 gives 2; a facing outside 0 to
      // 7 is passed on as 8.
      const std::int32_t dir = leader.dir >= 0 && leader.dir <= 7 ? (leader.dir + 4) % 8 : 8;
      placement_query_t query;
      query.move_mode = 1;
      query.size = unit.area.x1 - unit.area.x0;
      query.kind_id = unit.info != nullptr ? unit.info->id : 0;
      query.system = world;
      // Nearest to the player among the cells next to the leader; the player's own cell is
      // taken by the player.
      std::optional<grid_point_t> player_cell;
      if (auto player = world->get_player()) player_cell = grid_point_t{player->area.x0, player->area.z0};
      const free_cell_t cell = find_free_grid_near({leader.area.x0, leader.area.z0}, dir, query, 1, player_cell);
      if (cell.found) {
        warp_move(subject, target, {cell.x, cell.z});
        return true;
      }
      break;
    }
  }

  std::vector<grid_point_t> candidates;
  const std::int32_t mode = record->params[1];
  if (mode == 1) {
    const system_t::exit_trap_t exit = world->find_exit_trap_default();
    if (exit.trap) candidates.push_back(exit.trap->point);
  } else if (mode == 2) {
    for (const cell_index_t::entry_t& entry : world->lowers.entries) {
      auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
      if (trap != nullptr && trap->info != nullptr && trap->info->kind == 4) candidates.push_back(trap->point);
    }
  }
  filter_by_distance(candidates, unit.area);

  // The player's followers and hug partner are taken off the floor while a cell is chosen, so the
  // cells they stand on do not count as taken. This must come before the candidates are tested.
  remembered_areas_t remembered;
  if (warp_is_player(unit)) {
    for (const auto& follower : followers(*world))
      if (follower.get() != &unit) lift_off_floor(remembered, follower);
    if (unit.hug)
      if (auto partner = unit::get_hug_partner(*unit.hug); partner && partner.get() != &unit)
        lift_off_floor(remembered, partner);
  }
  candidates = standable(unit, std::move(candidates));

  // Starts as the unit's present cell, so a search that finds nothing leaves the unit where it is.
  grid_point_t destination{unit.area.x0, unit.area.z0};
  if (candidates.empty()) {
    const std::int32_t size = unit.area.x1 - unit.area.x0;
    const std::int32_t id = unit.info != nullptr ? unit.info->id : 0;
    auto search = [&](const grid_rect_t& rect, grid_point_t& out) {
      for (std::int32_t z = rect.z0; z < rect.z1; ++z)
        for (std::int32_t x = rect.x0; x < rect.x1; ++x)
          if (world->can_enter({x, z}, id, size, 1, false)) {
            out = {x, z};
            return true;
          }
      return false;
    };
    // Takes the first cell that can be entered, by z and then x, within three cells of the area: a
    // unit at 5..6 searches 2..9.
    const grid_rect_t wide{unit.area.x0 - 3, unit.area.z0 - 3, unit.area.x1 + 3, unit.area.z1 + 3};
    if (!search(wide, destination)) search(unit.area, destination);
  } else {
    destination = choose_warp_cell(candidates);
  }
  warp_move(subject, target, destination);
  // The lifted units go back to where they stood; a follower warps only when its own target entry
  // is applied.
  for (auto& [moved, area] : remembered) unit::set_area(*moved, area);

  if (act != nullptr) {
    const bool is_user = user != nullptr && user->unit.get() == &unit;
    std::int32_t message = 132;
    const std::int32_t switch_word = record->params[0];
    // The two special messages need the unit to be the user, the flag bit clear and a switch word
    // of 2 or 3. Any other user gets 131 or 132 by its side byte, and a unit that is not the user
    // gets 132.
    if (is_user && (record->flags_85 & 0x02) == 0 && (switch_word == 2 || switch_word == 3)) {
      message = switch_word == 2 ? 150 : 214;
    } else if (is_user) {
      message = side_byte_b(unit) != 0 ? 131 : 132;
    }
    bt_message_t text = get_bt_message(message, 0);
    unit::fill_unit_name(text, unit);
    // Building from `c_str()` cuts the text at its first zero character and copies it before the
    // temporary is gone.
    append_show_log_move(*act, std::make_shared<const std::string>(to_narrow_text(text).c_str()));
  }
  return true;
}

void warp_t::warp_move(act::subject_t& subject, target_entry_t& target, grid_point_t destination) {
  unit::unit_t& unit = *target.unit;
  // The hug ends whichever part the unit has in it: through the partner it holds, or else through
  // the unit that holds it.
  std::shared_ptr<unit::unit_t> hugged = unit.hug ? unit::get_hug_partner(*unit.hug) : nullptr;
  if (hugged && hugged.get() != &unit) {
    end_hug(act, hugged.get(), -1);
  } else if (auto holder = unit::lock_hug_unit(unit); holder && holder.get() != &unit) {
    end_hug(act, holder.get(), -1);
  }
  if (destination.x == unit.area.x0 && destination.z == unit.area.z0) {
    // The player left on its own cell has what lies under it looked at again.
    if (warp_is_player(unit) && world != nullptr) world->general.player_cell = stratum::outside_grid;
  } else {
    move_area_to(unit, destination);
  }
  subject.area = unit.area;
  // Set even when the unit stays on its own cell, so later party members still gather around it.
  subject.moved = true;
  mark_moved(unit.shared_unit());
  if (act != nullptr) {
    // The partner follows only when there is an act, since the callback writes into that record's
    // snapshots.
    act::action_t* record_of_act = act;
    hug_follow(unit, [record_of_act](unit::unit_t& moved, const grid_rect_t& old_area) {
      refresh_snapshot(*record_of_act, moved, old_area);
    });
    if (side_byte_b(unit) != 0) act->awareness_counters.push_back(std::make_shared<int>(0));
  }
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit); npc != nullptr && side_byte_b(unit) != 0) {
    // Without an action there is nothing to show a hide in; the later awareness refresh looks.
    if (act != nullptr)
      update_awareness_suborders(*npc, *act);
    else
      npc->register_awareness();
  }
  if (context != nullptr && context->floor_object_record != nullptr && record->params[0] == 1)
    subject.codes.push_back(13);
}

}  // namespace velkor::battle::logic
