/*
 * Places bombs around the acting unit and reports them to the running action. Cells are grouped by
 * distance from the user, and each bomb is drawn at random from the nearest group that still has
 * cells, avoiding a list of forbidden cells that grows with every bomb. The random draws come from
 * a copy of the stored placement stream. The evaluation function separately counts the special
 * units already standing, to judge whether the skill is worth using.
 */
#include "battle/logic/summons/bomb_actions.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>

#include "battle/act/orders/actors/called_units.h"
#include "battle_records/bt_text.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/stratum/grid_distance.h"
#include "battle/unit/properties.h"
#include "data/sections/dungeon_values.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kBombText = 157;
constexpr std::int32_t kBombPlacementMode = 4;
constexpr std::int32_t kBombPicks = 8;
constexpr std::int32_t kBombSearchStart = 4;
constexpr std::int32_t kBombTiming = 1;
constexpr std::uint8_t kBombActorFlag = 1;
constexpr std::int32_t kBombLevel = static_cast<std::int32_t>(0x80000000u);

// A copy of the placement stream: the stored word moves one step, the draws come from the copy
// as 31-bit outputs.
class placement_draws_t {
 public:
  // The stored word advances exactly one step per object, however many numbers are drawn, so later
  // users of the stream do not depend on how many picks the bombs took.
  placement_draws_t() {
    std::uint32_t& word =
        data::rule_stream_word(data::dungeon_state_for_write(), data::rule_stream_t::placement);
    generator_.set_state(word);
    xorshift32_t stored(word);
    stored.next();
    word = stored.state();
  }
  std::uint32_t next() { return generator_.next31(); }
  std::int32_t between(std::int32_t lo, std::int32_t hi) {
    // The last argument matches the largest value next() can return, 31 bits.
    return draw_uniform_int_from(*this, lo, hi, 0x7fffffffu);
  }

 private:
  xorshift32_t generator_{0};
};

using bomb_cells_t = std::vector<grid_point_t>;

// Rows first, then columns. Sorting and binary search must share this order, or lookups in the
// forbidden list miss cells.
bool bomb_row_order(const grid_point_t& a, const grid_point_t& b) {
  return a.z != b.z ? a.z < b.z : a.x < b.x;
}

void add_bomb_cells(const grid_rect_t& area, bomb_cells_t& out) {
  // The upper edges z1 and x1 are exclusive.
  for (std::int32_t z = area.z0; z < area.z1; ++z)
    for (std::int32_t x = area.x0; x < area.x1; ++x) out.push_back({x, z});
}

void sort_bomb_cells(bomb_cells_t& cells) {
  std::sort(cells.begin(), cells.end(), bomb_row_order);
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

bool bomb_forbidden(const bomb_cells_t& forbidden, grid_point_t cell) {
  return std::binary_search(forbidden.begin(), forbidden.end(), cell, bomb_row_order);
}

bool bomb_cell_in(const grid_rect_t& area, grid_point_t cell) {
  return cell.x >= area.x0 && cell.x < area.x1 && cell.z >= area.z0 && cell.z < area.z1;
}

// Widens the area by one cell on each side: a single cell at x 4, z 6 becomes the 3 by 3 block
// from 3, 5 up to but excluding 6, 8.
grid_rect_t bomb_margin(const grid_rect_t& area) {
  return {area.x0 - 1, area.z0 - 1, area.x1 + 1, area.z1 + 1};
}

std::int32_t bomb_distance(grid_point_t cell, const grid_rect_t& user) {
  if (user.x1 - user.x0 == 1 && user.z1 - user.z0 == 1)
    return std::max(std::abs(cell.x - user.x0), std::abs(cell.z - user.z0));
  return chebyshev_distance(cell, user);
}

}  // namespace

