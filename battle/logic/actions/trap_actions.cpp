/*
 * Lays traps in four ways: in rings around the user, as shares of the room cells, on the act's
 * focus cells, and from a weighted list over part of the free room cells. The usual path is to
 * gather cells, settle how many to use, place the traps and then append the closing suborders if
 * there is an act. Random choices draw from a copy of a stored generator, so the order of
 * filtering, shuffling and picking is part of the result. A separate evaluation rates such a use
 * by the traps already on the floor.
 */
#include "battle/logic/actions/trap_actions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "battle_records/bt_config.h"
#include "battle_records/bt_param.h"
#include "battle/core/system.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kTrapRings = 4;
constexpr std::int32_t kFirstTrapConfig = 204;
constexpr std::int32_t kTrapParamBit = 0x00800000;

// Null for a missing entry, an empty unit or a unit of another type, so callers need just one
// test.
unit::npc_unit_t* npc_user(const target_entry_t* entry) {
  return entry != nullptr ? dynamic_cast<unit::npc_unit_t*>(entry->unit.get()) : nullptr;
}

const stratum::floor_structure_t* trap_floor(const system_t& system) {
  return system.stratum ? system.stratum->structure.get() : nullptr;
}

bool object_lies_at(system_t& system, grid_point_t cell) {
  const stratum::grid_no number = to_grid_no(cell);
  // The outside test must come first, so that objects_at is asked only about cells of the grid.
  return number != stratum::outside_grid && !system.lowers.objects_at(number).empty();
}

bool in_rect(const grid_rect_t& area, grid_point_t cell) {
  // The upper bounds are excluded: the area 2,2 to 3,3 holds the single cell (2,2), and grown by 1
  // it becomes 1,1 to 4,4, which is nine cells.
  return cell.x >= area.x0 && cell.x < area.x1 && cell.z >= area.z0 && cell.z < area.z1;
}

grid_rect_t grown_area(const grid_rect_t& area, std::int32_t by) {
  return {area.x0 - by, area.z0 - by, area.x1 + by, area.z1 + by};
}

void place_one_trap(system_t& system, const info::unitinf_t& record, grid_point_t cell, bool reveal) {
  system_t::command_handle_t appearance;
  system.add_lower(record, cell, 0, reveal ? 1 : 0, &appearance);
}

// Battle configuration 204 + 2k names a trap, 205 + 2k its weight, until an id of 0; ids without
// a record stay out.
std::vector<data::weighted_entry_t<const info::unitinf_t*>> configured_trap_list() {
  std::vector<data::weighted_entry_t<const info::unitinf_t*>> traps;
  for (std::int32_t id_entry = kFirstTrapConfig;; id_entry += 2) {
    // The default of 0 also ends the loop at the first entry that is not configured.
    const std::int32_t id = get_config_int(id_entry, 0);
    if (id == 0) break;
    if (const info::unitinf_t* record = info::find_unitinf(id))
      traps.push_back({get_config_real(id_entry + 1, 0.0), record});
  }
  return traps;
}

std::int8_t trap_ring_count(const info::skillinf_t& record, std::int32_t ring) {
  // Rings 0 to 3 use bytes 36 to 39. The byte is read as signed, so values above 127 turn
  // negative, and the caller treats them as no traps.
  return static_cast<std::int8_t>(byte_at(&record, 36 + static_cast<std::size_t>(ring)));
}

log_text_t trap_user_line(std::int32_t text_id, const unit::unit_t& user) {
  bt_message_t message = get_bt_message(text_id, 0);
  unit::fill_unit_name(message, user);
  return message_line(message);
}

void append_trap_line(act::action_t& act, std::int32_t text_id, const unit::unit_t* user) {
  if (text_id == 0 || user == nullptr) return;
  append_show_log_move<5>(act, trap_user_line(text_id, *user));
}

