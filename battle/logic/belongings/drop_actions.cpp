/*
 * Takes items from the player's bag by scattering them, stripping worn ones onto the floor, or
 * just clearing who wears them. Each effect changes the bag first and builds log lines and
 * animation orders from what really happened, so a null action still gets the rule result.
 * Scattering runs in fixed stages: pick and place, break, then describe the flights. Bag positions
 * stay valid only while nothing is erased, so each loop that erases either walks backwards or
 * corrects its remaining indices. Random choices come from separate streams, so adding or moving a
 * draw changes later results.
 */
#include "battle/logic/belongings/drop_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/items/drop_orders.h"
#include "battle/act/stagings/stagings.h"
#include "battle_records/bt_text.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/logic/actions/execution_helpers.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/stratum/grid_distance.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "data/items/equipment.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "data/sections/game_variables.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/random_engine.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kFragileCategory = 0x21000061;
constexpr std::int32_t kPlacedItemMode = 6;

bool is_drop_target(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }
bool dropper_inert(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }

log_text_t item_line(std::int32_t message, const data::item_t& item) {
  bt_message_t text = get_bt_message(message, 0);
  data::format_item_label(text, item);
  return message_line(text);
}

// The position of the item worn in each masked slot that may be taken off.
std::vector<std::int32_t> removable_worn(std::int32_t race, std::int32_t mask) {
  std::vector<std::int32_t> positions;
  data::item_list_t& bag = data::bag();
  for (int slot = 0; slot < 3; ++slot) {
    // Bit n of the mask selects slot n: a mask of 5 looks at slots 0 and 2 and skips slot 1.
    if ((mask & (1 << slot)) == 0) continue;
    const std::int32_t position = data::find_worn_in_slot(bag, race, slot);
    // A negative position means the slot is empty. An item that may not be unequipped is left out
    // too, so an empty result means there is nothing to remove.
    if (position >= 0 && data::check_unequip(bag, position) == data::item_ok) positions.push_back(position);
  }
  return positions;
}

struct dropped_t {
  std::int32_t broken = 0;  // 0 intact; -k: k pieces of a stack broke; +k: all k pieces broke
  // Shared ownership keeps the floor item alive after break_fragile takes it off the floor, so its
  // serial can still be read for the fling.
  std::shared_ptr<unit::litem_t> floor_item;
  grid_point_t cell;
  // A copy from before breakage. Pieces are counted and labels are written from it, while the
  // floor item's own stack shrinks.
  data::item_t item;
  // The item's appearance on the floor, which its flight waits for.
  system_t::command_handle_t appearance;
};

// How a scattered item's flight ends (the fling's outcomes): it lies intact, it broke whole and
// goes, or some pieces of its stack broke and the rest lies.
constexpr std::int32_t kLiesIntact = 0;
constexpr std::int32_t kBrokeWhole = 1;
constexpr std::int32_t kPartlyBroken = 2;

// The items fly from the centre of the dropping unit's area; a later drop of the same use joins
// the same fling.
act::fling_t fling_of(const act::action_t& action, const grid_rect_t& area) {
  if (action.fling) return *action.fling;
  act::fling_t fling;
  fling.centre = rect_center(area);
  return fling;
}

