/*
 * Turns a skill, its user and a direction into the entries the skill hits, each with an aimed
 * rectangle, the cells it covers and the units on them. `use_keys_into` settles the range and area
 * from the skill and the user's passives; `resolution_t::run` then fills the range cells in
 * `stage_b` and lays areas over them in `stage_d`, which reads the cells and the aim the first
 * stage left. `run_resolutions_t` keeps results by direction while one run of unit places lasts,
 * and falls back to a full resolution when the run or the user's facing has changed. Scratch lists
 * are lent by the turn memory, and debug builds compare the shortcuts with a full resolution.
 */
#include "battle/logic/targets/skill_targets.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/targets/resolution_memo.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/unit/player.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/random_engine.h"

namespace velkor::battle::logic {
namespace {

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// Rectangle ends are exclusive, so one cell spans one step on each axis: cell (4, 7) gives {4, 7,
// 5, 8}.
grid_rect_t cell_rect(grid_point_t cell) { return {cell.x, cell.z, cell.x + 1, cell.z + 1}; }

// Appends without clearing, z in the outer loop, so a rectangle's own cells come in z-then-x
// order: {2, 5, 4, 7} adds (2, 5), (3, 5), (2, 6), (3, 6). A rectangle without width or height
// adds nothing.
void append_rect_cells(offset_list_t& cells, const grid_rect_t& rect) {
  for (std::int32_t z = rect.z0; z < rect.z1; ++z)
    for (std::int32_t x = rect.x0; x < rect.x1; ++x) cells.push_back({x, z});
}

offset_list_t rect_cells(const grid_rect_t& rect) {
  offset_list_t cells;
  append_rect_cells(cells, rect);
  return cells;
}

// Most lists come in order already (a range's offsets moved to the user's corner): those are left
// as sorting would leave them.
void sort_unsorted_cells(offset_list_t& cells) {
  // A list with fewer than two cells has no neighbouring pair to fail the test and is left alone.
  const auto unordered = std::adjacent_find(cells.begin(), cells.end(),
                                            [](grid_point_t a, grid_point_t b) { return !z_then_x(a, b); });
  if (unordered != cells.end()) sort_cells(cells);
}

bool is_one_of(std::int32_t id, std::initializer_list<std::int32_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The ranges whose cells the range table gives; the others are built from the floor.
bool is_table_range(std::int32_t id) {
  // The ids listed here are those `stage_b` handles in branches of its own, and `use_keys_into`
  // asks the table for no entry for them. Keep both places in step: an id listed here without a
  // branch there reaches `table_range` with a null entry and gives no cells.
  switch (static_cast<std::uint32_t>(id)) {
    case 0x220000f0:
    case 0x220000f5:
    case 0x220000f8:
    case 0x220000fa:
    case 0x220000fb:
    case 0x220000fc:
    case 0x220000fd:
      return false;
    default:
      return true;
  }
}

// The living units of the battle's key-unit list; gone entries are dropped.
unit_list_t key_units(system_t& world) {
  // The returned pointers own their units, so these stay alive while the caller works with them.
  // Being alive here means that the object still exists; hit points are not asked.
  unit_list_t units;
  // One walk does both jobs: the predicate collects what it can lock and reports the rest for
  // removal, so the world's list shrinks as a side effect of the query.
  std::erase_if(world.second_table_units, [&units](const std::weak_ptr<unit::unit_t>& entry) {
    std::shared_ptr<unit::unit_t> unit = entry.lock();
    if (!unit) return true;
    units.push_back(std::move(unit));
    return false;
  });
  return units;
}

// What a unit query over cells asks of the units alone: the relation code, and whether the user
// itself is left out.
struct unit_test_t {
  std::int32_t code;
  bool everyone_but_user;
};

// Widening turns a relation code other than 0 into 3, and code 0 stays as it is. With own code 2,
// `widen` alone gives {3, false}, while passive 132 gives {3, true}, which leaves the user out.
unit_test_t unit_test_of(const info::skillinf_t& head, bool widen, bool passive132) {
  const std::int32_t own = relation_code(head);
  const std::int32_t code = (widen || passive132) && own != 0 ? 3 : own;
  const bool everyone_but_user = passive132 && own == 2;
  return {everyone_but_user ? 3 : code, everyone_but_user};
}

// The area's ends are exclusive but `low` and `high` are both inside the bounds, hence the mix of
// `<=` and `<`. An area from x 3 to 4 holds column 3 alone, so it is not near bounds that start at
// x 4.
bool area_near(const grid_rect_t& area, grid_point_t low, grid_point_t high) {
  return area.x0 <= high.x && low.x < area.x1 && area.z0 <= high.z && low.z < area.z1;
}

// The cells of offsets moved to a user's corner, as rows of bits, for telling quickly whether an
// area covers one.
class offset_mask_t {
 public:
  // Row i stands for z `low_.z + i` and bit j for x `low_.x + j`. With corner (10, 10) and offsets
  // (0, 1), (1, 1), (-1, 2) the bounds are (9, 11) to (11, 12): row 0 gets bits 1 and 2, row 1
  // gets bit 0.
  offset_mask_t(const offset_list_t& offsets, const grid_rect_t& user_area)
      : corner_{user_area.x0, user_area.z0} {
    if (offsets.empty()) return;
    const std::optional<cell_bounds_t> moved = moved_cell_bounds(offsets, corner_);
    // A difference of 63 still fits, since it needs bits 0 to 63. The subtraction is done in 64
    // bits because two far-apart coordinates could overflow 32.
    if (!moved || static_cast<std::int64_t>(moved->high.x) - moved->low.x >= kWidest ||
        static_cast<std::int64_t>(moved->high.z) - moved->low.z >= kWidest) {
      // `empty_` is still true on this path, so a caller has to ask `unsure()` before it trusts
      // `empty()` or `covers_any()`.
      unsure_ = true;
      return;
    }
    low_ = moved->low;
    high_ = moved->high;
    // Just the rows between the bounds are cleared; the rest of the array stays unset, and
    // `covers_any` clamps to the bounds so that it does not read them.
    std::fill_n(rows_.begin(), high_.z - low_.z + 1, std::uint64_t{0});
    for (const grid_point_t offset : offsets) {
      // Plain addition cannot overflow here, because `moved_cell_bounds` gave a result and so both
      // ends move without wrapping.
      const grid_point_t cell{corner_.x + offset.x, corner_.z + offset.z};
      rows_[static_cast<std::size_t>(cell.z - low_.z)] |= std::uint64_t{1} << (cell.x - low_.x);
    }
    empty_ = false;
  }

  // Offsets too far apart for the rows, or moved past the coordinates' range: nothing is known.
  bool unsure() const { return unsure_; }
  bool empty() const { return empty_; }
  grid_point_t low() const { return low_; }
  grid_point_t high() const { return high_; }

  bool covers_any(const grid_rect_t& area) const {
    if (empty_ || !area_near(area, low_, high_)) return false;
    // The near test above has placed this one cell within the bounds, so the row index and the
    // shift are in range.
    if (area.x1 - area.x0 == 1 && area.z1 - area.z0 == 1)
      return ((rows_[static_cast<std::size_t>(area.z0 - low_.z)] >> (area.x0 - low_.x)) & 1) != 0;
    // The area is cut to the bounds and made relative to them, with both ends now inclusive.
    const std::int32_t x0 = std::max(area.x0, low_.x) - low_.x;
    const std::int32_t x1 = std::min(area.x1 - 1, high_.x) - low_.x;
    const std::int32_t z0 = std::max(area.z0, low_.z) - low_.z;
    const std::int32_t z1 = std::min(area.z1 - 1, high_.z) - low_.z;
    // Sets the bits from x0 to x1: with x0 = 1 and x1 = 2 the full word shifted right by 62 leaves
    // 0b11, and moving it left by 1 gives 0b110. Shifting down from a full word also works for all
    // 64 columns, where shifting 1 left by 64 would be undefined.
    const std::uint64_t columns = (~std::uint64_t{0} >> (63 - (x1 - x0))) << x0;
    for (std::int32_t z = z0; z <= z1; ++z)
      if ((rows_[static_cast<std::size_t>(z)] & columns) != 0) return true;
    return false;
  }

 private:
  // One row is one 64-bit word, and the same limit sizes the array of rows.
  static constexpr std::int64_t kWidest = 64;
  grid_point_t corner_;
  grid_point_t low_{0, 0};
  grid_point_t high_{0, 0};
  bool unsure_ = false;
  bool empty_ = true;
  std::array<std::uint64_t, kWidest> rows_;
};

// The run's places whose units pass the tests of the unit alone, among which lie all near the
// rectangle from `low` to `high`; the lists are kept by the test, so every query of the run
// filters them alike.
std::span<const unit_place_t> kept_places(unit_places_t& places, const unit::unit_t& user, grid_point_t low,
                                          grid_point_t high, const unit_test_t& test) {
  // All three tests only read; the relation, which most units fail, first.
  const auto keep = [&](const unit::unit_t& unit) {
    // A unit needs at least one whole hit point: one with 0.5 left is passed over.
    return !(test.everyone_but_user && &unit == &user) && relation_visible(user, unit, test.code) &&
           unit.get_raw_hp() >= 1.0;
  };
  // Codes 0 to 7 get two slots each, without and with the user left out: code 3 uses 6 and 7.
  // Since lists are kept under this slot, whatever else `keep` came to depend on would have to
  // enter the key too, or queries would share a list that is wrong for one of them.
  const std::size_t key = test.code >= 0 && test.code < 8
                              ? static_cast<std::size_t>(test.code) * 2 + (test.everyone_but_user ? 1 : 0)
                              : unit_places_t::kKeptKeys;
  return places.kept_places_around(low, high, &user, key, keep);
}

// One resolution of one use in one direction. It holds references to the skill, the user, the
// selector and the result, so these must outlive it, and `user.owner` must not be null because the
// world is taken from it on construction. The aim and the flags are not reset by `run`, so a new
// object is built for each resolution.
class resolution_t {
 public:
  // Resolves into `out`, which starts empty and keeps its cell room.
  resolution_t(skill_targets_t& out, const info::skillinf_t& head, bool sight, unit::unit_t& user,
               std::int32_t direction, bool forced, bool passive132, bool reach_only,
               const area_selector_t& selector)
      : head_(head),
        sight_(sight),
        user_(user),
        world_(*user.owner),
        direction_(direction),
        forced_(forced),
        passive132_(passive132),
        reach_only_(reach_only),
        selector_(selector),
        centre_(rect_center(user.area)),
        aim_(user.area),
        result_(out) {
    result_.clear();
  }

  // The units the plain query may take, found for the run beforehand (run_resolutions_t): they
  // stand in for the run's kept places.
  void take_reached(std::span<const unit_place_t> reached) {
    // The list itself is not copied, so its owner must leave it alone until `run` is done. A
    // separate flag marks it as given, since an empty list is a valid answer: nobody can be taken.
    reached_ = reached;
    has_reached_ = true;
  }

  // The order matters: `stage_b` leaves the cells, the aim and the flags that `stage_d` builds on.
  // A forced use that still has no entry at the end gets one on the aim, without units.
  void run(const use_keys_t& keys) {
    table_entry_ = keys.table_entry;
    range_id_ = keys.range.id;
    selection_ = keys.selection;
    // The plain area takes the units on the range cells themselves (the user-zone offsets only
    // go with the player's side).
    cells_unread_ = keys.targets_only && (keys.area_id == 0 || keys.area_id == kAreaDefault) && !passive132_ &&
                    (user_.type & 0x1) == 0;
    stage_b(keys.range);
    area_id_ = keys.area_id;
    area_selection_ = keys.area_selection;
    stage_d();
    if (result_.targets.empty() && forced_) aim_entry();
  }

 private:
  // Stage B: the range cells.
  void stage_b(const range_key_t& key) {
    offset_list_t& cells = result_.cells;
    const stratum::floor_structure_t* floor = world_.stratum ? world_.stratum->structure.get() : nullptr;
    const std::uint32_t id = static_cast<std::uint32_t>(key.id);
    // Both ids take the walkable cells of the whole floor, and the second then drops those under
    // the user's own area. Without a floor there are no cells.
    if (id == 0x220000f0 || id == 0x220000f5) {
      if (floor != nullptr)
        for (std::uint32_t z = 0; z < floor->height; ++z)
          for (std::uint32_t x = 0; x < floor->width; ++x)
            if (floor->is_walkable({static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)}))
              cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)});
      sort_cells(cells);
      if (id == 0x220000f5)
        std::erase_if(cells, [this](grid_point_t cell) { return rect_contains(user_.area, cell); });
    } else if (id == 0x220000fb) {
      // The dungeon state keeps no set of remembered cells yet: the range is empty.
    } else if (id == 0x220000f8 || id == 0x220000fa) {
      // A unit adds just its corner cell, however large its area is.
      if (id == 0x220000fa)
        if (const auto player = world_.get_player()) cells.push_back({player->area.x0, player->area.z0});
      for (const auto& unit : key_units(world_)) cells.push_back({unit->area.x0, unit->area.z0});
      sort_cells(cells);
    } else if (id == 0x220000fc) {
      for (const auto& [serial, unit] : world_.units)
        if (unit && unit->get_raw_hp() >= 1.0 && unit->has_passive(131))
          cells.push_back({unit->area.x0, unit->area.z0});
      sort_cells(cells);
    } else if (id == 0x220000fd) {
      object_centre();
    } else {
      table_range();
      return;
    }
    // Reached by the ranges built from the floor or the units, even when they found no cell. The
    // table's ranges return before it, as `table_range` sets the flag from the entry.
    result_.fixed_shape = true;
  }

  // The floor objects whose info id a passive entry names (second value) for the skill: the
  // skill's own records (first value 0) or the user's entries of `kind` (first value the skill).
  template <class Visit>
  void each_named_object_id(bool own_records, std::int32_t kind, Visit visit) {
    // The two sources exclude each other: with `own_records` the user's passives are not read,
    // even if none of the skill's records fits.
    if (own_records) {
      for (const info::passiveinf_t& entry : info::equal_range_passiveinf(head_.id))
        if (passive_value(entry, 1) == 0 && passive_value(entry, 3) == 1) visit(passive_value(entry, 2));
      return;
    }
    user_.each_passive(
        kind, [&](const info::passiveinf_t& entry) { return visit_object_id(entry, head_.id, visit); });
  }

  // Gathers the cells of the named objects and aims at the middle of their bounding sphere, which
  // becomes the range's single cell. A centre at x 4.5 is cut to cell 4.
  void object_centre() {
    std::vector<D3DXVECTOR3> points;
    each_named_object_id((head_.flags_78 & 0x08) != 0, 164, [&](std::int32_t info_id) {
      for (const cell_index_t::entry_t& entry : world_.lowers.entries)
        if (entry.object && entry.object->info != nullptr && entry.object->info->id == info_id)
          points.push_back(
              {static_cast<float>(entry.object->point.x), 0.0f, static_cast<float>(entry.object->point.z)});
    });
    // Without such an object the range stays empty and the aim remains the user's area.
    if (points.empty()) return;
    D3DXVECTOR3 centre{};
    float radius = 0.0f;
    D3DXComputeBoundingSphere(points.data(), static_cast<std::uint32_t>(points.size()), sizeof(D3DXVECTOR3),
                              &centre, &radius);
    const grid_point_t cell{truncated(centre.x), truncated(centre.z)};
    aim_ = cell_rect(cell);
    result_.cells = {cell};
  }

  static std::int32_t truncated(float value) {
    // Written as a negated comparison so that NaN, which fails every `<`, also takes this way out.
    // Converting a float beyond the 32-bit range to an integer would be undefined.
    if (!(std::fabs(value) < 2147483648.0f)) return kInvalidCoordinate;
    return static_cast<std::int32_t>(value);
  }

  void table_range() {
    entry_ = table_entry_;
    // No entry means no cells; the aim stays on the user's area, which a forced use then gets as
    // its entry.
    if (entry_ == nullptr) return;
    result_.fixed_shape = entry_->has_offsets() && !entry_->directional();
    // The AI resolves every candidate in every direction each turn: the offsets' room is kept.
    static thread_local offset_list_t offsets;
    // One list per thread serves all calls, so it must be emptied first, and nothing may hold on
    // to it after this call.
    offsets.clear();
    append_direction_offsets(offsets, *entry_, selection_, direction_);
    // Moving sorted offsets to a corner keeps their order, and the held partner's cell is inserted
    // into a list that has to be in z-then-x order.
    sort_unsorted_cells(offsets);
    place_range_into(result_.cells, entry_, offsets, &world_, &user_, user_.area, is_hugging(user_) ? 1 : 0, 1);
    offset_list_t& cells = result_.cells;
    const std::uint32_t flags = entry_->flags;
    // The first case that fits wins: unit pick, then path, then farthest cell. The wall test
    // further down is for entries none of these took.
    if ((flags & kRangeUnitPick) != 0) {
      unit_pick();
    } else if ((flags & kRangePath) != 0 && !cells.empty()) {
      result_.path = true;
      // Nearest first, so that cutting at the first blocked cell keeps the stretch before it. With
      // cells at distances 1, 2, 3 and 4 and a wall at the third, 1 and 2 remain and the range
      // shrinks to the cell at 2. If the nearest is blocked, no cell is left and the aim stays on
      // the user. Without a floor every cell counts as blocked.
      sort_by_distance(cells, centre_);
      const stratum::floor_structure_t* floor = world_.stratum ? world_.stratum->structure.get() : nullptr;
      const auto blocked = std::find_if(cells.begin(), cells.end(), [floor](grid_point_t cell) {
        return floor == nullptr || !floor->is_walkable(cell);
      });
      cells.erase(blocked, cells.end());
      if (!cells.empty()) {
        aim_ = cell_rect(cells.back());
        aim_fixed_ = true;
        cells = {cells.back()};
      }
    } else if ((flags & kRangeFarthest) != 0 && !cells.empty()) {
      // Only the aim is settled here; the range keeps its cells.
      aim_ = cell_rect(farthest(cells));
      aim_fixed_ = true;
    } else if (((user_.type & 0x100) != 0 || (user_.type & 0x2) != 0) &&
               skill_selection(&head_, user_) == 1 && !world_.next_living_in_queue()) {
      // Where no unit the skill could take stands near the cells, taking out the walls changes
      // no target; the AI tries every direction, and most hit nobody.
      if (!cells_unread_ || kept_unit_near(cells)) {
        // Either the caller wants the cells themselves or a unit may stand on one, so walls and
        // the cells behind them go before units are looked up.
        std::erase_if(cells, [this](grid_point_t cell) { return behind_wall(cell); });
      } else {
        // The walls are still in the list now. `units_in_cells_into` reads this flag to answer the
        // plain query on that same list at once.
        cells_hold_no_kept_unit_ = true;
      }
    }
  }

  // The list must not be empty. Equal distances keep the earlier cell, and a cell without a valid
  // distance gives way to the first that has one: distances NaN, 4, 9, 9 choose the third cell.
  grid_point_t farthest(const offset_list_t& cells) const {
    grid_point_t best = cells.front();
    float best_distance = cell_distance(centre_, best);
    for (grid_point_t cell : cells) {
      const float distance = cell_distance(centre_, cell);
      if (distance > best_distance || (std::isnan(best_distance) && !std::isnan(distance))) {
        best = cell;
        best_distance = distance;
      }
    }
    return best;
  }

  // Aims at the unit nearest to the user's centre among those on the cells, then narrows the aim
  // to one of that unit's cells. Without a unit it aims at the farthest cell.
  void unit_pick() {
    result_.unit_pick = true;
    const offset_list_t& cells = result_.cells;
    if (cells.empty()) return;
    if (forced_) aim_fixed_ = true;
    const bool every_side = (entry_->flags & kRangeEverySide) != 0;
    // With the every-side flag the search is widened, so the nearest unit may be one the skill's
    // own relation does not take; that is tested further down.
    const unit_list_t units = units_in_cells(cells, every_side);
    if (units.empty()) {
      aim_ = cell_rect(farthest(cells));
      return;
    }
    const unit::unit_t* nearest = nullptr;
    float nearest_distance = 0.0f;
    for (const auto& unit : units) {
      const float_point_t c = rect_center(unit->area);
      // Squared distances order units just as true ones do, so no root is taken. On a tie the unit
      // listed first stays.
      const float distance = (c.x - centre_.x) * (c.x - centre_.x) + (c.z - centre_.z) * (c.z - centre_.z);
      if (nearest == nullptr || distance < nearest_distance) {
        nearest = unit.get();
        nearest_distance = distance;
      }
    }
    aim_ = nearest->area;
    if (every_side && !passive132_) {
      offset_list_t sorted = cells;
      sort_cells(sorted);
      // Asks the nearest unit again with the skill's own relation. If it fails, `blocked_` makes
      // the later unit queries return nobody; a forced use still gets an entry aimed at this unit,
      // without units in it.
      if (!passes_with_cells(user_, *nearest, relation_code(head_), sight_, sorted)) {
        blocked_ = true;
        aim_fixed_ = true;
        return;
      }
    }
    std::optional<grid_point_t> aimed;
    // Such a user looks along its facing, from its corner outwards for 20 cells counting the
    // corner, for the first cell of the chosen unit. From (5, 5) with step (1, 0) and a unit on
    // {7, 4, 9, 6}, the third try, (7, 5), is the aim.
    if (unit::info_int(user_.info, 16) == 1) {
      const grid_point_t& step = dir_step(static_cast<std::uint32_t>(user_.dir));
      for (std::int32_t at = 0; at < 20 && !aimed; ++at) {
        const grid_point_t cell{user_.area.x0 + step.x * at, user_.area.z0 + step.z * at};
        if (rect_contains(nearest->area, cell)) aimed = cell;
      }
    }
    // Off the facing line, or for other users, the unit's cell closest to the user's centre is
    // taken.
    if (!aimed) {
      offset_list_t own = rect_cells(nearest->area);
      sort_by_distance(own, centre_);
      if (!own.empty()) aimed = own.front();
    }
    if (aimed) aim_ = cell_rect(*aimed);
    // The selector's id is read because `area_id_` is not set until `stage_b` has returned.
    if (selector_.area_id == kAreaAimedUnits) aim_fixed_ = true;
  }

  // A wall cell, or a cell on one of the eight lines from the user's corner with a wall between.
  bool behind_wall(grid_point_t cell) const {
    const stratum::floor_structure_t* floor = world_.stratum ? world_.stratum->structure.get() : nullptr;
    // Without a floor every cell reads as a wall, so the whole range is removed.
    const auto wall = [floor](grid_point_t at) {
      return floor == nullptr || floor->floor_cell_at(at).kind == ROGUE::CRogueMap::kWall;
    };
    if (wall(cell)) return true;
    // Widened to 64 bits before subtracting, since the difference of two 32-bit coordinates may
    // not fit in 32.
    const std::int64_t dx = static_cast<std::int64_t>(cell.x) - user_.area.x0;
    const std::int64_t dz = static_cast<std::int64_t>(cell.z) - user_.area.z0;
    // A cell off the eight lines is not traced and stays. From corner (5, 5), cell (8, 8) is on a
    // diagonal and is traced, while (8, 7), with distances 3 and 2, is not.
    if (dx != 0 && dz != 0 && std::llabs(dx) != std::llabs(dz)) return false;
    const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dz));
    const std::int32_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    const std::int32_t sz = dz > 0 ? 1 : dz < 0 ? -1 : 0;
    // Tests just the cells in between: for (5, 5) to (8, 8) these are (6, 6) and (7, 7). A
    // neighbouring cell has one step and so nothing to test.
    for (std::int64_t at = 1; at < steps; ++at)
      if (wall({static_cast<std::int32_t>(user_.area.x0 + sx * at),
                static_cast<std::int32_t>(user_.area.z0 + sz * at)}))
        return true;
    return false;
  }

  // Stage D: the areas.
  void stage_d() {
    offset_list_t& cells = result_.cells;
    if (area_id_ == kRangeWholeFloor || area_id_ == kRangeObjectCentre) {
      // Cells the user's standard attack could not reach in this direction go first, because the
      // units are then read from the cells that remain.
      if (reach_only_ && sight_) {
        offset_list_t reach = attack_reach_cells(user_, direction_);
        sort_cells(reach);
        std::erase_if(cells,
                      [&](grid_point_t cell) { return !in_range(user_, cell_rect(cell), sight_, reach); });
      }
      if (area_id_ == kRangeObjectCentre) keep_object_cells();
      // One entry covers all the cells and the units on them, and it is added even when nobody
      // stands there.
      add(aim_, cells, units_in_cells(cells, false));
    } else if (area_id_ == kAreaUnitNeighbourhoods) {
      const unit_list_t listed = key_units(world_);
      // Just the cells under a key unit remain, wherever in its area they lie, and these are the
      // centres of the blocks built next.
      std::erase_if(cells, [&listed](grid_point_t cell) {
        return std::none_of(listed.begin(), listed.end(),
                            [cell](const auto& unit) { return rect_contains(unit->area, cell); });
      });
      offset_list_t area;
      // Each cell grows into the 3 by 3 block around it: (4, 4) adds (3, 3) to (5, 5). The blocks
      // are not cut to the floor or to the range.
      for (grid_point_t cell : cells)
        for (std::int32_t dz = -1; dz <= 1; ++dz)
          for (std::int32_t dx = -1; dx <= 1; ++dx) area.push_back({cell.x + dx, cell.z + dz});
      sort_cells(area);
      unit_list_t units = units_in_cells(area, true);
      // This bit of the mask limits the entry to units whose low type byte is 0.
      if ((head_.target_mask & 0x02) != 0)
        std::erase_if(units, [](const auto& unit) { return (unit->type & 0xff) != 0; });
      add(aim_, area, units);
    } else if (area_id_ == kAreaRandomCell || area_id_ == kAreaRandomUnitCell) {
      random_cell();
    } else {
      other_areas();
    }
  }

  void keep_object_cells() {
    // The ids are gathered once, before the cells are walked. If there are none, no object can
    // match and every cell is removed.
    std::vector<std::int32_t> ids;
    each_named_object_id((head_.flags_78 & 0x04) != 0, 163,
                         [&ids](std::int32_t info_id) { ids.push_back(info_id); });
    std::erase_if(result_.cells, [&](grid_point_t cell) {
      for (const auto& object : world_.lowers.objects_at(to_grid_no(cell)))
        if (object && object->info != nullptr &&
            std::find(ids.begin(), ids.end(), object->info->id) != ids.end())
          return false;
      return true;
    });
  }

  void random_cell() {
    offset_list_t& cells = result_.cells;
    // The draw picks by position, so a fixed order makes the same generator state choose the same
    // cell however the range was built.
    sort_cells(cells);
    if (area_id_ == kAreaRandomUnitCell && cells.size() > 1) {
      const unit_list_t units = units_in_cells(cells, false);
      offset_list_t covered;
      // The first pass takes cells under units that are not flagged; the second admits flagged
      // ones and runs only if the first found nothing.
      for (bool plain_only : {true, false}) {
        for (grid_point_t cell : cells)
          for (const auto& unit : units)
            if ((!plain_only || !unit->is_flagged()) && rect_contains(unit->area, cell)) {
              covered.push_back(cell);
              break;
            }
        if (!covered.empty()) break;
      }
      // When no unit stands on the range, the draw is made among all its cells.
      if (!covered.empty()) {
        sort_cells(covered);
        cells = std::move(covered);
      }
    }
    if (cells.size() > 1) {
      // Works on a copy, so resolving again with the same selector and the same cells draws the
      // same cell. The caller's generator does not move.
      Xorshift::xorshift_t<64> generator = selector_.generator;
      generator.discard(4);
      const std::int32_t index =
          draw_uniform_int_from(generator, 0, static_cast<std::int32_t>(cells.size()) - 1);
      // The drawn cell changes places with the first, so none is lost: among five cells index 3
      // swaps the first with the fourth. The entry still covers every cell in the list, and the
      // draw decides just the aim.
      std::swap(cells.front(), cells[static_cast<std::size_t>(index)]);
    }
    if (!cells.empty()) aim_ = cell_rect(cells.front());
    add(aim_, cells, units_in_cells(cells, false));
  }

  offset_list_t user_zone_offsets() {
    // The zones belong to a user with type bit 1 whose skill carries one of the two flags, and not
    // to the aimed-units area.
    const bool allowed = (user_.type & 0x1) != 0 &&
                         ((head_.flags_84 & 0x80) != 0 || (head_.flags_80 & 0x40) != 0) &&
                         area_id_ != kAreaAimedUnits;
    offset_list_t zone;
    if (!allowed || !user_.has_passive(59)) return zone;
    std::int32_t worn[3];
    unit::worn_item_ids(unit::wearer_key(user_), worn);
    user_.each_passive(
        59, [&](const info::passiveinf_t& entry) { return visit_user_zone(entry, worn, direction_, zone); });
    return zone;
  }

  // c with every area offset, the user-zone offsets at the user's corner and the held partner.
  offset_list_t area_of_cell(grid_point_t cell, const offset_list_t& offsets,
                             const offset_list_t& zone) const {
    // The cell itself comes first, so the area covers it even if the offsets do not contain (0,
    // 0).
    offset_list_t area{cell};
    for (grid_point_t offset : offsets)
      area.push_back({unit::wrapping_add(cell.x, offset.x), unit::wrapping_add(cell.z, offset.z)});
    append_zone(area, zone);
    sort_cells(area);
    return area;
  }

  void append_zone(offset_list_t& area, const offset_list_t& zone) const {
    // The zone is anchored at the user's corner, not at the cell the area is laid on, so it is the
    // same in each area of a use. The held partner's corner joins even when the zone is empty.
    for (grid_point_t offset : zone)
      area.push_back(
          {unit::wrapping_add(user_.area.x0, offset.x), unit::wrapping_add(user_.area.z0, offset.z)});
    if (const unit::unit_t* held = held_hug_partner(user_)) area.push_back({held->area.x0, held->area.z0});
  }

  void other_areas() {
    // A zone that is not empty sends even the plain area through the shaped branch below.
    const offset_list_t zone = user_zone_offsets();
    // Only the shaped areas read the area's offsets: the plain one, which the AI resolves in
    // every direction, takes the units on the range cells.
    const auto area_offsets = [this] {
      return direction_offsets_of(area_id_ == 0 ? kAreaDefault : area_id_, area_selection_, direction_);
    };
    const bool plain = area_id_ == 0 || area_id_ == kAreaDefault || area_id_ == kAreaAimedUnits;
    // With both passives a forced use gets separate entries for its cells instead of one aim.
    // Ranges that pick a unit or follow a path have already settled on an aim and are left out.
    if (passive132_ && forced_ && user_.has_passive(26) && !result_.unit_pick && !result_.path) {
      offset_list_t used = result_.cells;
      // For ranges other than these, the cells in the user's facing are preferred. If none lies
      // that way, the full list stays.
      if (!is_one_of(range_id_, {kRangeWholeFloor, kRangeFloorWithoutUser, kRangeKeyUnits,
                                 kAreaUnitNeighbourhoods, kRangeKeyUnitsAndPlayer, kRangeGlobalSources})) {
        offset_list_t facing;
        for (grid_point_t cell : used)
          if (direction_between(cell) == user_.dir) facing.push_back(cell);
        if (!facing.empty()) used = std::move(facing);
      }
      if (plain) {
        // The units come from the whole range, but entries are made for the used cells. The first
        // unit found on a cell is taken, so a unit standing on two used cells gets two entries.
        const unit_list_t in_range_units = units_in_cells(result_.cells, false);
        for (grid_point_t cell : used)
          for (const auto& unit : in_range_units)
            if (rect_contains(unit->area, cell)) {
              add(unit->area, rect_cells(unit->area), {unit});
              break;
            }
      } else if (const offset_list_t offsets = area_offsets(); !offsets.empty()) {
        // Here a cell gets its entry even if its area catches nobody.
        for (grid_point_t cell : used) {
          offset_list_t area = area_of_cell(cell, offsets, zone);
          unit_list_t units = units_in_cells(area, false);
          add(cell_rect(cell), area, units);
        }
      }
      return;
    }
    if (area_id_ == kAreaAimedUnits) {
      // Settled once and then marked as fixed, because `aim_cell` may draw at random between
      // equally distant cells and a second call could answer differently.
      aim_ = aim_cell();
      aim_fixed_ = true;
      const auto units = turn_memory_of(&world_).unit_lists.lend();
      units_in_cells_into(*units, result_.cells, false);
      std::erase_if(*units, [this](const auto& unit) {
        const grid_rect_t& a = unit->area;
        // Two rectangles with exclusive ends overlap when each starts before the other ends on
        // both axes; sharing just an edge is not enough.
        return !(a.x0 < aim_.x1 && aim_.x0 < a.x1 && a.z0 < aim_.z1 && aim_.z0 < a.z1);
      });
      targets_per_unit(*units);
    } else if (!(area_id_ == 0 || area_id_ == kAreaDefault) || !zone.empty()) {
      const offset_list_t offsets = area_offsets();
      // An area without offsets hits nobody. A forced use still gets the aimed cells as an entry
      // without units.
      if (offsets.empty()) {
        if (forced_) {
          const grid_rect_t aimed = aim_cell();
          add(aimed, rect_cells(aimed), {});
        }
        return;
      }
      // A fixed aim replaces the range cells as the places where the area may be laid.
      const offset_list_t candidates = aim_fixed_ ? rect_cells(aim_) : result_.cells;
      for (grid_point_t cell : candidates) {
        offset_list_t area = area_of_cell(cell, offsets, zone);
        unit_list_t units = units_in_cells(area, false);
        if (units.empty()) continue;
        // An unforced use wants a unit on the cell itself, not merely somewhere in the area around
        // it, unless the range id is `kAreaDefault`.
        const bool covers = std::any_of(units.begin(), units.end(),
                                        [cell](const auto& unit) { return rect_contains(unit->area, cell); });
        if (forced_ || range_id_ == kAreaDefault || covers)
          add(cell_rect(cell), area, units);
      }
      // No cell gave an entry, so a forced use lays the area around the aimed cells and keeps it
      // whether or not it catches a unit.
      if (result_.targets.empty() && forced_) {
        const grid_rect_t aimed = aim_cell();
        offset_list_t area;
        for (grid_point_t cell : rect_cells(aimed))
          for (grid_point_t offset : offsets)
            area.push_back({unit::wrapping_add(cell.x, offset.x), unit::wrapping_add(cell.z, offset.z)});
        append_zone(area, zone);
        sort_cells(area);
        unit_list_t units = units_in_cells(area, false);
        add(aimed, area, units);
      }
    } else {
      const auto units = turn_memory_of(&world_).unit_lists.lend();
      units_in_cells_into(*units, result_.cells, false);
      targets_per_unit(*units);
    }
  }

  // The quarter turn added to the angle puts 0 towards negative z: a cell straight that way gives
  // -π/2 + π/2 = 0, and one towards positive x gives π/2. A cell exactly at the user's centre has
  // no direction and gives -1.
  std::int32_t direction_between(grid_point_t cell) const {
    const float dx = static_cast<float>(cell.x) - centre_.x;
    const float dz = static_cast<float>(cell.z) - centre_.z;
    if (dx == 0.0f && dz == 0.0f) return -1;
    return angle_to_dir(std::atan2(dz, dx) + 1.5707964f);
  }

  grid_rect_t aim_cell() const {
    const offset_list_t& cells = result_.cells;
    if (aim_fixed_ || cells.empty()) return aim_;
    if (cells.size() == 1) return cell_rect(cells.front());
    // Unit pick and path ranges aim at the far end of their cells, others at the nearest cell.
    const bool far = result_.unit_pick || result_.path;
    offset_list_t best;
    float best_distance = 0.0f;
    for (grid_point_t cell : cells) {
      const float distance = cell_distance(centre_, cell);
      // An invalid cell has no distance to compare. If no cell has one, the aim stays as it was.
      if (std::isnan(distance)) continue;
      if (best.empty() || (far ? distance > best_distance : distance < best_distance)) {
        best = {cell};
        best_distance = distance;
      } else if (distance == best_distance) {
        best.push_back(cell);
      }
    }
    if (best.empty()) return aim_;
    if (best.size() == 1) return cell_rect(best.front());
    // Cells that tie for the best distance share the draw: nearest among distances 2, 1, 1, 4
    // leaves two cells to choose from. Random numbers are used just in this case.
    return cell_rect(best[random_u32() % best.size()]);
  }

  // Gives a unit held in a hug and its holder one shared entry, and the remaining units one each.
  // The list passed in is used up along the way, as pairs are erased from it.
  void targets_per_unit(unit_list_t& units) {
    if (units.empty()) {
      if (forced_) aim_entry();
      return;
    }
    for (std::size_t at = 0; at < units.size();) {
      // Copied, like the holder's pointer below, because the erase shifts the list's elements and
      // a reference would then name another unit.
      const std::shared_ptr<unit::unit_t> held = units[at];
      const bool is_held = !held->hugged_by.expired();
      const grid_point_t corner{held->area.x0, held->area.z0};
      const auto hugger =
          !is_held ? units.end() : std::find_if(units.begin(), units.end(), [&](const auto& other) {
            // The holder is recognised by place: another hugging unit whose area covers the held
            // unit's corner.
            return other != held && is_hugging(*other) && rect_contains(other->area, corner);
          });
      if (hugger == units.end()) {
        ++at;
        continue;
      }
      const std::shared_ptr<unit::unit_t> holder = *hugger;
      // The entry takes the holder's rectangle, with the held unit listed before the holder.
      skill_target_t& entry = add_rect(holder->area);
      entry.units.push_back(held);
      entry.units.push_back(holder);
      units.erase(std::remove_if(units.begin(), units.end(),
                                 [&](const auto& unit) { return unit == held || unit == holder; }),
                  units.end());
    }
    // The pairs have their entries already, so they stand ahead of the single units in the result.
    for (const auto& unit : units) add_rect(unit->area).units.push_back(unit);
  }

  // The units of the map standing on the cells that pass the skill's relation and range tests.
  unit_list_t units_in_cells(const offset_list_t& cells, bool widen) const {
    unit_list_t units;
    units_in_cells_into(units, cells, widen);
    return units;
  }

  unit_test_t unit_test(bool widen) const { return unit_test_of(head_, widen, passive132_); }

  // False only when a run's places are taken and none the plain unit query keeps stands near
  // the cells.
  bool kept_unit_near(const offset_list_t& cells) const {
    unit_places_t& places = turn_memory_of(&world_).unit_places;
    // True also stands for not knowing, and the caller then does the full work.
    if (blocked_ || cells.empty() || !places.taken()) return true;
    const auto [low, high] = cell_bounds(cells);
    const std::span<const unit_place_t> kept =
        has_reached_ ? reached_ : kept_places(places, user_, low, high, unit_test(false));
    // Compares with the rectangle around the cells, so a unit near that rectangle but on none of
    // the cells still gives true.
    return std::any_of(kept.begin(), kept.end(),
                       [&](const unit_place_t& place) { return area_near(place.area, low, high); });
  }

  // Appends to `units` without clearing it. While a run's places are taken it filters their kept
  // list, otherwise it walks the world's units; both apply the same tests. The list from
  // `take_reached` was gathered with the plain relation, so a widened query goes to the kept
  // places instead.
  void units_in_cells_into(unit_list_t& units, const offset_list_t& cells, bool widen) const {
    if (blocked_ || cells.empty()) return;
    // The range cells, untouched since the walls were left among them, were found to hold none.
    if (cells_hold_no_kept_unit_ && &cells == &result_.cells && !widen) {
      assert(!kept_unit_near(cells));
      return;
    }
    // A unit standing on none of the cells fails the range test: the cells' bounds spare the
    // units far away the relation and sight tests, which the AI would ask of every unit of the
    // floor in every direction of every skill.
    const auto [low, high] = cell_bounds(cells);
    const unit_test_t test = unit_test(widen);
    const auto near = [low, high](const grid_rect_t& area) { return area_near(area, low, high); };
    turn_memory_t& memory = turn_memory_of(&world_);
    // The range test gets a sorted copy, since `cells` may be in an order of its own, such as
    // nearest first, and must keep it.
    const auto sorted_cells = [&memory, &cells] {
      auto lent = memory.cell_lists.lend();
      lent->assign(cells.begin(), cells.end());
      sort_unsorted_cells(*lent);
      return lent;
    };
    unit_places_t& places = memory.unit_places;
    if (!places.taken()) {
      const auto lent = sorted_cells();
      const offset_list_t& sorted = *lent;
      for (const auto& [serial, unit] : world_.units) {
        // The cheap tests come first, so the relation and range tests are spent on units near the
        // cells alone.
        if (!unit || !near(unit->area) || !(unit->get_raw_hp() >= 1.0)) continue;
        if (test.everyone_but_user && unit.get() == &user_) continue;
        if (passes_with_cells(user_, *unit, test.code, sight_, sorted)) units.push_back(unit);
      }
      return;
    }
    assert(places.matches(world_.units));
    // The tests of the unit alone are taken once per run; the range test is what the cells
    // change, and most cells of the AI's tries hold no unit those tests keep.
    const std::span<const unit_place_t> kept =
        has_reached_ && !widen ? reached_ : kept_places(places, user_, low, high, test);
    // With nobody near, the sorted copy is not made at all.
    if (std::none_of(kept.begin(), kept.end(), [&near](const unit_place_t& place) { return near(place.area); })) {
      assert(walked_units_match(units, units.size(), low, high, test.code, test.everyone_but_user, sorted_cells()));
      return;
    }
    const auto lent = sorted_cells();
    const offset_list_t& sorted = *lent;
    // Where this call's own units begin, as the list may have held others before; the assertion
    // below reads it.
    [[maybe_unused]] const std::size_t first = units.size();
    for (const unit_place_t& place : kept) {
      const std::shared_ptr<unit::unit_t>& unit = *place.unit;
      // Relation and hit points were tested when the list was gathered, so the range test is what
      // remains.
      if (near(place.area) && in_range(user_, unit->area, sight_, sorted)) units.push_back(unit);
    }
    assert(walked_units_match(units, first, low, high, test.code, test.everyone_but_user, lent));
  }

  // Whether `units` from `first` on are those a walk over the whole place list finds, in order.
  template <class Lent>
  bool walked_units_match(const unit_list_t& units, std::size_t first, grid_point_t low, grid_point_t high,
                          std::int32_t code, bool everyone_but_user, const Lent& sorted) const {
    std::size_t at = first;
    for (const unit_place_t& place : turn_memory_of(&world_).unit_places.places_around(low, high)) {
      const std::shared_ptr<unit::unit_t>& unit = *place.unit;
      const grid_rect_t& area = place.area;
      // The walk applies the bounds itself, because `places_around` may also hand out places
      // outside them.
      if (!(area.x0 <= high.x && low.x < area.x1 && area.z0 <= high.z && low.z < area.z1)) continue;
      if (!(unit->get_raw_hp() >= 1.0) || (everyone_but_user && unit.get() == &user_) ||
          !passes_with_cells(user_, *unit, code, sight_, *sorted))
        continue;
      if (at >= units.size() || units[at] != unit) return false;
      ++at;
    }
    // Units left over after the walk count as a mismatch too.
    return at == units.size();
  }

  // The entries are filled in place, so that a list resolved again keeps their room.
  void add(const grid_rect_t& rect, const offset_list_t& area, const unit_list_t& units) {
    skill_target_t& entry = result_.add_entry(rect);
    entry.area.assign(area.begin(), area.end());
    entry.units.assign(units.begin(), units.end());
  }
  // An entry aimed at `rect` covering its cells, without units yet.
  skill_target_t& add_rect(const grid_rect_t& rect) {
    skill_target_t& entry = result_.add_entry(rect);
    append_rect_cells(entry.area, rect);
    return entry;
  }
  void aim_entry() { add_rect(aim_); }

  const info::skillinf_t& head_;
  const bool sight_;
  unit::unit_t& user_;
  system_t& world_;
  const std::int32_t direction_;
  const bool forced_;
  const bool passive132_;
  const bool reach_only_;
  const area_selector_t& selector_;
  // The point all distances of the resolution are measured from, taken once from the user's area.
  const float_point_t centre_;
  // Starts as the user's own area, and is what a forced use falls back on when nothing better is
  // found.
  grid_rect_t aim_;
  // The aim is final: `aim_cell` returns it as it is, and shaped areas are laid on its cells
  // instead of the range's.
  bool aim_fixed_ = false;
  // Set when a unit pick meets a unit the skill does not take; from then on unit queries find
  // nobody.
  bool blocked_ = false;
  // The caller wants the targets alone and the area is the plain one, so cells that hold nobody
  // may stay in the list unfiltered.
  bool cells_unread_ = false;
  bool cells_hold_no_kept_unit_ = false;
  std::int32_t selection_ = 0;
  std::int32_t range_id_ = 0;
  std::int32_t area_id_ = 0;
  std::int32_t area_selection_ = 0;
  // Set by `table_range`; stays null for ranges built without the table.
  const rangeinf_t* entry_ = nullptr;
  const rangeinf_t* table_entry_ = nullptr;
  std::span<const unit_place_t> reached_;
  bool has_reached_ = false;
  skill_targets_t& result_;
};

}  // namespace

