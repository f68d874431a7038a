/*
 * Changes unit levels and the curse flag on worn bag equipment, and queues follow-up skills. The
 * level and curse effects test a target in is_hit and change it in apply; the others ignore the
 * target list and act once, before or after it is computed. Equipment is reached through the
 * shared bag section, and modify() is called on it before a flag is written. Log lines and the
 * level-up suborder are written only when there is an act to hold them.
 */
#include "battle/logic/actions/level_actions.h"

#include <algorithm>
#include <cmath>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/context/condition_flags.h"
#include "battle/logic/damage/miss_tests.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/unit/properties.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

log_text_t unit_line(std::int32_t message_id, const unit::unit_t& unit) {
  bt_message_t message = get_bt_message(message_id, 0);
  unit::fill_unit_name(message, unit);
  // Building the string from c_str() ends the text at the first NUL character.
  return std::make_shared<const std::string>(to_narrow_text(message).c_str());
}

namespace {

bool is_the_player(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }
bool is_immune_unit(const unit::unit_t& unit) { return condition_flags::record_immune(unit.info); }
log_text_t item_line(std::int32_t message_id, std::int32_t item_id) {
  bt_message_t message = get_bt_message(message_id, 0);
  fill_id_name(message, item_id);
  return std::make_shared<const std::string>(to_narrow_text(message).c_str());
}

// Without base info the result is 0, which worn_items reads as any wearer.
std::int32_t wearer_of(const unit::unit_t& unit) { return unit.base_info != nullptr ? unit.base_info->id : 0; }

// Bag equipment worn by a wearer (any wearer for 0), optionally only the cursed items.
std::vector<data::item_t*> worn_items(std::int32_t wearer, bool cursed_only) {
  // The pointers refer to the bag's own records, so a flag written through them changes the bag.
  std::vector<data::item_t*> items;
  for (data::item_t& item : data::bag_section().records()) {
    if (!item.is_equipment() || item.wearer == 0) continue;
    if (wearer != 0 && item.wearer != wearer) continue;
    if (cursed_only && !item.is_cursed()) continue;
    items.push_back(&item);
  }
  return items;
}

bool trap_record_use(const use_context_t* context) {
  return context != nullptr && context->floor_object_record != nullptr;
}

}  // namespace

level_change_t change_level(unit::unit_t& unit, std::int32_t delta) {
  level_change_t change;
  // The gauge maximum and the HP must be read before set_level, because the HP gain below is
  // measured against them.
  const double old_gauge = unit.get_gauge_max_hp();
  const double hp = unit.get_raw_hp();
  change.from = unit.get_level();
  // The sum is made in 64 bits so that it cannot overflow before the clamp. Level 3 with a delta
  // of -5 gives -2, which is held at 1.
  const std::int64_t wanted = static_cast<std::int64_t>(change.from) + delta;
  const auto level = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 1, INT32_MAX));
  change.kind = unit.set_level(level).kind;
  // The level is read back instead of taken from the request, so `changed` tells what the unit
  // really ended up with.
  change.to = unit.get_level();
  change.changed = change.to != change.from;
  if (!change.changed) return change;
  // Each maximum is floored before subtracting: from 20.6 to 23.4 the gain is 23 - 20 = 3, not
  // 2.8. A lost level gives no positive gain, so the HP is not touched here.
  const double gained = std::floor(unit.get_gauge_max_hp()) - std::floor(old_gauge);
  if (gained >= 1.0) unit.set_hp(hp + gained, false, unit.get_max_hp());
  change.text = unit_line(change.to > change.from ? 3 : 4, unit);
  return change;
}

std::int32_t level_t::delta_for(const unit::unit_t& unit) const {
  // The record holds one delta per side, so the same effect can raise one side and lower another.
  return record->params[side_index(side_byte_b(unit))];
}

bool level_t::is_hit(target_entry_t& target) {
  unit::unit_t& unit = *target.unit;
  // 0 stands for a hit and 1 for a miss. A negative delta misses a unit already at level 1, a
  // positive one misses at the level cap, and a delta of 0 misses everyone.
  return cached_hit(&unit, [&]() -> std::int32_t {
    if (is_immune_unit(unit) || is_the_player(unit)) return 1;
    const std::int32_t delta = delta_for(unit);
    if (delta < 0) return unit.get_level() > 1 ? 0 : 1;
    if (delta > 0) return unit.get_level() < unit.get_level_cap() ? 0 : 1;
    return 1;
  });
}

bool level_t::apply(act::subject_t& subject, target_entry_t& target) {
  unit::unit_t& unit = *target.unit;
  // Immunity and the player are tested again here, so a hit level above 1 alone is not enough to
  // change them.
  if (subject.hit_level <= 1 || unit.get_raw_hp() < 1.0 || is_immune_unit(unit) || is_the_player(unit)) return false;
  level_change_t change = change_level(unit, delta_for(unit));
  if (change.changed && act != nullptr) {
    // Filled after the change, so the suborder carries the new level, HP and danger state.
    auto levelup = std::make_shared<act::show_levelup_t>();
    levelup->target = static_cast<std::uint8_t>(unit.type & 0xff);
    levelup->serial = unit.serial;
    levelup->area = unit.area;
    levelup->level = change.to;
    levelup->hp = unit.get_raw_hp();
    levelup->max_hp = unit.get_max_hp();
    levelup->danger = unit.is_in_danger();
    act->extra_suborders.push_back(levelup);
    append_show_log<8>(*act, change.text);
  }
  return true;
}

