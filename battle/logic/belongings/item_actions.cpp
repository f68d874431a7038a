/*
 * Edits item records directly and logs what changed. Each effect looks up its items, keeps a copy
 * of the old state where a message needs it, changes the record, and invalidates the player's
 * passives when worn equipment was altered. Burning is split in three: burn_count settles the
 * number, the two burn functions remove items and fill a map from id to count, and show_burnt
 * turns that map into lines and orders. All burners of one use draw from the same generator, the
 * player first, so their order affects the results.
 */
#include "battle/logic/belongings/item_actions.h"

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/orders/items/burn_item.h"
#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/logic/actions/action_order.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/unit/enemy.h"
#include "battle/unit/properties.h"
#include "battle_records/weighted_choice.h"
#include "data/items/item_list.h"
#include "data/items/item_making.h"
#include "data/items/item_text.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kScrollCategory = 0x21000062;
constexpr std::int32_t kRefineCapConfig = 10;

void append_line(action_t& action, const bt_message_t& text) {
  if (action.act != nullptr) append_show_log(*action.act, message_line(text));
}

// Gives 0 when there is no user, unit or info, which worn_by takes as nobody.
std::int32_t user_info_id(const action_t& action) {
  if (action.user == nullptr || !action.user->unit || action.user->unit->info == nullptr) return 0;
  return action.user->unit->info->id;
}

bool worn_by(const data::item_t& item, std::int32_t wearer) {
  // The test against 0 matters because an item nobody wears has wearer 0 and would otherwise match
  // a missing user.
  return item.info != nullptr && item.is_equipment() && wearer != 0 && item.wearer == wearer;
}

// The bag entry a used item names: at its index when that holds the id; else the first known
// one of the id; else the first of the id.
std::int32_t used_bag_entry(const std::vector<data::item_t>& records, std::int32_t id, std::int32_t index) {
  // The given index is only a hint and counts when the entry there still holds the id. The sign is
  // checked before the cast to an unsigned size.
  if (index >= 0 && static_cast<std::size_t>(index) < records.size() && records[index].id == id) return index;
  std::int32_t first = -1;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const data::item_t& item = records[i];
    if (item.id != id) continue;
    // The flag of the kind is consulted only when the item carries neither mark, so an explicit
    // unidentified mark outweighs it.
    const std::uint32_t knowledge = item.flags & (data::item_t::kUnidentified | data::item_t::kIdentified);
    const bool known = (item.flags & data::item_t::kIdentified) != 0 ||
                       (knowledge == 0 && item.info != nullptr && (byte_at(item.info, 68) & 0x01) != 0);
    if (known) return static_cast<std::int32_t>(i);
    if (first < 0) first = static_cast<std::int32_t>(i);
  }
  return first;
}

// c >= 1 passes without a draw, c <= 0 fails; else one real below c.
bool roll(xorshift32_t& generator, double c) {
  if (c >= 1.0) return true;
  if (c <= 0.0) return false;
  return generator.canonical_real() < c;
}

// How many items a burner loses: 0 or 1, and in target mode 2 or 3 by the record's weights.
std::int32_t burn_count(xorshift32_t& generator, const info::skillinf_t* record, bool target_mode) {
  if (!roll(generator, float_at(record, 52))) return 0;
  if (!target_mode) return 1;
  // These are chances given that the first item already burns. With 0.2 and 0.1 the sum is 0.3;
  // passing it leads to a second roll at 1/3, so two burn in 0.2 of cases, three in 0.1 and one in
  // 0.7.
  const double two = float_at(record, 56);
  const double three = float_at(record, 60);
  const double sum = two + three;
  // Written as a negation so that NaN also ends here; it keeps the division below from having a
  // zero divisor.
  if (!(sum > 0.0) || !roll(generator, sum)) return 1;
  return roll(generator, three / sum) ? 3 : 2;
}

// The test for a positive stack also guarantees that a bag candidate's weight is above zero.
bool burnable(const data::item_t& item) {
  return item.info != nullptr && item.info->family_id == kScrollCategory && !item.is_equipment() &&
         item.stack_count > 0;
}

using burnt_t = std::map<std::int32_t, std::int32_t>;

// The weighted pick among candidates (index, weight); -1 when there is none.
std::int32_t pick_candidate(xorshift32_t& generator,
                            const std::vector<data::weighted_entry_t<std::int32_t>>& list) {
  const std::int32_t* picked =
      pick_weighted_range(generator, std::span<const data::weighted_entry_t<std::int32_t>>(list));
  return picked != nullptr ? *picked : -1;
}

