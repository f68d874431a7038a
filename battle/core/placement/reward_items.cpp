// A boss's reward items: the tier's slots filled from the drop tables, a bonus by the reward
// value, and the spirit result. The item and acquisition generators are put back afterwards, so
// a reward never changes the battle's later draws.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "battle/core/placement/free_cell.h"
#include "battle/core/placement/reward_candidates.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "data/items/item_making.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle {

namespace {

constexpr std::int32_t kBonusA = 0x06300001;

// targets says how many candidates each slot should collect, and order names the slot each
// placement takes its item from. A slot stands in order as often as its target says, so the two
// must be changed together: in the first tier slot 0 has target 3 and is listed three times, and
// the nine entries allow at most nine items.
struct tier_t {
  std::array<std::int32_t, 8> targets;
  std::array<std::size_t, 9> order;
};
constexpr std::array<tier_t, 3> kTiers = {{
    {{3, 0, 0, 2, 1, 1, 1, 1}, {4, 5, 6, 0, 0, 0, 7, 3, 3}},
    {{3, 3, 0, 2, 1, 0, 0, 0}, {4, 1, 1, 0, 0, 0, 1, 3, 3}},
    {{2, 2, 2, 2, 1, 0, 0, 0}, {4, 1, 1, 0, 0, 2, 2, 3, 3}},
}};

struct rewarding_t {
  system_t& system;
  grid_point_t point;
  std::int32_t dir;
};

// Works on the item already lying on the floor, so added.item must not be null; both callers check
// it. The item is finished before its name is read for the footer, so the text shows the finished
// item. The finishing draws from rng_acq, which add_reward_item puts back.
void finish_reward_item(system_t& system, const system_t::added_item_t& added) {
  unit::litem_t& object = *added.item;
  data::note_identified_item(object.item.id);
  const info::floorinf_t* floor = system.floor_state ? system.floor_state->floor : nullptr;
  data::finish_made_item(object.item, floor, system.rng_acq.data(), system.difficulty,
                         unit::info_int(object.item.info, 28));
  system.add_item_actor(added.handle, object, {}, 0.0);
  if (system.view) system.view->footer_text(system.view->root(), object.serial, object.get_display_name().c_str());
}

// An identified bonus item on the first free cell near the point; false when none is free.
bool place_bonus_item(rewarding_t& context) {
  system_t& system = context.system;
  const std::int32_t id = kBonusA + draw_uniform_int_from(system.rng_item, 0, 7);
  const info::unitinf_t* record = info::find_unitinf(id);
  // An unknown id counts as done, not as a full floor, so the caller's loop goes on to its next
  // bonus.
  if (record == nullptr) return true;
  const free_cell_t cell =
      find_free_grid_near(context.point, context.dir, item_placement_query(system, *record), 0);
  if (!cell.found) return false;
  data::item_t item;
  item.id = record->id;
  item.info = record;
  item.flags = data::item_t::kIdentified;
  if (record->kind == 7 || record->kind == 8 || record->kind == 9) item.flags |= data::item_t::kEquipment;
  else item.stack_count = 1;
  const system_t::added_item_t added = system.add_item(*record, {cell.x, cell.z}, 3, item);
  if (added.item) finish_reward_item(system, added);
  return true;
}

}  // namespace

// Each step is chained to the handle returned by the one before: the item is raised, both waits
// and the delay run, and only then does it sink. Without a handle or a view nothing is shown.
void system_t::add_item_actor(const command_handle_t& handle, unit::litem_t& item, std::weak_ptr<void> watched,
                              double delay) {
  if (!handle || !view) return;
  command_handle_t step = view->set_height(*handle, item.serial, 2.0);
  step = view->wait_watch(*step, std::weak_ptr<void>());
  step = view->wait_watch(*step, std::move(watched));
  step = view->wait_time(*step, delay);
  view->subside(*step, item.serial, 1.0);
}