// The spares are not copied: they hold nothing but room, and the copy gathers its own.
skill_targets_t::skill_targets_t(const skill_targets_t& other)
    : targets(other.targets),
      cells(other.cells),
      unit_pick(other.unit_pick),
      path(other.path),
      fixed_shape(other.fixed_shape) {}

// Overwrites entry by entry to keep the room already allocated. Going from five entries to two
// moves three to the spares; going back takes them out again.
skill_targets_t& skill_targets_t::operator=(const skill_targets_t& other) {
  if (this == &other) return *this;
  // The entries here take the other's in place; those beyond its count become spares.
  while (targets.size() > other.targets.size()) {
    skill_target_t& last = targets.back();
    // Emptied before it is set aside, so that a spare does not keep units alive.
    last.area.clear();
    last.units.clear();
    spare_.push_back(std::move(last));
    targets.pop_back();
  }
  for (std::size_t at = 0; at < other.targets.size(); ++at) {
    const skill_target_t& entry = other.targets[at];
    // Fetched anew in each round, because `add_entry` can move the entries to new storage.
    skill_target_t& copy = at < targets.size() ? targets[at] : add_entry(entry.rect);
    copy.rect = entry.rect;
    copy.area.assign(entry.area.begin(), entry.area.end());
    copy.units.assign(entry.units.begin(), entry.units.end());
  }
  cells.assign(other.cells.begin(), other.cells.end());
  unit_pick = other.unit_pick;
  path = other.path;
  fixed_shape = other.fixed_shape;
  return *this;
}

