/*
 * Holds the steps that executing actions share: booking defeats, breaking conditions on a hit,
 * choosing cells and facings, testing conditions and masks, taking items from the bag and rolling
 * drop counts. The defeat functions all end in register_defeat, which takes the unit out of the
 * world and reports it through the shared defeat context. The geometry functions work on half-open
 * cell rectangles, and a missing coordinate becomes NaN. The drop roll reads and advances a random
 * stream kept in the dungeon state, so calling it more or less often changes later rolls.
 */
#include "battle/logic/actions/execution_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle_records/flag_mask.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/floor/floor_timers.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "battle_records/weighted_choice.h"
#include "data/items/item_list.h"
#include "data/passives/condition_map.h"
#include "data/sections/dungeon_state.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kDefeatedAnyway = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kQuietSkill = 0x1000002b;
constexpr std::int32_t kNone = static_cast<std::int32_t>(0x80000000u);

// The tests run in order of rank: the special code wins with 6, then the flag, a user with
// information byte 69 bit 6 or the quiet skill give 5. The result 0 means no special reason, and
// hit_result_code may still replace it.
std::int32_t defeat_reason(const defeat_context_t& context, std::int32_t doa, const unit::unit_t* user,
                           bool flag) {
  if (doa == kDefeatedAnyway) return 6;
  const bool quiet_user = user != nullptr && user->info != nullptr &&
                          (reinterpret_cast<const std::uint8_t*>(user->info)[69] & 0x40) != 0;
  if (flag || quiet_user || context.skill_id == kQuietSkill) return 5;
  return 0;
}

// The smallest integer marks a missing coordinate; as NaN it spreads through later arithmetic
// instead of acting as a very distant cell.
float coordinate(std::int32_t value) {
  return value == kNone ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(value);
}

bool aligned(grid_point_t cell, grid_point_t p, bool diagonal) {
  if (!diagonal) return cell.x == p.x || cell.z == p.z;
  return std::abs(cell.x - p.x) == std::abs(cell.z - p.z);
}

// Manhattan distance to p first, then the single-precision Euclidean distance to q (a NaN never
// wins).
bool closer_cell(grid_point_t a, grid_point_t b, grid_point_t p, float_point_t q) {
  // Widened to 64 bits before subtracting, since a missing coordinate is the smallest 32-bit
  // integer and the difference could overflow.
  const std::int64_t da =
      std::abs(static_cast<std::int64_t>(a.x) - p.x) + std::abs(static_cast<std::int64_t>(a.z) - p.z);
  const std::int64_t db =
      std::abs(static_cast<std::int64_t>(b.x) - p.x) + std::abs(static_cast<std::int64_t>(b.z) - p.z);
  if (da != db) return da < db;
  const float ax = coordinate(a.x) - q.x;
  const float az = coordinate(a.z) - q.z;
  const float bx = coordinate(b.x) - q.x;
  const float bz = coordinate(b.z) - q.z;
  // Any comparison with NaN is false, so on a tie with a missing q the cell already chosen stays.
  return std::sqrt(ax * ax + az * az) < std::sqrt(bx * bx + bz * bz);
}

}  // namespace

// A code of 0 means the target stands and nothing is changed. A given shared pointer only turns
// reason 0 into 2; reasons 5 and 6 stay as they are.
bool hit_result_code(defeat_context_t& context, act::action_t& action, std::int32_t doa,
                     std::int32_t& dead_reason, unit::unit_t* user, unit::unit_t& target, bool flag,
                     const std::shared_ptr<unit::unit_t>& shared) {
  if (doa == 0) return false;
  dead_reason = defeat_reason(context, doa, user, flag);
  if (dead_reason == 0 && shared) dead_reason = 2;
  register_defeat(context, action, user, target, dead_reason, context.reward);
  return true;
}

// The taken-off result goes before the dead flag, and a record with neither is left alone. The
// unit must still be in the world under its serial, so one that register_defeat has already erased
// is not booked again. The target is also passed as the shared pointer, so an ordinary defeat gets
// reason 2.
bool classify_target_record(defeat_context_t& context, act::action_t& action, act::subject_t& record,
                            unit::unit_t* user, const std::shared_ptr<unit::unit_t>& target) {
  const std::int32_t doa =
      record.result_value == act::subject_t::kTakenOff ? record.result_value : (record.dead ? 1 : 0);
  if (doa == 0 || !target || context.world == nullptr || context.world->units.count(record.serial) == 0)
    return false;
  const bool booked = hit_result_code(context, action, doa, record.dead_reason, user, *target, false, target);
  record.gone_kind = record.dead_reason;
  return booked;
}