bool curse_t::is_hit(target_entry_t& target) { return curse_miss_test(*record, verdicts, target) == 0; }

// Works in two modes. With NaN as the chance, every item the target wears is cursed or freed,
// depending on params[0]; with a number, one randomly drawn cursed item is freed.
bool curse_t::apply(act::subject_t& subject, target_entry_t& target) {
  unit::unit_t& unit = *target.unit;
  const float p = chance();
  // NaN is the only value that differs from itself, so this is true for NaN alone.
  if (!(p == p)) {
    if (subject.hit_level <= 1 || !is_hit(target)) return false;
    const bool curse = record->params[0] != 0;
    const std::vector<data::item_t*> items = worn_items(wearer_of(unit), false);
    if (!items.empty()) data::bag_section().modify();
    for (data::item_t* item : items) {
      if (curse) {
        item->flags |= data::item_t::kCursed;
      } else {
        item->flags &= ~data::item_t::kCursed;
      }
    }
    if (act != nullptr) append_show_log_move(*act, unit_line(curse ? 82 : 84, unit));
    if (trap_record_use(context)) subject.codes.push_back(13);
    return true;
  }
  // The user's own cursed items come first. Without a user, or when the user wears none, the items
  // of any wearer are taken.
  std::vector<data::item_t*> items =
      worn_items(user != nullptr && user->unit ? wearer_of(*user->unit) : 0, true);
  if (items.empty()) items = worn_items(0, true);
  if (items.empty()) {
    if (act != nullptr) append_show_log_move(*act, unit_line(145, unit));
    return false;
  }
  // The draw comes before the hit test, so a miss uses it up as well and its log line can name the
  // item.
  data::item_t* picked = items[static_cast<std::size_t>(
      draw_below(rule_stream_t::general, static_cast<std::int32_t>(items.size())))];
  if (subject.hit_level > 1 && is_hit(target)) {
    data::bag_section().modify();
    picked->flags &= ~data::item_t::kCursed;
    if (act != nullptr) append_show_log_move(*act, item_line(83, picked->id));
    if (trap_record_use(context)) subject.codes.push_back(13);
    return true;
  }
  if (act != nullptr) append_show_log_move(*act, item_line(146, picked->id));
  return false;
}

bool decurse_t::before_compute(const targets_t&) {
  if (user == nullptr || !user->unit) return true;
  const std::int32_t category = record->params[0];
  const std::int32_t wearer = wearer_of(*user->unit);
  // This value stands for all categories: every worn item is freed under a single line, which is
  // written even when nothing was worn. Any other category frees only cursed items of that type,
  // with a line for each.
  if (category == static_cast<std::int32_t>(0x80000000u)) {
    const std::vector<data::item_t*> items = worn_items(wearer, false);
    if (!items.empty()) data::bag_section().modify();
    for (data::item_t* item : items) item->flags &= ~data::item_t::kCursed;
    if (act != nullptr) append_show_log_move(*act, unit_line(84, *user->unit));
    return true;
  }
  for (data::item_t* item : worn_items(wearer, true)) {
    if (item->item_type() != category) continue;
    data::bag_section().modify();
    item->flags &= ~data::item_t::kCursed;
    if (act != nullptr) append_show_log_move(*act, item_line(83, item->id));
  }
  return true;
}

bool reset_hunger_t::before_compute(const targets_t&) {
  if (world != nullptr) world->follow_ups.hunger = 0;
  return true;
}

void handover_t::after_compute(const targets_t&, std::int32_t) {
  const info::skillinf_t* skill = info::find_skillinf(record->params[0]);
  if (skill == nullptr || world == nullptr) return;
  std::vector<handover_entry_t>& heap = world->follow_ups.handovers;
  heap.push_back({skill, 0, -1, record->params[1], false});
  // The vector is kept as a heap ordered by handover_after, so code that pops from it must use the
  // same comparison.
  if (heap.size() > 1) std::push_heap(heap.begin(), heap.end(), handover_after);
}

void ensuite_t::after_compute(const targets_t&, std::int32_t) {
  const info::skillinf_t* skill = info::find_skillinf(record->params[0]);
  if (skill == nullptr || world == nullptr || user == nullptr || !user->unit || !is_the_player(*user->unit)) return;
  std::deque<pending_use_t>& queue = world->follow_ups.pending_uses;
  // queue.empty() is evaluated before the push, so the flag is true only for an entry that starts
  // the queue.
  queue.push_back({skill, queue.empty()});
}

std::int32_t curse_suitability(const unit::unit_t&, const unit::unit_t& target, const info::skillinf_t& record) {
  if ((target.type & 0x02) != 0 && !is_the_player(target)) return 2;
  if (!is_the_player(target)) return 0;
  if (record.params[0] == 0) return 0;
  // One uncursed item is enough for 0, since there is still something to curse. A player who wears
  // nothing passes the loop and gives 2.
  for (const data::item_t* item : worn_items(wearer_of(target), false))
    if (!item->is_cursed()) return 0;
  return 2;
}

}  // namespace velkor::battle::logic