// The entries go to the spares with empty lists whose room is kept, so filling this object again
// needs few allocations and no unit is held meanwhile.
void skill_targets_t::clear() {
  for (skill_target_t& entry : targets) {
    entry.area.clear();
    entry.units.clear();
    spare_.push_back(std::move(entry));
  }
  targets.clear();
  cells.clear();
  unit_pick = false;
  path = false;
  fixed_shape = false;
}

// The reference is good until `targets` grows or shrinks again, so finish one entry before adding
// the next.
skill_target_t& skill_targets_t::add_entry(const grid_rect_t& rect) {
  if (spare_.empty()) {
    targets.push_back({rect, {}, {}});
  } else {
    targets.push_back(std::move(spare_.back()));
    spare_.pop_back();
    // A spare comes back with empty lists but still has the rectangle of its earlier use.
    targets.back().rect = rect;
  }
  return targets.back();
}

skill_targets_t& skill_targets_t::operator=(skill_targets_t&& other) noexcept {
  targets = other.targets;
  cells = std::move(other.cells);
  unit_pick = other.unit_pick;
  path = other.path;
  fixed_shape = other.fixed_shape;
  return *this;
}

// The two random areas and the object centre become the whole floor; other ids pass through.
// `ai_skill_targets` builds its selector from this id and so asks for neither a drawn cell nor the
// object filter.
std::int32_t base_skill_id(std::int32_t id) {
  return id == kAreaRandomCell || id == kAreaRandomUnitCell || id == kRangeObjectCentre ? kRangeWholeFloor
                                                                                        : id;
}