bool take_bomb_t::before_compute(const targets_t&) {
  // Cleared before the early returns, so a run that cannot place anything leaves no bombs of an
  // earlier run.
  placed.clear();
  if (world == nullptr || record == nullptr || user == nullptr || !user->unit) return true;
  const info::unitinf_t* kind = info::find_unitinf(record->params[0]);
  if (kind == nullptr) return true;
  // Built only once the record and kind are known; an early return leaves the stored stream
  // unmoved.
  placement_draws_t draws;
  const unit::unit_t& owner = *user->unit;

  // The map's ascending keys make the first non-empty bucket the nearest one.
  std::map<std::int32_t, bomb_cells_t> buckets;
  const grid_size_t grid = current_grid_size();
  for (const stratum::grid_no number : world->collect_place_cells(0, false, false, false)) {
    const grid_point_t cell = from_grid_no(number);
    if (cell == kInvalidPoint) continue;
    // Cells nearer than the fifth parameter share its bucket: with 2, distances 0, 1 and 2 are
    // drawn from alike.
    buckets[std::max(bomb_distance(cell, owner.area), record->params[4])].push_back(cell);
  }
  bomb_cells_t forbidden;
  for (const auto& [serial, unit] : world->units) {
    if (!unit || unit->get_raw_hp() < 1.0) continue;
    const grid_rect_t& area = unit->area;
    // Cells under a living unit leave the buckets altogether, while the margin around a special
    // unit is only forbidden and can still be drawn.
    for (auto& [distance, cells] : buckets)
      std::erase_if(cells, [&area](const grid_point_t& cell) { return bomb_cell_in(area, cell); });
    add_bomb_cells(is_special_unit(*unit) ? bomb_margin(unit->area) : unit->area, forbidden);
  }
  // A fixed order makes a drawn index name the same cell regardless of the order in which the
  // world listed them.
  for (auto& [distance, cells] : buckets) std::sort(cells.begin(), cells.end(), bomb_row_order);
  sort_bomb_cells(forbidden);

  const std::int32_t low = record->params[1];
  const std::int32_t high = record->params[2];
  // The limits 2 and 4 draw a count from 2 to 4; when the low limit is not below the high one, the
  // high one is taken without a draw. The result is at least 1.
  std::int64_t count = std::max(low < high ? draws.between(low, high) : high, 1);
  // A record's count never runs past the cells a floor has.
  count = std::min<std::int64_t>(count, grid.cell_count);

  const placement_query_t query{0, kind->kind, unit::info_int(kind, 16), kind->id, world};
  for (std::int64_t n = 0; n < count; ++n) {
    std::optional<free_cell_t> free;
    auto bucket =
        std::find_if(buckets.begin(), buckets.end(), [](const auto& entry) { return !entry.second.empty(); });
    while (bucket != buckets.end() && !free) {
      bomb_cells_t& cells = bucket->second;
      std::size_t index = 0;
      // Up to eight draws look for a cell that is not forbidden; if all fail, the eighth is used
      // anyway, so a crowded floor can still receive bombs.
      for (std::int32_t pick = 1; pick <= kBombPicks; ++pick) {
        index = static_cast<std::size_t>(draws.between(0, static_cast<std::int32_t>(cells.size()) - 1));
        if (!bomb_forbidden(forbidden, cells[index])) break;
      }
      const free_cell_t found = find_free_grid_near(cells[index], owner.dir, query, kBombSearchStart);
      // The drawn cell goes whether or not the search succeeded, so every pass shrinks the bucket
      // and the loop ends.
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(index));
      if (found.found)
        free = found;
      else if (cells.empty())
        bucket = std::find_if(std::next(bucket), buckets.end(),
                              [](const auto& entry) { return !entry.second.empty(); });
    }
    if (!free) continue;
    const grid_point_t cell{free->x, free->z};
    const placed_unit_t made = world->add_npc_unit(*kind, cell, owner.dir, kBombPlacementMode, kBombLevel,
                                                   false, false, false, nullptr, 0, 0);
    if (!made.unit) continue;
    bomb_cells_t& cells = bucket->second;
    // The search may have settled on a neighbour of the drawn cell, so the cell actually used is
    // removed as well.
    std::erase(cells, cell);
    if (act != nullptr) {
      // The list is created with the first bomb made, and its centre is the middle of the user's
      // area.
      if (!act->called_units) {
        act->called_units = std::make_shared<act::called_list_t>();
        act->called_units->centre = rect_center(owner.area);
      }
      act->called_units->units.push_back({made.unit->serial, made.unit, kind, cell});
    }
    // Later draws try to keep off the new bomb and the cells around it; the list is sorted again
    // because the binary search relies on it.
    add_bomb_cells(bomb_margin(made.unit->area), forbidden);
    sort_bomb_cells(forbidden);
    placed.push_back(made.unit);
  }

  if (act == nullptr) return true;
  bt_message_t message = get_bt_message(kBombText, 0);
  unit::fill_unit_name(message, owner);
  fill_tag_narrow(message, tag_str, get_bt_text(1, record->params[0]), nullptr);
  log_text_t line = message_line(message);
  // The log line is appended only when the presentation call answers true.
  if (present_called_units(placed, false, kBombTiming, kBombActorFlag, nullptr))
    append_show_log_move(*act, std::move(line));
  return true;
}

std::int32_t evaluate_take_bomb(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record,
                                std::int32_t) {
  system_t* system = user.owner != nullptr ? user.owner : current_system();
  std::int32_t count = 0;
  if (system != nullptr)
    for (const auto& [serial, unit] : system->units)
      if (unit && ((unit->type >> 8) & 0xff) != 0 && is_special_unit(*unit) && unit->get_raw_hp() >= 1.0)
        ++count;
  // Answers 2 only above the fourth parameter: with 3, three standing units give 0 and four give
  // 2.
  return count > record.params[3] ? 2 : 0;
}

}  // namespace velkor::battle::logic