void burn_from_bag(xorshift32_t& generator, std::int32_t n, std::int32_t kept_index, burnt_t& burnt) {
  std::vector<data::item_t>& records = data::bag().modify();
  for (std::int32_t round = 0; round < n; ++round) {
    // The list is rebuilt each round because the previous one changed counts or positions. Stacks
    // of 3 and 1 are picked with chances 3/4 and 1/4.
    std::vector<data::weighted_entry_t<std::int32_t>> list;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (!burnable(records[i])) continue;
      // The entry being used keeps its last piece; with more than one it can burn like the others.
      if (static_cast<std::int32_t>(i) == kept_index && records[i].stack_count <= 1) continue;
      list.push_back({static_cast<double>(records[i].stack_count), static_cast<std::int32_t>(i)});
    }
    const std::int32_t index = pick_candidate(generator, list);
    // Running out of scrolls ends the burning early, so fewer than n may be lost.
    if (index < 0) return;
    data::item_t& item = records[static_cast<std::size_t>(index)];
    // Counted before the erase below, which invalidates the reference to the item.
    ++burnt[item.id];
    if (item.stack_count > 1) {
      --item.stack_count;
      continue;
    }
    records.erase(records.begin() + index);
    // The kept index follows its entry: kept at 5, it becomes 4 when entry 2 is erased.
    if (kept_index > index) --kept_index;
  }
}

void burn_carried(xorshift32_t& generator, std::int32_t n, std::deque<data::item_t>& carried,
                  burnt_t& burnt) {
  for (std::int32_t round = 0; round < n; ++round) {
    std::vector<data::weighted_entry_t<std::int32_t>> list;
    for (std::size_t i = 0; i < carried.size(); ++i)
      if (burnable(carried[i]))
        list.push_back({static_cast<double>(carried[i].count()), static_cast<std::int32_t>(i)});
    const std::int32_t index = pick_candidate(generator, list);
    if (index < 0) return;
    ++burnt[carried[static_cast<std::size_t>(index)].id];
    // Here a picked entry is removed whole and counted once, whereas the bag version takes a
    // single piece off a stack.
    carried.erase(carried.begin() + index);
  }
}

template <int Timing>
void show_burnt(act::action_t& action, const unit::unit_t& burner, const burnt_t& burnt) {
  // All log lines go in before any burn order, both in ascending order of item id, with one line
  // per id however many burned.
  for (const auto& [id, count] : burnt) {
    bt_message_t text = get_bt_message(86, 0);
    unit::fill_unit_name(text, burner);
    fill_id_name(text, id);
    fill_num(text, count);
    append_show_log_move<Timing>(action, message_line(text));
  }
  for (const auto& [id, count] : burnt)
    append_suborder(action, std::make_shared<act::burn_item_t<Timing>>(burner.serial, burner.area.x0,
                                                                       burner.area.z0, id));
}

void show_burnt(act::action_t* action, bool target_mode, const unit::unit_t& burner, const burnt_t& burnt) {
  if (action == nullptr || burnt.empty()) return;
  // The timing is a template argument, so the runtime mode has to choose between two
  // instantiations.
  if (target_mode)
    show_burnt<6>(*action, burner, burnt);
  else
    show_burnt<3>(*action, burner, burnt);
}

}  // namespace

bool sweets_t::before_compute(const targets_t&) {
  // All the refusals, down to the empty candidate list, come before the draw, so a failed use
  // changes no record and leaves the sweets stream alone.
  if (context == nullptr || context->item_id == 0) return false;
  const std::int32_t entry_index =
      used_bag_entry(data::bag().records(), context->item_id, context->point_or_index);
  if (entry_index < 0) return false;
  std::vector<const info::unitinf_t*> candidates;
  for (const info::unitinf_t& info : fld_table<info::unitinf_t>().records())
    if ((byte_at(&info, 74) & 0x02) != 0) candidates.push_back(&info);
  if (candidates.empty()) return false;
  const std::uint32_t x = draw_word(rule_stream_t::sweets);
  // The lowest bit is dropped before the remainder is taken: with 5 candidates a word of 15 gives
  // 7, and 7 % 5 picks index 2.
  const info::unitinf_t* picked = candidates[(x >> 1) % candidates.size()];
  data::item_t& entry = data::bag().modify()[static_cast<std::size_t>(entry_index)];
  const std::int32_t old_id = entry.id;
  // Done while the entry still has its old id, so both the old kind and the new one become known.
  if (old_id != 0) {
    entry.flags = (entry.flags & ~data::item_t::kUnidentified) | data::item_t::kIdentified;
    identify_item_kind(old_id);
    identify_item_kind(picked->id);
  }
  const info::unitinf_t* old_info = entry.info;
  entry.info = picked;
  entry.id = picked->id;
  // An entry without info has no old name to show, so it takes the message with one name; the
  // other is filled with the old name first, then the new one.
  bt_message_t text = get_bt_message(old_info == nullptr ? 248 : 249, 0);
  if (old_info != nullptr) fill_id_name(text, old_id);
  fill_id_name(text, picked->id);
  if (act != nullptr) append_show_log_move(*act, message_line(text));
  return true;
}