area_selector_t make_area_selector(std::int32_t area_id, Xorshift::xorshift_t<64>& shared) {
  area_selector_t selector;
  selector.area_id = area_id;
  if (area_id == kAreaRandomCell || area_id == kAreaRandomUnitCell) {
    // The selector keeps the state as it was, and the shared generator moves on by one.
    // Resolutions with this selector therefore agree on the drawn cell, while the next selector
    // starts from another state. For other areas the shared generator is not touched.
    selector.generator = shared;
    shared.next();
  } else if (area_id != 0) {
    selector.generator = Xorshift::xorshift_t<64>();
  }
  return selector;
}

// Fills the range key, the selection, the table entry and the area. `targets_only` is not written,
// so it stays as the caller set it.
void use_keys_into(use_keys_t& keys, const info::skillinf_t& head, const range_key_t& preset,
                   const unit::unit_t& user, const area_selector_t& selector) {
  // The range key; passive 106 may replace the range id, passive 86 extends it.
  range_key_t& key = keys.range;
  // A preset comes before everything else and is taken as it is, without the user's passives 106
  // and 86. Next comes the standard attack, whose key is built from the unit, and last the skill's
  // own range.
  if (preset.id != 0) {
    key = preset;
  } else if (head.attack_id == kStandardAttackRange) {
    key = standard_attack_key(user);
  } else {
    key.id = head.attack_id;
    key.all_cells = false;
    user.each_passive(
        106, [&key, &head](const info::passiveinf_t& entry) { return visit_range_substitute(entry, head.id, key); });
    key.extensions = user.collect_passives(86);
  }
  keys.selection = key.all_cells ? 0 : skill_selection(&head, user);
  // The user's width picks the variant of the range. For ranges built without the table the entry
  // is null.
  keys.table_entry = is_table_range(key.id) ? range_cells(key, user.area.x1 - user.area.x0) : nullptr;
  // Passive 104 may replace the area id.
  keys.area_id = selector.area_id;
  keys.area_selection = 0;
  user.each_passive(104, [&keys, &head](const info::passiveinf_t& entry) {
    return visit_area_substitute(entry, head.id, keys.area_id, keys.area_selection);
  });
}