// The result packs two outcomes into one number: a positive value comes from a kotodama, a
// negative one is the youkon amount with its sign turned, and 0 is neither. Items that find no
// place do not alter it.
std::int32_t system_t::add_reward_item(grid_point_t point, std::int32_t dir, float value, std::int32_t race,
                                       bool second) {
  // Both copies must be taken before the first draw. They are put back by hand at the end, so an
  // early return added in between would leave the battle's generators advanced.
  const Xorshift::xorshift_t<64> saved_item = rng_item;
  const std::array<Xorshift::xorshift_t<64>, 4> saved_acq = rng_acq;

  if (point.x == kInvalidCoordinate || point.z == kInvalidCoordinate) {
    grid_rect_t room{0, 0, 0, 0};
    if (stratum && stratum->structure && !stratum->structure->rooms.empty()) room = stratum->structure->rooms.front();
    // The upper bound is exclusive, hence the -1: 4 to 11 covers cells 4 to 10 and gives 4 + 6 / 2
    // = 7. The empty room 0 to 0 gives 0, because -1 / 2 rounds towards zero.
    const auto middle = [](std::int32_t lo, std::int32_t hi) {
      return static_cast<std::int32_t>(lo + (static_cast<std::int64_t>(hi) - lo - 1) / 2);
    };
    if (point.x == kInvalidCoordinate) point.x = middle(room.x0, room.x1);
    if (point.z == kInvalidCoordinate) point.z = middle(room.z0, room.z1);
  }
  if (dir < 0 || dir > 7) dir = 4;

  reward_request_t request;
  request.exclude_marked = second;
  // The positions matter: the equipment class of record 10 fills slot 0, that of 20 slot 1 and
  // that of 30 slot 2.
  request.equipment_classes = {info::find_unitinf(10), info::find_unitinf(20), info::find_unitinf(30)};
  // Without an entry 13 the first tier is used. The clamp keeps tier - 1 inside kTiers whatever
  // the stored value is.
  const std::int32_t tier = data::ivalues().size() <= 13 ? 1 : std::clamp(data::get_signed(13), 1, 3);
  const tier_t& table = kTiers[static_cast<std::size_t>(tier - 1)];
  for (std::size_t slot = 0; slot < 8; ++slot) request.slots[slot].target = table.targets[slot];
  const std::int32_t key = difficulty ? difficulty->id : 0;
  // Every pass rolls the drop records anew until all slots have reached their targets. The limit
  // of 100 ends the loop when a slot cannot be filled. All slots start open, so a slot of target 0
  // may collect candidates in the first pass; the order does not name it, so they are never
  // placed.
  for (int pass = 0; pass < 100; ++pass) {
    collect_reward_candidates(*this, key, request);
    bool any_open = false;
    for (reward_slot_t& slot : request.slots) {
      slot.open = static_cast<std::int64_t>(slot.candidates.size()) < slot.target;
      any_open = any_open || slot.open;
    }
    if (!any_open) break;
  }

  // Each entry places at most one item. A candidate that finds no cell or is not added is dropped
  // and the next one of its slot is tried; what is left after the last entry is discarded.
  for (std::size_t number : table.order) {
    std::vector<data::item_t>& candidates = request.slots[number].candidates;
    while (!candidates.empty()) {
      // A copy, since the erase below would leave a reference to the front pointing at another
      // item.
      const data::item_t item = candidates.front();
      candidates.erase(candidates.begin());
      const free_cell_t cell = find_free_grid_around(point, dir, item_placement_query(*this, *item.info));
      if (!cell.found) continue;
      const added_item_t added = add_item(*item.info, {cell.x, cell.z}, 3, item);
      if (!added.item) continue;
      finish_reward_item(*this, added);
      break;
    }
  }

  const info::floorinf_t* floor = floor_state ? floor_state->floor : nullptr;
  // The value only decides whether there is a bonus at all; how many comes from the rate in the
  // difficulty record.
  if (value >= FLT_EPSILON && floor != nullptr) {
    float rate = 0.0f;
    if (difficulty != nullptr)
      std::memcpy(&rate, reinterpret_cast<const std::uint8_t*>(difficulty) + 124 + 4 * special_stage_column(floor),
                  sizeof rate);
    double p = rate;
    if (p > 0.0) {
      rewarding_t context{*this, point, dir};
      bool free_cells = true;
      // Splits the rate into certain bonuses and a chance for one more: 2.3 places two and leaves
      // 0.3 for the draw. The small addition lets a rate just under a whole number count as that
      // number, so 0.99995 gives k = 1 and no remainder.
      if (p > 0.9999) {
        const double k = std::floor(p + 0.00015);
        p = p > k ? p - k : 0.0;
        // Each bonus takes a cell of the ring: the loop ends at the first search that fails.
        for (double placed = 0.0; placed < k && free_cells; placed += 1.0) free_cells = place_bonus_item(context);
      }
      if (p > 0.0) {
        if (free_cells && rng_item.test_probability(p)) place_bonus_item(context);
      } else {
        rng_item.next();
      }
    }
  }

  std::int32_t result = 0;
  if (race != 0) {
    // The youkon is asked only when no kotodama came, so a reward never brings both.
    const std::int32_t kotodama = kotodama_drop(race, true);
    if (kotodama != 0) {
      // Bits 20 to 23 of the id: 0x12345678 would give 3.
      result = (kotodama >> 20) & 0xF;
    } else {
      const std::int32_t youkon = youkon_drop(true, false);
      if (youkon == 1 || youkon == 2) {
        const std::int32_t amount = get_reward_floor_record() != nullptr ? youkon_amount(youkon) : 1;
        result = amount > 0 ? -amount : 0;
      }
    }
  }

  // Only these two generators go back. The draws made for the spirits live in the dungeon state
  // and stay spent.
  rng_item = saved_item;
  rng_acq = saved_acq;
  return result;
}

}  // namespace velkor::battle