// The stored generator moves one step; the draws come from the copy.
trap_generator_t advance_trap_copy(trap_generator_t& stored) {
  // Copied before the step, so the copy's first draw is the value the stored generator skips.
  // However many draws a use makes, the stored one moves by just one.
  trap_generator_t copy = stored;
  stored.discard(1);
  return copy;
}

trap_generator_t& battle_trap_generator(system_t& system) {
  // A generator set on the system takes precedence over its built-in one.
  return system.trap_rng != nullptr ? *system.trap_rng : system.rng_trap;
}

}  // namespace

room_floor_cells_t collect_room_floor_cells(system_t& system, trap_generator_t& generator, bool filter) {
  room_floor_cells_t result;
  const stratum::floor_structure_t* floor = trap_floor(system);
  if (floor == nullptr) return result;
  const std::shared_ptr<unit::player_unit_t> player = system.get_player();
  for (const grid_rect_t& room : floor->rooms) {
    // The bounds are held to the floor, since a room rectangle may reach past its edges.
    for (std::int32_t z = std::max(room.z0, 0); z < room.z1 && z < static_cast<std::int32_t>(floor->height);
         ++z) {
      for (std::int32_t x = std::max(room.x0, 0); x < room.x1 && x < static_cast<std::int32_t>(floor->width);
           ++x) {
        const grid_point_t cell{x, z};
        if (!floor->is_walkable(cell)) continue;
        // Counted before the filter, so shares are based on the walkable room cells and not on how
        // many are free.
        ++result.total;
        if (filter && ((player && in_rect(player->area, cell)) || object_lies_at(system, cell))) continue;
        result.candidates.push_back(cell);
      }
    }
  }
  // After the shuffle, taking cells from either end is a random choice. The walk order above is
  // fixed, so the same generator state gives the same cells.
  shuffle_forward(result.candidates.begin(), result.candidates.end(), generator);
  return result;
}

std::int32_t trap_share_count(std::int32_t total, float share, std::uint32_t cell_count) {
  // Halves go to the even number: 10 cells at 0.25 make 2.5 and give 2, while 14 make 3.5 and give
  // 4.
  const float count = round_half_even(static_cast<float>(total) * share);
  // Written as a negation so that NaN gives 0 too.
  if (!(count > 0.0f)) return 0;
  // The cap comes before the cast, because converting a float outside the int range is undefined.
  if (count >= static_cast<float>(cell_count))
    return static_cast<std::int32_t>(std::min<std::uint32_t>(cell_count, INT32_MAX));
  return static_cast<std::int32_t>(count);
}

void place_room_traps(system_t& system, const info::unitinf_t& record, std::vector<grid_point_t>& candidates,
                      std::int32_t count, bool reveal) {
  for (std::int32_t placed = 0; placed < count && !candidates.empty(); ++placed) {
    place_one_trap(system, record, candidates.back(), reveal);
    // Used cells leave the caller's vector, so a second call with the same vector cannot use a
    // cell twice.
    candidates.pop_back();
  }
}

void place_area_traps(system_t& system, const info::unitinf_t& record, std::span<const grid_point_t> cells,
                      const grid_rect_t& room) {
  // Traps inside the room are revealed and the others stay concealed; an empty rectangle reveals
  // none.
  for (const grid_point_t cell : cells) place_one_trap(system, record, cell, in_rect(room, cell));
}