// Gives the same keys as the overload above without a preset, for many skills of one user. The
// memo holds what was read of that user, so it is good for one user while its passives and width
// stay the same.
void use_keys_into(use_keys_t& keys, const info::skillinf_t& head, const unit::unit_t& user,
                   const area_selector_t& selector, use_keys_memo_t& memo) {
  if (!memo.taken) {
    const auto any = [](const info::passiveinf_t&) { return true; };
    memo.substitutes = user.each_passive(106, any) || user.each_passive(104, any);
    // With substitutes present each skill goes the full way, which collects the extensions itself.
    if (!memo.substitutes) memo.extensions = user.collect_passives(86);
    memo.used = 0;
    memo.taken = true;
  }
  // The standard attack's key, and the substitutions, read the skill's own id.
  if (memo.substitutes || head.attack_id == kStandardAttackRange) {
    use_keys_into(keys, head, range_key_t{}, user, selector);
    return;
  }
  range_key_t& key = keys.range;
  key.id = head.attack_id;
  key.all_cells = false;
  key.extensions = memo.extensions;
  keys.selection = skill_selection(&head, user);
  const rangeinf_t* table_entry = nullptr;
  if (is_table_range(key.id)) {
    // The range id is enough to find an entry again, since the extensions, the width and the
    // all-cells setting are alike for all keys that get here.
    std::size_t at = 0;
    while (at < memo.used && memo.entries[at].range_id != key.id) ++at;
    if (at < memo.used) {
      table_entry = memo.entries[at].table_entry;
    } else {
      table_entry = range_cells(key, user.area.x1 - user.area.x0);
      // A full memo still answers correctly; further ranges are just looked up each time. A null
      // entry is kept as well, so a failed lookup is not repeated.
      if (memo.used < memo.entries.size()) memo.entries[memo.used++] = {key.id, table_entry};
    }
  }
  keys.table_entry = table_entry;
  keys.area_id = selector.area_id;
  keys.area_selection = 0;
}