// Here the unit is looked up by the record's serial and the result value itself is the code. No
// shared pointer is involved, so an ordinary defeat keeps reason 0, where classify_target_record
// would give 2.
void hit_result_code_of_record(defeat_context_t& context, act::action_t& action, act::subject_t* record,
                               unit::unit_t* user, bool flag) {
  if (record == nullptr || context.world == nullptr) return;
  const auto found = context.world->units.find(record->serial);
  if (found == context.world->units.end() || !found->second) return;
  if (record->result_value == 0) return;
  const std::int32_t reason = defeat_reason(context, record->result_value, user, flag);
  record->dead_reason = reason;
  record->gone_kind = reason;
  // A copy, not a reference: register_defeat erases the map entry, which would otherwise take the
  // pointer away while the unit is in use.
  const std::shared_ptr<unit::unit_t> target = found->second;
  register_defeat(context, action, user, *target, reason, context.reward);
}

void register_defeat(defeat_context_t& context, act::action_t& action, unit::unit_t* user,
                     unit::unit_t& target, std::int32_t reason, std::int32_t value) {
  // Stored before the erase below, so the context shares ownership of the unit while the rest of
  // this function still uses it.
  context.defeated.push_back(target.shared_unit());
  if ((side_byte_b(target) & 0x02) != 0) context.bosses.insert(target.serial);
  if ((side_byte_a(target) & 0x02) != 0 && context.key_unit_fell != nullptr) *context.key_unit_fell = true;
  end_hug(&action, &target, 0);
  if (context.world != nullptr) context.world->units.erase(target.serial);
  unit::note_unit_map_change();
  // The set is kept per action, so a unit is presented once for each action; a repeated booking
  // stops here, after the lists and the map have been updated.
  if (!context.presented[&action].insert(target.serial).second) return;
  if (dynamic_cast<unit::player_unit_t*>(&target) != nullptr) {
    if (context.world != nullptr)
      record_player_defeat(*context.world, user, user != nullptr ? user->info : nullptr, reason);
    return;
  }
  if (const auto* companion = dynamic_cast<const unit::valet_unit_t*>(&target)) {
    // A companion falls with the blow, as the player does; the party earns nothing for its own.
    keep_companion_memory(*companion);
    if (target.has_passive(131) && context.world != nullptr) end_darkness_so(*context.world, action);
    return;
  }
  auto log = std::make_shared<act::log_t>(act::event_serial(), "");
  // Reasons 0 to 2 are passed on as 2, while a higher reason passes the caller's value instead.
  // The log joins the orders only after it has been filled.
  defeat_in_execution(*log, user, target, reason <= 2 ? 2 : value);
  context.orders.push_back(std::move(log));
}

bool break_conditions_on_hit(act::action_t& action, const info::skillinf_t& skill, target_entry_t& hit) {
  unit::unit_t& unit = *hit.unit;
  // A set, so an id named by several passive records is erased once.
  std::set<std::int32_t> sealed;
  unit.each_passive(
      160, [&](const info::passiveinf_t& record) { return collect_sealed_ids(record, skill, sealed); });
  std::vector<std::int32_t> before;
  bool removed = false;
  for (std::int32_t id : sealed) {
    data::condition_map_t* table = unit.get_conditions_mut();
    if (table == nullptr) break;
    data::condition_change_t change = data::erase_entries_of(*table, id);
    if (!change.changed) continue;
    // Only the first erasure supplies the old list, as later ones would already lack some ids.
    // With conditions 3, 5 and 9 and sealed ids 5 and 9, the log compares 3, 5, 9 with 3.
    if (!removed) before = std::move(change.ids_before);
    removed = true;
  }
  if (!removed) return false;
  // The caches must be dropped before the new ids are read and reported, as the table was changed
  // directly.
  unit.reset_caches();
  const std::vector<std::int32_t> after = unit.get_condition_ids();
  hit.changed = 1;
  if (rule_hooks().compose_change_log) rule_hooks().compose_change_log(action, unit, before, after, -4);
  return true;
}