bool add_trap_t::before_compute(const targets_t&) {
  unit::npc_unit_t* npc = npc_user(user);
  if (npc == nullptr || world == nullptr || record == nullptr) return true;
  // This is a plain copy, so the draws below do not move the AI's own generator.
  trap_generator_t generator = npc->get_ai()->skill_rng;

  const grid_rect_t& area = npc->area;
  const stratum::floor_structure_t* floor = trap_floor(*world);
  std::array<std::vector<grid_point_t>, kTrapRings> rings;
  const grid_rect_t outer = grown_area(area, kTrapRings);
  for (std::int32_t z = outer.z0; z < outer.z1; ++z) {
    for (std::int32_t x = outer.x0; x < outer.x1; ++x) {
      const grid_point_t cell{x, z};
      if (in_rect(area, cell)) continue;
      for (std::int32_t ring = 0; ring < kTrapRings; ++ring) {
        // Rings are tried from the inside out, and one without a count is passed over. Its cells
        // then fall to the next wider ring in use: with counts 0 and 3, the cells next to the user
        // belong to ring 1.
        if (trap_ring_count(*record, ring) <= 0 || !in_rect(grown_area(area, ring + 1), cell)) continue;
        if (floor != nullptr && floor->is_walkable(cell) && !object_lies_at(*world, cell))
          rings[static_cast<std::size_t>(ring)].push_back(cell);
        // The search stops at the first matching ring even if the cell is unusable, so no cell
        // lands in two rings.
        break;
      }
    }
  }
  for (std::int32_t ring = 0; ring < kTrapRings; ++ring) {
    std::vector<grid_point_t>& cells = rings[static_cast<std::size_t>(ring)];
    const float keep = float_at(record, 52 + 4 * static_cast<std::size_t>(ring));
    // Each cell stays with probability `keep`; from 1.0 up all stay and nothing is drawn.
    if (keep < 1.0f)
      std::erase_if(cells, [&](const grid_point_t&) { return !generator.test_probability(keep); });
    const auto count = static_cast<std::size_t>(std::max<std::int8_t>(trap_ring_count(*record, ring), 0));
    // The shuffle runs only when there are too many cells. Doing it every time would use extra
    // draws and change the later trap picks.
    if (cells.size() > count) {
      shuffle_forward(cells.begin(), cells.end(), generator);
      cells.resize(count);
    }
  }

  const auto traps = configured_trap_list();
  // With no trap configured the use still succeeds, but leaves neither the discard suborder nor a
  // line.
  if (traps.empty()) return true;
  // Each cell draws its own trap, inner rings first; a cell whose pick returns null stays empty.
  for (const std::vector<grid_point_t>& cells : rings)
    for (const grid_point_t cell : cells)
      if (const info::unitinf_t* const* trap = data::pick_weighted_sum(generator, std::span(traps)))
        place_one_trap(*world, **trap, cell, false);
  if (act == nullptr) return true;
  append_discard_object<4>(*act, std::make_shared<int>(0));
  // The text id is the upper half of the word at byte 32: 0x00050001 gives 5. The lower half is
  // the mode that evaluate_add_trap reads.
  append_trap_line(*act, static_cast<std::int16_t>(int_at(record, 32) >> 16), npc);
  return true;
}

void add_trap_b_t::finish(std::int32_t text_id) {
  if (act == nullptr) return;
  append_discard_object<4>(*act, std::make_shared<int>(0));
  // A missing user passes null, which leaves out the line but keeps the discard suborder.
  append_trap_line(*act, text_id, user != nullptr ? user->unit.get() : nullptr);
}

bool add_trap_fr_t::before_compute(const targets_t&) {
  if (npc_user(user) == nullptr || world == nullptr || record == nullptr) return true;
  const info::unitinf_t* trap = info::find_unitinf(record->params[0]);
  if (trap == nullptr) return true;
  trap_generator_t generator = advance_trap_copy(battle_trap_generator(*world));
  // For a trap record of kind 12 the filter is off, so the player's cells and cells with objects
  // are candidates too.
  room_floor_cells_t cells = collect_room_floor_cells(*world, generator, trap->kind != 12);
  const stratum::floor_structure_t* floor = trap_floor(*world);
  const std::uint32_t cell_count = floor != nullptr ? floor->cell_count : 0;
  const bool easy = world->difficulty != nullptr && (world->difficulty->flags & 0x01) != 0;
  // Bit 0 of the difficulty flags turns the concealed share to 0; the revealed share is not
  // affected.
  const std::int32_t concealed = trap_share_count(cells.total, easy ? 0.0f : record->factors[1], cell_count);
  const std::int32_t revealed = trap_share_count(cells.total, record->factors[0], cell_count);
  // Both calls empty the same vector, concealed first. With 8 candidates and counts of 6 and 4,
  // only 2 revealed traps are placed.
  place_room_traps(*world, *trap, cells.candidates, concealed, false);
  place_room_traps(*world, *trap, cells.candidates, revealed, true);
  finish(record->params[1]);
  return true;
}