void compute_skill_targets(skill_targets_t& out, const info::skillinf_t& head, const range_key_t& preset,
                           bool sight, unit::unit_t& user, std::int32_t direction, bool forced,
                           bool passive132, bool reach_only, const area_selector_t& selector) {
  // A user without an owner has no world to resolve in, so the result is empty, even for a forced
  // use.
  if (user.owner == nullptr) {
    out = skill_targets_t();
    return;
  }
  use_keys_t keys;
  use_keys_into(keys, head, preset, user, selector);
  resolution_t(out, head, sight, user, direction, forced, passive132, reach_only, selector).run(keys);
}

// For a caller with the keys ready, who can resolve several directions without reading the
// passives again for each.
void compute_skill_targets(skill_targets_t& out, const info::skillinf_t& head, const use_keys_t& keys,
                           bool sight, unit::unit_t& user, std::int32_t direction, bool forced,
                           bool passive132, bool reach_only, const area_selector_t& selector) {
  if (user.owner == nullptr) {
    out = skill_targets_t();
    return;
  }
  resolution_t(out, head, sight, user, direction, forced, passive132, reach_only, selector).run(keys);
}

namespace {

// The same targets and shape; with `cells`, the same range cells as well (a caller of the
// targets alone may be handed cells among which walls that hold nobody stayed).
[[maybe_unused]] bool same_resolution(const skill_targets_t& a, const skill_targets_t& b, bool cells = true) {
  if ((cells && a.cells != b.cells) || a.unit_pick != b.unit_pick || a.path != b.path ||
      a.fixed_shape != b.fixed_shape || a.targets.size() != b.targets.size())
    return false;
  for (std::size_t at = 0; at < a.targets.size(); ++at) {
    const skill_target_t& x = a.targets[at];
    const skill_target_t& y = b.targets[at];
    // Units are compared as pointers and in order, so the same units listed differently do not
    // match.
    if (!(x.rect == y.rect) || x.area != y.area || x.units != y.units) return false;
  }
  return true;
}

}  // namespace