bool refine_t::before_compute(const targets_t&) {
  const std::int32_t wearer = user_info_id(*this);
  const std::int32_t type = int_at(record, 36);
  std::vector<data::item_t>& records = data::bag().records();
  // Only the first matching worn item is refined, even if several have the type.
  const auto found = std::find_if(records.begin(), records.end(), [&](const data::item_t& item) {
    return worn_by(item, wearer) && item.info->kind == type;
  });
  if (found == records.end()) return false;
  data::item_t& item = data::bag().modify()[static_cast<std::size_t>(found - records.begin())];
  const data::item_t before = item;
  const std::int32_t cap = get_config_int(kRefineCapConfig, 99);
  // The sum is made in 64 bits so that it can't overflow before the cap applies. Level 98 plus 3
  // with a cap of 99 gives 99.
  const std::int32_t level =
      static_cast<std::int32_t>(std::min<std::int64_t>(cap, std::int64_t{before.level} + int_at(record, 32)));
  item.level = level;
  if (level != before.level) data::invalidate_player_passives();
  // Only a real rise is logged, with the gain after capping: going from 98 to 99 reports 1,
  // whatever the record asked for. The label shows the item as it was before.
  if (level > before.level) {
    bt_message_t text = get_bt_message(99, 0);
    data::format_item_label(text, before);
    fill_num(text, level - before.level);
    append_line(*this, text);
  }
  return true;
}

bool append_t::before_compute(const targets_t&) {
  // A zero in this field turns the effect off while still reporting success.
  if (int_at(record, 36) == 0) return true;
  const std::int32_t wearer = user_info_id(*this);
  const std::int32_t ability = int_at(record, 32);
  for (data::item_t& item : data::bag().modify()) {
    // Every worn item of kind 7 is tried, not just the first.
    if (!worn_by(item, wearer) || item.info->kind != 7) continue;
    const data::item_t before = item;
    // A refused ability leaves no message and the loop goes on.
    if (!data::add_ability(item, ability)) continue;
    data::invalidate_player_passives();
    const std::int32_t message = ability == 0x29 ? 81 : ability == 0x13 ? 100 : 101;
    bt_message_t text = get_bt_message(message, 0);
    data::format_item_label(text, before);
    // Only message 101 names the item twice, before and after the change.
    if (message == 101) data::format_item_label(text, item);
    append_line(*this, text);
  }
  return true;
}

bool cremation_t::before_compute(const targets_t& targets) {
  // Zero means that the targets burn; any other value burns only the user, and only if that is the
  // player.
  const bool target_mode = int_at(record, 32) == 0;
  std::shared_ptr<unit::unit_t> player;
  std::vector<unit::enemy_unit_t*> enemies;
  if (target_mode) {
    for (const target_entry_t* target : targets) {
      if (target == nullptr || !target->unit) continue;
      if ((target->unit->type & 0x01) != 0) {
        player = target->unit;
      } else if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(target->unit.get());
                 enemy != nullptr && !enemy->get_npc_status().carried.empty()) {
        enemies.push_back(enemy);
      }
    }
  } else if (user != nullptr && user->unit && (user->unit->type & 0x01) != 0) {
    player = user->unit;
  }
  std::uint32_t& word = data::rule_stream_word(data::dungeon_state_for_write(), rule_stream_t::item_burning);
  xorshift32_t generator(word);
  // The stored word advances by one step per use, even if nobody burns, while the local generator
  // makes as many draws as the burners need.
  word = xorshift32_t(word).next();
  if (player) {
    const std::int32_t n = burn_count(generator, record, target_mode);
    // When the player burns through their own use, the used entry's index is protected; in other
    // cases -1 matches no entry.
    const bool consumes = user != nullptr && user->unit == player && context != nullptr;
    const std::int32_t kept = consumes ? context->point_or_index : -1;
    burnt_t burnt;
    burn_from_bag(generator, n, kept, burnt);
    show_burnt(act, target_mode, *player, burnt);
  }
  for (unit::enemy_unit_t* enemy : enemies) {
    const std::int32_t n = burn_count(generator, record, target_mode);
    burnt_t burnt;
    burn_carried(generator, n, enemy->get_npc_status().carried, burnt);
    show_burnt(act, target_mode, *enemy, burnt);
  }
  return true;
}

}  // namespace velkor::battle::logic