bool add_trap_eff_t::before_compute(const targets_t&) {
  if (world == nullptr || record == nullptr) return true;
  const info::unitinf_t* trap = info::find_unitinf(record->params[0]);
  if (trap == nullptr) return true;
  // Stays empty when the user stands in no room, and then every trap is laid concealed.
  grid_rect_t room{0, 0, 0, 0};
  const stratum::floor_structure_t* floor = trap_floor(*world);
  if (floor != nullptr && user != nullptr && user->unit) {
    const std::int32_t index = floor->room_index_at({user->unit->area.x0, user->unit->area.z0});
    if (index >= 0 && static_cast<std::size_t>(index) < floor->rooms.size())
      room = floor->rooms[static_cast<std::size_t>(index)];
  }
  // The cells come from the act, so without one nothing is laid.
  if (act != nullptr) place_area_traps(*world, *trap, act->focus_cells, room);
  finish(record->params[1]);
  return true;
}

bool add_trap_ex_t::before_compute(const targets_t&) {
  unit::npc_unit_t* npc = npc_user(user);
  if (npc == nullptr || world == nullptr || record == nullptr) return false;
  const packed_node_t& entry = find_bt_param(record->id & ~kTrapParamBit);
  logic::ai_t& ai = *npc->get_ai();
  // The old count chooses the deliverable units and the counter then rises, even if a later test
  // ends the use without a trap.
  const unsigned index = ai.traps_laid++;
  const weighted_units_t traps = param_deliverable_units(entry, index);
  if (traps.entries.empty()) return false;
  trap_generator_t generator = advance_trap_copy(battle_trap_generator(*world));
  const double ratio = param_number(entry, "area-ratio", 0.25);
  room_floor_cells_t cells = collect_room_floor_cells(*world, generator, true);
  const double wanted = std::trunc(round_half_even(static_cast<double>(cells.candidates.size()) * ratio));
  // Unlike the other variants, this one reports failure when nothing can be laid: 2 free cells at
  // 0.25 make 0.5, which rounds to 0.
  if (!(wanted > 0.0)) return false;
  // A ratio of 1 or more skips the cut and uses all the candidates.
  if (wanted < static_cast<double>(cells.candidates.size()))
    cells.candidates.resize(static_cast<std::size_t>(wanted));
  // Walked from the back; the direction decides which cell gets which draw, so it must not change.
  for (auto cell = cells.candidates.rbegin(); cell != cells.candidates.rend(); ++cell)
    if (const info::unitinf_t* const* trap =
            data::pick_weighted(generator, std::span(traps.entries), traps.total))
      place_one_trap(*world, **trap, *cell, false);
  if (act != nullptr) append_discard_object<4>(*act, std::make_shared<int>(0));
  return true;
}

std::int32_t evaluate_add_trap(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record,
                               std::int32_t) {
  const bool mode = static_cast<std::int16_t>(int_at(&record, 32)) != 0;
  system_t* system = user.owner != nullptr ? user.owner : current_system();
  bool any = false;
  bool all_concealed = true;
  if (system != nullptr) {
    for (const cell_index_t::entry_t& entry : system->lowers.entries) {
      const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
      // Only traps with this bit in info byte 71 count; other floor objects have no influence.
      if (trap == nullptr || (unit::info_byte(trap->info, 71) & 0x04) == 0) continue;
      any = true;
      if (!trap->ext) all_concealed = false;
    }
  }
  // `any` is needed because all_concealed starts true. A floor without counted traps, or a missing
  // system, goes to the last line and gives 0 with the mode set and 2 without it.
  if (any && all_concealed) return mode ? 2 : 0;
  return mode ? 0 : 2;
}

}  // namespace velkor::battle::logic