// Finds or opens the group that keeps this use's results. Each early return leaves `memo_` null,
// and `resolve` then resolves anew, so a use that cannot be kept still gets its answer.
run_resolutions_t::run_resolutions_t(const info::skillinf_t& head, const use_keys_t& keys, bool sight,
                                     unit::unit_t& user, bool forced, bool passive132,
                                     const area_selector_t& selector)
    : head_(head),
      keys_(keys),
      sight_(sight),
      user_(user),
      forced_(forced),
      passive132_(passive132),
      selector_(selector) {
  // The other ranges and areas read lists beside the units' places (the key units, the floor's
  // objects) or draw random numbers; the player's side adds the passive user zones.
  if (user.owner == nullptr || keys.table_entry == nullptr || (keys.area_id != 0 && keys.area_id != kAreaDefault) ||
      (user.type & 0x1) != 0)
    return;
  turn_memory_t& memory = turn_memory_of(user.owner);
  const unit_places_t& places = memory.unit_places;
  if (!places.taken()) return;
  if (!memory.resolutions) memory.resolutions = std::make_unique<resolution_memo_t>();
  resolution_memo_t& memo = *memory.resolutions;
  // The first use in a new run drops what the earlier run kept before looking for a group, as
  // those results rest on the old places.
  if (memo.run_number != places.run_number()) {
    memo.release_units();
    memo.run_number = places.run_number();
  }
  // Whatever such a resolution reads that can differ within a run has to be in this key; otherwise
  // two different uses would share one result.
  resolution_memo_t::key_t key;
  key.range_id = keys.range.id;
  key.table_entry = keys.table_entry;
  key.selection = keys.selection;
  key.area_id = keys.area_id;
  key.area_selection = keys.area_selection;
  key.selector_area_id = selector.area_id;
  key.relation = relation_code(head);
  key.skill_selection = skill_selection(&head, user);
  key.user = &user;
  key.user_dir = user.dir;
  key.user_area = user.area;
  key.targets_only = keys.targets_only;
  key.sight = sight;
  key.forced = forced;
  key.passive132 = passive132;
  std::size_t at = 0;
  while (at < memo.used && !(memo.groups[at].key == key)) ++at;
  if (at == memo.used) {
    if (memo.used == resolution_memo_t::kMostGroups) return;
    // Groups of earlier runs are used again before the list grows.
    if (memo.used == memo.groups.size()) memo.groups.emplace_back();
    resolution_memo_t::group_t& group = memo.groups[memo.used++];
    group.key = key;
    // A group taken over may still have old targets in it; with no direction marked as known they
    // are not read.
    group.known = 0;
    group.holds_none = -1;
    group.reached_taken = false;
    group.unplaced = 0;
  }
  memo_ = &memo;
  // Kept as an index, because a later use may add a group and move the others in memory.
  group_ = at;
  run_number_ = memo.run_number;
  user_dir_ = user.dir;
}

// Resolves in full, but with the group's `reached` units where they are usable, so the places need
// not be filtered again. Forced uses do not take this way.
void run_resolutions_t::resolve_anew(skill_targets_t& out, std::int32_t direction) {
  const resolution_memo_t::group_t* group = memo_ != nullptr ? &memo_->groups[group_] : nullptr;
  if (user_.owner == nullptr || group == nullptr || !group->reached_taken || forced_ ||
      memo_->run_number != run_number_ || !turn_memory_of(user_.owner).unit_places.taken()) {
    compute_skill_targets(out, head_, keys_, sight_, user_, direction, forced_, passive132_, false,
                          selector_);
    return;
  }
  // The plain query's units are those found on the range's cells of all directions.
  resolution_t resolution(out, head_, sight_, user_, direction, forced_, passive132_, false, selector_);
  resolution.take_reached(group->reached);
  resolution.run(keys_);
#ifndef NDEBUG
  const auto fresh_loan = turn_memory_of(user_.owner).target_lists.lend();
  skill_targets_t& fresh = *fresh_loan;
  compute_skill_targets(fresh, head_, keys_, sight_, user_, direction, forced_, passive132_, false,
                        selector_);
  // The cells are compared just when the caller asked for them, since walls that hold nobody may
  // have stayed in one of the two.
  assert(same_resolution(out, fresh, !keys_.targets_only));
#endif
}