// Fragile pieces break on landing: one unit per piece, shuffled on a copy of the drop stream.
void break_fragile(system_t& world, std::vector<dropped_t>& drops) {
  // Holds one drop index per fragile piece: a stack of 3 at drop 0 and a single item at drop 2
  // give {0, 0, 0, 2}, so larger stacks are hit in proportion to their size.
  std::vector<std::size_t> pieces;
  for (std::size_t i = 0; i < drops.size(); ++i) {
    const data::item_t& item = drops[i].item;
    const std::int32_t kind = item.item_type();
    if (item.info == nullptr || item.info->family_id != kFragileCategory || kind < 6 || kind > 10) continue;
    // The lower bound of 1 lets an item whose count is 0 still stand for one piece.
    pieces.insert(pieces.end(), static_cast<std::size_t>(std::max(1, item.count())), i);
  }
  const std::uint32_t breaking = roll_drop_count(static_cast<std::uint32_t>(pieces.size()));
  if (breaking == 0) return;
  // The shuffle runs on a generator started from the stored word, while the word itself moves on
  // by exactly one step. Later users of the stream therefore don't depend on how many pieces were
  // shuffled here.
  std::uint32_t& word = data::rule_stream_word(data::dungeon_state_for_write(), rule_stream_t::drop);
  xorshift32_t generator(word);
  word = xorshift32_t(word).next();
  // Gives draw_uniform_int_from a next() of 31-bit values, which must agree with the maximum
  // 0x7fffffff passed to it below.
  struct source31_t {
    xorshift32_t& generator;
    std::uint32_t next() { return generator.next31(); }
  } source{generator};
  for (std::size_t i = 1; i < pieces.size(); ++i)
    std::swap(pieces[i], pieces[static_cast<std::size_t>(
                             draw_uniform_int_from(source, 0, static_cast<std::int32_t>(i), 0x7fffffffu))]);
  // After the shuffle the first pieces are the broken ones. One drop can come up several times,
  // once for each of its pieces.
  for (std::size_t k = 0; k < std::min<std::size_t>(breaking, pieces.size()); ++k) {
    dropped_t& drop = drops[pieces[k]];
    // A positive count means this floor item has already gone, so it must not be erased twice.
    if (drop.broken > 0 || !drop.floor_item) continue;
    data::item_t& lying = drop.floor_item->item;
    if (!lying.is_equipment() && lying.stack_count > 1) {
      --lying.stack_count;
      --drop.broken;
    } else {
      world.lowers.erase_serial(drop.floor_item->serial);
      // The sign flips when the last piece breaks: a stack of 3 losing everything goes 0, -1, -2
      // and then +3, while one losing two pieces stops at -2 and still lies there.
      drop.broken = std::abs(drop.broken) + 1;
    }
  }
}

}  // namespace