// A held unit counts as standing where its holder stands, with the holder's size: holder cell (4,
// 5) and size 2 give the rectangle 4, 5 to 6, 7. If the holder is gone, one cell is assumed.
grid_rect_t effective_area(const unit::unit_t& unit) {
  if (std::shared_ptr<unit::hug_t> held = unit.hugged_by.lock()) {
    const std::shared_ptr<unit::unit_t> holder = held->holder.lock();
    const std::int32_t size = holder ? holder->size : 1;
    return {held->holder_cell.x, held->holder_cell.z, held->holder_cell.x + size, held->holder_cell.z + size};
  }
  return unit.area;
}

// Gives the direction from the holder to the unit, or -1 when there is none. The quarter turn
// makes angle 0 point toward smaller z: a unit straight along positive x has atan2 of 0 and so an
// angle of half pi. Equal centres give NaN rather than an arbitrary direction.
std::int32_t facing_toward(const unit::unit_t& holder, const unit::unit_t& unit) {
  if (&holder == &unit) return -1;
  const grid_rect_t a = effective_area(unit);
  const grid_rect_t b = effective_area(holder);
  if (!(a == b)) {
    const float_point_t ca = rect_center(a);
    const float_point_t cb = rect_center(b);
    const float dx = ca.x - cb.x;
    const float dz = ca.z - cb.z;
    const float angle = (dx != 0.0f || dz != 0.0f) ? std::atan2(dz, dx) + 1.5707964f
                                                   : std::numeric_limits<float>::quiet_NaN();
    const std::int32_t dir = angle_to_dir(angle);
    if (dir != -1) return dir;
  }
  // Without a usable angle, as when a hug puts both on the same area, the holder faces against the
  // unit: direction 6 gives 2. The unsigned comparison also rejects negative directions.
  if (static_cast<std::uint32_t>(unit.dir) < 8u) return (unit.dir + 4) % 8;
  return -1;
}

// Cells in line with p, by row and column or by diagonal, beat all others; within a group
// closer_cell decides, and a full tie keeps the first cell in row order. For the rectangle 0, 0 to
// 2, 2 and p at (5, 1) without diagonal, (0, 1) and (1, 1) are in line, and (1, 1) wins with
// distance 4 against 5. An empty rectangle has no cell to give, so its centre is returned.
float_point_t pick_cell_toward(const grid_rect_t& rect, grid_point_t p, float_point_t q, bool diagonal) {
  if (rect.x1 - rect.x0 == 1 && rect.z1 - rect.z0 == 1) return {coordinate(rect.x0), coordinate(rect.z0)};
  if (rect.x1 <= rect.x0 || rect.z1 <= rect.z0) return rect_center(rect);
  grid_point_t best{rect.x0, rect.z0};
  std::int32_t best_key = aligned(best, p, diagonal) ? 0 : 1;
  for (std::int32_t z = rect.z0; z < rect.z1; ++z) {
    for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
      const grid_point_t cell{x, z};
      const std::int32_t key = aligned(cell, p, diagonal) ? 0 : 1;
      if (key < best_key || (key == best_key && closer_cell(cell, best, p, q))) {
        best = cell;
        best_key = key;
      }
    }
  }
  return {coordinate(best.x), coordinate(best.z)};
}

std::deque<std::int32_t> inactive_user_cells(const info::skillinf_t& record, const unit::unit_t& user) {
  std::deque<std::int32_t> cells;
  if ((record.flags_84 & 0x20) == 0 || !user.inactive) return cells;
  const grid_size_t grid = current_grid_size();
  for (std::int32_t z = user.area.z0; z < user.area.z1; ++z) {
    for (std::int32_t x = user.area.x0; x < user.area.x1; ++x) {
      // Negative coordinates turn into huge unsigned values, so one comparison checks both edges.
      const bool inside =
          static_cast<std::uint32_t>(x) < grid.width && static_cast<std::uint32_t>(z) < grid.height;
      // Cells are numbered row by row: in a grid 10 wide, (3, 2) is 23. A cell outside still adds
      // -1, so the list has one entry per cell of the area.
      cells.push_back(inside ? static_cast<std::int32_t>(static_cast<std::uint32_t>(x) +
                                                         static_cast<std::uint32_t>(z) * grid.width)
                             : -1);
    }
  }
  return cells;
}