void run_resolutions_t::resolve(skill_targets_t& out, std::int32_t direction) {
  // A facing turned since, or a run ended since, is not what the resolutions were kept for.
  if (memo_ == nullptr || direction < 0 || direction >= resolution_memo_t::kDirections || user_.dir != user_dir_ ||
      memo_->run_number != run_number_ || !turn_memory_of(user_.owner).unit_places.taken()) {
    resolve_anew(out, direction);
    return;
  }
  resolution_memo_t::group_t& group = memo_->groups[group_];
  // One bit per direction, so direction 3 is bit value 8.
  const std::uint32_t bit = std::uint32_t{1} << direction;
  skill_targets_t& kept = group.targets[static_cast<std::size_t>(direction)];
  if ((group.known & bit) != 0) {
    out = kept;
#ifndef NDEBUG
    // Kept as a resolution without the kept units would give it.
    const auto fresh_loan = turn_memory_of(user_.owner).target_lists.lend();
    skill_targets_t& fresh = *fresh_loan;
    compute_skill_targets(fresh, head_, keys_, sight_, user_, direction, forced_, passive132_, false,
                          selector_);
    // Such a direction was kept without cells, so there is just the empty target list and the
    // shape to compare.
    if ((group.unplaced & bit) != 0) {
      assert(fresh.targets.empty() && fresh.fixed_shape == out.fixed_shape);
    } else {
      assert(same_resolution(out, fresh, !keys_.targets_only));
    }
#endif
    return;
  }
  if (keys_.targets_only && holds_nothing_in(direction)) {
    // A caller of the targets alone: the entries (none) and the shape, without the cells.
    out.clear();
    // The same expression as in `table_range`, so the shape matches that of a full resolution.
    out.fixed_shape = keys_.table_entry->has_offsets() && !keys_.table_entry->directional();
#ifndef NDEBUG
    const auto fresh_loan = turn_memory_of(user_.owner).target_lists.lend();
    skill_targets_t& fresh = *fresh_loan;
    compute_skill_targets(fresh, head_, keys_, sight_, user_, direction, forced_, passive132_, false,
                          selector_);
    assert(fresh.targets.empty() && fresh.fixed_shape == out.fixed_shape);
#endif
    group.unplaced |= bit;
  } else {
    resolve_anew(out, direction);
  }
  kept = out;
  // Marked after the copy is in place, since a set bit makes the next call hand out `kept` as it
  // is.
  group.known |= bit;
}

// True is a firm answer: no unit the skill could take stands on the direction's offsets. False may
// still end in an empty result, because walls and sight are not looked at here.
bool run_resolutions_t::holds_nothing_in(std::int32_t direction) {
  // Asked first for its side effect too: it gathers `reached`, which the rest of this method
  // reads.
  if (holds_no_target()) return true;
  const resolution_memo_t::group_t& group = memo_->groups[group_];
  // Not asked (a use it does not answer for), or asked without an answer.
  if (group.holds_none < 0 || !group.reached_taken) return false;
  // The direction's cells lie among its offsets placed at the user's corner.
  const auto lent = turn_memory_of(user_.owner).cell_lists.lend();
  append_direction_offsets(*lent, *keys_.table_entry, keys_.selection, direction);
  const grid_rect_t& area = user_.area;
  for (const grid_point_t offset : *lent) {
    const grid_point_t cell{unit::wrapping_add(offset.x, area.x0), unit::wrapping_add(offset.z, area.z0)};
    for (const unit_place_t& reached : group.reached)
      if (rect_contains(reached.area, cell)) return false;
  }
  return true;
}

// The walk over the places is made once per group, and later calls read the stored answer. False
// also covers uses it does not answer for.
bool run_resolutions_t::holds_no_target() {
  // A forced use gets its aim entry; a hugging user's range takes its partner's cell.
  if (memo_ == nullptr || forced_ || is_hugging(user_) || user_.dir != user_dir_ ||
      memo_->run_number != run_number_)
    return false;
  turn_memory_t& memory = turn_memory_of(user_.owner);
  unit_places_t& places = memory.unit_places;
  if (!places.taken()) return false;
  resolution_memo_t::group_t& group = memo_->groups[group_];
  if (group.holds_none < 0) {
    // Every direction's range cells lie among the offsets of all eight directions placed at the
    // user's corner (the floor's tests only take cells away; the union the table keeps for a
    // non-directional entry's line cells holds all its cells), and the directions outside them
    // have none. The plain area takes the units standing on the range cells that pass the
    // unit's tests and the range test: a unit on none of those cells is taken in no direction.
    const offset_mask_t mask(all_direction_offsets(*keys_.table_entry, keys_.selection), user_.area);
    group.reached.clear();
    group.reached_taken = false;
    if (mask.unsure()) {
      // The mask could not be built, so the group is marked as asked but without a list.
      // `holds_nothing_in` and `resolve_anew` see `reached_taken` false and do the full work.
      group.holds_none = 0;
      return false;
    }
    // A range without offsets has no cell to stand on, so the list stays empty and the answer is
    // that it holds no target.
    if (!mask.empty()) {
      const unit_test_t test = unit_test_of(head_, false, passive132_);
      // The places first, then the tests of the unit alone (those the kept lists take) for the
      // few standing on a cell.
      const grid_point_t low = mask.low();
      const grid_point_t high = mask.high();
      for (const unit_place_t& place : places.places_around(low, high)) {
        // The rectangle test drops most distant places cheaply, and the mask then tells whether
        // the area covers a cell of the range.
        if (!area_near(place.area, low, high) || !mask.covers_any(place.area)) continue;
        const unit::unit_t& unit = **place.unit;
        if (!(test.everyone_but_user && &unit == &user_) && relation_visible(user_, unit, test.code) &&
            unit.get_raw_hp() >= 1.0)
          group.reached.push_back(place);
      }
    }
    group.reached_taken = true;
    const bool none = group.reached.empty();
    group.holds_none = none ? 1 : 0;
#ifndef NDEBUG
    if (none) {
      const auto fresh_loan = turn_memory_of(user_.owner).target_lists.lend();
      skill_targets_t& fresh = *fresh_loan;
      // Runs one step past both ends of the eight directions, as those values must give no targets
      // either.
      for (std::int32_t direction = -1; direction <= resolution_memo_t::kDirections; ++direction) {
        compute_skill_targets(fresh, head_, keys_, sight_, user_, direction, forced_, passive132_, false,
                              selector_);
        assert(fresh.targets.empty());
      }
    }
#endif
  }
  return group.holds_none != 0;
}

skill_targets_t ai_skill_targets(const info::skillinf_t& head, unit::unit_t& user, std::int32_t direction) {
  Xorshift::xorshift_t<64> unused;
  // `base_skill_id` has replaced the random areas, so `make_area_selector` does not read the
  // generator passed here.
  const area_selector_t selector = make_area_selector(base_skill_id(head.area_id), unused);
  skill_targets_t targets;
  // Resolved as a forced use, so there is at least one entry as long as the user has an owner.
  // `reach_only` is set as well, which for a skill with sight limits whole-floor areas to the
  // standard attack's reach.
  compute_skill_targets(targets, head, range_key_t{}, sight_flag(head), user, direction, true, false, true,
                        selector);
  return targets;
}

skill_targets_t ai_skill_targets_for_use(const info::skillinf_t& head, unit::unit_t& user,
                                         std::int32_t direction, bool forced, bool passive132,
                                         const area_selector_t& selector) {
  skill_targets_t targets;
  // Takes the caller's selector and flags as they are, and leaves `reach_only` off, so whole-floor
  // areas are not cut to the standard attack's reach.
  compute_skill_targets(targets, head, range_key_t{}, sight_flag(head), user, direction, forced, passive132,
                        false, selector);
  return targets;
}

}  // namespace velkor::battle::logic