bool drop_items_t::apply(act::subject_t& subject, target_entry_t& target) {
  // The null test on the unit comes before the tests that dereference it. Nothing has been changed
  // or drawn when this returns false.
  if (subject.hit_level < 2 || !target.unit || target.unit->get_raw_hp() < 1.0 ||
      dropper_inert(*target.unit) || !is_drop_target(*target.unit) || world == nullptr)
    return false;
  unit::unit_t& unit = *target.unit;
  // Passive 12 protects the whole bag. With a zero in the record's field at 40 the hit is also
  // lowered to 1, below the level of 2 that apply asks for.
  if (unit.has_passive(12)) {
    if (int_at(record, 40) == 0) subject.hit_level = 1;
    return false;
  }
  std::vector<data::item_t>& records = data::bag().modify();
  // Positions are shuffled instead of the records, so the items that stay behind keep their order
  // in the bag.
  std::vector<std::int32_t> order(records.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
  shuffle_from(rule_stream_t::item_drop, order);
  // The limit is either fixed or drawn from the range up to the second field. Zero or less means
  // no limit, because the countdown below only starts from 1 or more.
  std::int32_t limit = int_at(record, 32);
  if (limit < int_at(record, 36)) limit = draw_uniform_int({limit, int_at(record, 36)});
  std::vector<dropped_t> drops;
  for (std::size_t next = 0; next < order.size(); ++next) {
    const std::int32_t index = order[next];
    // Copied, because the record is erased further down while the item is still needed for its
    // label.
    const data::item_t item = records[static_cast<std::size_t>(index)];
    if (item.info == nullptr || (item.is_equipment() && item.wearer != 0)) continue;
    const free_cell_t cell = find_free_grid_near({unit.area.x0, unit.area.z0}, unit.dir,
                                                 item_placement_query(*world, *item.info), 1);
    std::shared_ptr<unit::litem_t> placed;
    system_t::command_handle_t appearance;
    if (cell.found) {
      placed = world->add_item(*item.info, {cell.x, cell.z}, kPlacedItemMode, item, &appearance).item;
    }
    // An item that finds no cell or no floor item stays in the bag.
    if (!placed) continue;
    // The item leaves the bag only after its floor copy exists, so a failed placement loses
    // nothing.
    drops.push_back({0, placed, {cell.x, cell.z}, item, std::move(appearance)});
    records.erase(records.begin() + index);
    // Erasing moves the later records down by one, so the pending indices must follow: after index
    // 2 goes, a waiting 3 becomes 2 while a waiting 0 stays.
    for (std::size_t later = next + 1; later < order.size(); ++later)
      if (order[later] > index) --order[later];
    // Only items that reached the floor count against the limit; worn ones and those without a
    // cell are passed over for free.
    if (limit >= 1 && --limit == 0) break;
  }
  const bool preset = context != nullptr && context->floor_object_record != nullptr;
  if ((int_at(record, 40) == 0 || preset) && subject.info != nullptr &&
      (unit::info_byte(subject.info, 70) & 0x20) != 0 && act != nullptr && (act->flags & 0x01) != 0)
    subject.codes.push_back(13);
  // Runs once after all placements, so the pieces of every drop are shuffled together and the
  // entries below know their final outcome.
  break_fragile(*world, drops);
  if (act != nullptr && !drops.empty()) {
    act::fling_t fling = fling_of(*act, unit.area);
    for (const dropped_t& drop : drops) {
      act::fling_entry_t entry;
      entry.unit = drop.floor_item->serial;
      entry.busy = drop.appearance;
      entry.target_cell = drop.cell;
      if (drop.broken != 0) {
        // One broken piece uses message 246 without a number; three use 247 with 3 filled in.
        const std::int32_t count = std::abs(drop.broken);
        bt_message_t text = get_bt_message(count < 2 ? 246 : 247, 0);
        data::format_item_label(text, drop.item);
        if (count >= 2) fill_num(text, count);
        entry.outcome = drop.broken > 0 ? kBrokeWhole : kPartlyBroken;
        entry.text = to_narrow_text(text);
      } else {
        entry.outcome = kLiesIntact;
      }
      fling.entries.push_back(std::move(entry));
    }
    // The action holds its fling as const, so an extended copy replaces it. Entries from an
    // earlier drop stay in front of the new ones.
    act->fling = std::make_shared<const act::fling_t>(std::move(fling));
  }
  unit.reset_caches();
  // Logged even when no item could be dropped, and the effect still counts as applied.
  if (act != nullptr) append_show_log(*act, message_line(get_bt_message(104, 0)));
  return true;
}

// Strips the first player target found among the targets. It returns true on every path, including
// when there is no such target or nothing falls.
bool drop_equip_t::before_compute(const targets_t& targets) {
  const auto found = std::find_if(targets.begin(), targets.end(), [](const target_entry_t* entry) {
    return entry != nullptr && entry->unit && is_drop_target(*entry->unit);
  });
  if (found == targets.end() || world == nullptr) return true;
  unit::unit_t& unit = *(*found)->unit;
  const std::int32_t race = unit::wearer_key(unit);
  const std::int32_t mask = int_at(record, 32);
  // With both fields zero the only candidate cell is the one at the unit's corner; otherwise the
  // whole grid is ranked by distance. The message follows the same choice.
  const bool in_place = int_at(record, 36) == 0 && int_at(record, 40) == 0;
  const std::int32_t message = in_place ? 228 : 221;
  struct candidate_t {
    grid_point_t cell;
    std::int32_t rank;
  };
  std::vector<candidate_t> cells;
  bool built = false;
  std::vector<std::int32_t> placed;
  std::vector<std::weak_ptr<driver::node_t>> appearances;
  std::vector<log_text_t> lines;
  auto counter = std::make_shared<int>(0);
  std::vector<data::item_t>& records = data::bag().modify();
  // Walking from the end keeps the smaller indices valid when a record is erased.
  for (std::int32_t index = static_cast<std::int32_t>(records.size()) - 1; index >= 0; --index) {
    const data::item_t item = records[static_cast<std::size_t>(index)];
    const std::int32_t kind = item.item_type();
    // Kinds 7 to 9 map to mask bits 0 to 2, so kind 8 is tested against bit 1. Cursed items stay
    // worn.
    if (!item.is_equipment() || item.wearer != race || item.wearer == 0 || kind < 7 || kind > 9 ||
        item.is_cursed() || (mask & (1 << (kind - 7))) == 0)
      continue;
    // The cell list is built for the first item that qualifies and then shared by the rest, so a
    // use that strips nothing scans no grid.
    if (!built) {
      built = true;
      if (in_place) {
        cells.push_back({{unit.area.x0, unit.area.z0}, 1});
      } else {
        const grid_size_t size = current_grid_size();
        for (std::int32_t z = 1; z < static_cast<std::int32_t>(size.height); ++z)
          for (std::int32_t x = 1; x < static_cast<std::int32_t>(size.width); ++x) {
            const std::int32_t distance = chebyshev_distance({x, z}, unit.area);
            // Distances 1 to 3 rank as themselves, the unit's own area ranks 4 and anything
            // farther 5. An item thus lands beside the unit first, under it next, and far away
            // last.
            cells.push_back({{x, z}, distance == 0 ? 4 : distance <= 3 ? distance : 5});
          }
        // A copy of the unit's generator, so this shuffle doesn't advance the original. A user
        // without an AI gets a default-constructed one.
        Xorshift::xorshift_t<64> generator = user != nullptr && user->unit && user->unit->ai
                                                 ? user->unit->ai->skill_rng
                                                 : Xorshift::xorshift_t<64>();
        shuffle_forward(cells.begin(), cells.end(), generator);
        // The sort has to be stable: it keeps the shuffled order among cells of equal rank, which
        // is what makes the choice random.
        std::stable_sort(cells.begin(), cells.end(),
                         [](const candidate_t& a, const candidate_t& b) { return a.rank < b.rank; });
      }
    }
    // The item's own placement mode: the unit it falls from never blocks its cell.
    const placement_query_t query = item_placement_query(*world, *item.info);
    const auto cell = std::find_if(cells.begin(), cells.end(), [&](const candidate_t& candidate) {
      return world->can_enter(candidate.cell, query.kind_id, query.size, query.move_mode,
                              query.doorway_rule != 0);
    });
    // With no cell to enter, the item stays worn and in the bag.
    if (cell == cells.end()) continue;
    data::item_t taken = item;
    // The floor copy must no longer name a wearer; the bag record is untouched until the placement
    // has worked.
    taken.wearer = 0;
    system_t::command_handle_t handle;
    auto lying = world->add_item(*item.info, cell->cell, kPlacedItemMode, taken, &handle).item;
    if (!lying) continue;
    // Passives that came from the worn item must be worked out again, whether or not there is an
    // action to show it.
    data::invalidate_player_passives();
    placed.push_back(lying->serial);
    appearances.push_back(handle);
    lines.push_back(item_line(message, taken));
    records.erase(records.begin() + index);
    // A used cell is removed, so no two items of one use are given the same cell.
    cells.erase(cell);
  }
  if (placed.empty() || act == nullptr) return true;
  append_suborder(*act, std::make_shared<act::drop_items_t>(std::move(placed), counter, std::move(appearances)));
  unit.reset_caches();
  for (log_text_t& line : lines) append_show_log_move(*act, std::move(line));
  // The counter is shared with the drop suborder above; here its ownership is passed on as an
  // untyped pointer.
  append_discard_object<4>(*act, std::shared_ptr<void>(counter));
  return true;
}

bool unequip_t::is_hit(target_entry_t& target) {
  if (!target.unit || !is_drop_target(*target.unit)) return false;
  // Nothing removable is a miss before the cached test is reached, so no chance is drawn for it.
  if (removable_worn(unit::wearer_key(*target.unit), int_at(record, 32)).empty()) return false;
  // The test answers 0 for a hit and 1 for a miss.
  return cached_hit(target.unit.get(), [&] {
    const double chance = float_at(record, 52);
    // NaN counts as certain. Without this check it would fail both comparisons and end as a miss
    // after the draw.
    if (std::isnan(chance) || chance >= 1.0) return 0;
    if (chance <= 0.0) return 1;
    return draw_real(target_stream(side_byte_b(*target.unit))) < chance ? 0 : 1;
  });
}

bool unequip_t::apply(act::subject_t& subject, target_entry_t& target) {
  // is_hit also rejects a null unit, so it has to come before the dereference. Its roll is cached,
  // so asking again doesn't draw again.
  if (subject.hit_level < 2 || !is_hit(target) || !is_drop_target(*target.unit)) return false;
  std::vector<log_text_t> lines;
  // Only the wearer is cleared and no record is erased, so the collected positions hold for the
  // whole loop.
  for (const std::int32_t position : removable_worn(unit::wearer_key(*target.unit), int_at(record, 32))) {
    data::item_t& item = data::bag().modify()[static_cast<std::size_t>(position)];
    lines.push_back(item_line(228, item));
    if (item.is_equipment() && item.wearer != 0) {
      item.wearer = 0;
      data::invalidate_player_passives();
    }
  }
  if (lines.empty()) return false;
  target.unit->reset_caches();
  if (act != nullptr)
    for (log_text_t& line : lines) append_show_log_move(*act, std::move(line));
  return true;
}

}  // namespace velkor::battle::logic