// Mode 0 asks has_passive first and gives nothing if it refuses, while mode 1 goes straight to the
// records; any other mode gives an empty list. A record counts when its value 2 equals the id, and
// its value 1 is collected.
std::vector<std::int32_t> collect_passive_values(const unit::unit_t& unit, std::int32_t mode,
                                                 std::int32_t kind, std::int32_t id) {
  std::vector<std::int32_t> values;
  if (mode != 0 && mode != 1) return values;
  if (mode == 0 && !unit.has_passive(kind)) return values;
  unit.each_passive(kind, [&](const info::passiveinf_t& record) {
    if (passive_value(record, 2) == id) values.push_back(passive_value(record, 1));
    return false;
  });
  return values;
}

// An empty list has nothing missing and gives false.
bool any_condition_missing(const std::vector<std::int32_t>& ids, const unit::unit_t& unit) {
  return std::any_of(ids.begin(), ids.end(), [&](std::int32_t id) { return !unit.has_condition(id); });
}

// The empty list is ruled out explicitly, because none_of alone would answer true for it.
bool no_condition_present(const std::vector<std::int32_t>& ids, const unit::unit_t& unit) {
  return !ids.empty() &&
         std::none_of(ids.begin(), ids.end(), [&](std::int32_t id) { return unit.has_condition(id); });
}

bool target_mask_accepts(const info::skillinf_t& record, const unit::unit_t& target) {
  const std::uint8_t flags[2] = {side_byte_a(target), side_byte_b(target)};
  return flag_mask_accepts(record.target_mask, flags);
}

// Takes one piece of the wanted item. The item must be an element of the bag's own record vector,
// since its index comes from its address; an equal item held elsewhere is refused, as is cursed
// equipment that is being worn.
bool item_taker_t::operator()(const data::item_t& item) {
  if (item.id != wanted) return false;
  std::vector<data::item_t>& records = data::bag().records();
  if (records.empty() || &item < records.data() || &item >= records.data() + records.size()) return false;
  const bool worn = (item.flags & data::item_t::kEquipment) != 0 &&
                    (item.flags & data::item_t::kCursed) != 0 && item.wearer != 0;
  if (worn) return false;
  // The id is noted before the erase, which may leave the item reference pointing at another
  // record or at none.
  taken.push_back(item.id);
  // One piece of a stack is used up; the record goes only with its last piece.
  const auto index = static_cast<std::int32_t>(&item - records.data());
  data::bag().erase(index, false);
  holder = false;
  return true;
}

// Answers how many of n pieces drop, 0 to 3 and never above n. The stored stream moves exactly one
// step per call with n above 0, while a copy makes the actual draws, so later rolls do not depend
// on how many were needed here. With n of 0 the stream is not touched.
std::uint32_t roll_drop_count(std::uint32_t n) {
  if (n == 0) return 0;
  std::uint32_t& word = data::rule_stream_word(data::dungeon_state_for_write(), rule_stream_t::drop);
  xorshift32_t copy(word);
  xorshift32_t stored(word);
  stored.discard(1);
  word = stored.state();
  const double p = get_config_real(226, 0.0);
  // A chance of 1 or more, or of 0 or less, is settled without a draw, so the weighted choice
  // below then starts with the copy's first output.
  const bool breaks = p >= 1.0 || (p > 0.0 && p > copy.canonical_real());
  if (!breaks) return 0;
  if (n <= 1) return 1;
  std::vector<data::weighted_entry_t<std::uint32_t>> entries;
  double total = 0.0;
  for (std::uint32_t count = 1; count <= 3; ++count) {
    // Settings 227 to 229 weigh the counts 1 to 3; a zero weight drops its count from the choice,
    // and if all are zero one piece is given.
    const double weight = get_config_real(226 + static_cast<std::int32_t>(count), 0.0);
    if (weight == 0.0) continue;
    entries.push_back({weight, count});
    total += weight;
  }
  if (entries.empty()) return 1;
  const std::uint32_t* picked = pick_weighted_entry<std::uint32_t>(copy, entries, total);
  // A picked count of 3 with n of 2 gives 2.
  return std::min(n, picked != nullptr ? *picked : 1u);
}

// The distance stays squared, so limits compared with it must be squared too: centres 3 and 4
// cells apart on the two axes give 25.
float centre_distance_sq(const grid_rect_t& rect, const unit::unit_t& unit) {
  const float_point_t c = rect_center(rect);
  const float_point_t u = rect_center(unit.area);
  const float dx = c.x - u.x;
  const float dz = c.z - u.z;
  return dx * dx + dz * dz;
}

}  // namespace velkor::battle::logic
