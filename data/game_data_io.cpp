/*
 * Answers the screens' questions about the stored game data and carries out their item changes.
 * Level and status queries gather their figures into plain result structs. Item work comes in
 * pairs, a check that only reads and an operation that calls modify() on the list before changing
 * it. Callers are expected to ask the check first, since the operations repeat only part of it.
 */
#include "data/game_data_io.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "battle_records/bt_config.h"
#include "data/camp/camp_status.h"
#include "data/items/equipment.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/game_records_level.h"

namespace velkor::data {
namespace {

int32_t truncated(double value) {
  // Casting NaN or an out-of-range double to an integer is undefined, so those are settled first:
  // NaN gives 0 and 3e9 gives 2147483647. In range the fraction is dropped, so -12.9 gives -12.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool valid_index(item_list_t* list, int32_t index) {
  return list != nullptr && index >= 0 && static_cast<std::size_t>(index) < list->records().size();
}

int32_t plus_level_cap() { return ::get_config_int(10, 99); }

// Whether the plus level may move that way: below the cap upwards, above minus the cap downwards.
bool plus_level_may_move(const item_t& record, int32_t direction) {
  const int32_t cap = plus_level_cap();
  const int32_t level = record.is_equipment() ? record.level : 0;
  // Direction 0 counts as upwards. With a cap of 99, level 99 can only go down and level -98 can
  // still reach -99. The cap is widened before negation so that no value of it overflows.
  return direction >= 0 ? level < cap : level > -int64_t{cap};
}

}  // namespace

int32_t io_t::get_player_race() { return get_signed(0); }

level_info_t io_t::get_player_level_info() {
  level_info_t info;
  info.race = get_player_race();
  const info::level_record_t& progress = player_progress();
  info.level = progress.level;
  info.best_level = progress.highest;
  // From the configured level on, experience and needed keep their initial values.
  if (progress.level < ::get_config_int(6, 1)) {
    info.experience = progress.experience;
    const int64_t needed = int64_t{info::experience_for_level(progress.level + 1)} - progress.experience;
    // At least 1 is reported, even when the stored experience already reaches the next level: 1000
    // wanted and 400 held gives 600, 1000 held gives 1.
    info.needed = static_cast<int32_t>(std::clamp<int64_t>(needed, 1, INT32_MAX));
  }
  return info;
}

status_sheet_t io_t::get_status_sheet(int32_t race, const item_t* candidate, bool compare, int32_t colour) {
  status_sheet_t sheet;
  const status_values_t base = get_base_status(race);
  const status_values_t bonus = apply_status_bonus(race, base);
  const status_values_t worn = equipment_status(race, nullptr, false, base);
  // The parts are added before truncation, so fractions count together: 10.5 + 0.75 + 0.75 gives
  // 12, not 10.
  for (int i = 0; i < 4; ++i) sheet.totals[i] = truncated(base[i] + worn[i] + bonus[i]);
  if (candidate != nullptr) {
    const status_values_t tried = equipment_status(race, candidate, compare, base);
    for (int i = 0; i < 4; ++i)
      sheet.differences[i] = static_cast<int32_t>(int64_t{truncated(base[i] + tried[i] + bonus[i])} - sheet.totals[i]);
  }
  const bool coloured = candidate != nullptr && compare && candidate->is_equipment();
  if (!coloured) colour = 0;
  // Wearer 0 marks loose items, so there is no worn gear to name for race 0.
  if (race == 0) return sheet;
  item_name_options_t options;
  options.first_ability_index[0] = 3;
  options.first_ability_index[1] = 8;
  options.later_ability_index[0] = 3;
  options.later_ability_index[1] = 8;
  options.icon = true;
  for (const item_t& record : bag().records()) {
    if (record.info == nullptr || !record.is_equipment() || record.wearer != race) continue;
    const int32_t type = record.item_type();
    if (!is_equipment_type(type)) continue;
    // Type 7 fills the first slot; the type check above keeps other types from indexing outside
    // the array.
    string_t& text = sheet.equipment[type - 7];
    if (coloured && candidate->id == record.id) {
      // The suffix carries the candidate's level in the given colour, so the name leaves its own
      // out. Colour 0xff8000 with level 3 appends " [ff8000]+3[]".
      options.plus_level = false;
      char suffix[48];
      std::snprintf(suffix, sizeof suffix, " [%02x%02x%02x]%+d[]", (colour >> 16) & 0xff, (colour >> 8) & 0xff,
                    colour & 0xff, candidate->level);
      const string_t name = format_item_name(record, options);
      std::string joined(name.c_str(), name.length());
      joined += suffix;
      text = string_t(joined.c_str(), static_cast<std::ptrdiff_t>(joined.size()));
    } else {
      // The options are shared by the whole loop, so the flag must be set again after a coloured
      // entry.
      options.plus_level = true;
      text = format_item_name(record, options);
    }
  }
  return sheet;
}

status_sheet_t io_t::get_player_status_sheet(const item_t* candidate, bool compare, int32_t colour) {
  return get_status_sheet(get_player_race(), candidate, compare, colour);
}

bool io_t::can_put_item(const item_t* item) {
  // Gear that someone is wearing is refused before the bag is asked.
  if (item == nullptr || (item->is_equipment() && item->wearer != 0)) return false;
  return bag().check_add(*item) == item_ok;
}

int32_t io_t::put_item(const item_t* item) {
  if (item == nullptr) return refused;
  bag().modify();
  bag().add(*item);
  return done;
}

bool io_t::is_item_movable(item_list_t* list, int32_t index) {
  return valid_index(list, index) && !list->records()[static_cast<std::size_t>(index)].is_worn_cursed();
}

io_t::count_result_t io_t::take_items(item_list_t* list, int32_t index, int32_t count) {
  if (!valid_index(list, index)) return {refused, 0};
  std::vector<item_t>& records = list->modify();
  if (count == 0) return {done, 0};
  item_t& record = records[static_cast<std::size_t>(index)];
  int32_t taken = 0;
  // Takes units until one is left, because the last unit goes with the whole record below. From a
  // stack of 3, count 2 leaves 1 and returns 2; count 5 takes 2 here, erases the record and
  // returns 3.
  while (taken < count && !record.is_equipment() && record.stack_count >= 2) {
    --record.stack_count;
    if (++taken == count) return {done, taken};
  }
  // Has to come before the erase, which ends the life of the record the reference names.
  if (record.is_equipment() && record.wearer != 0 && !record.is_cursed()) unequip(record);
  records.erase(records.begin() + index);
  return {done, taken + 1};
}

bool io_t::config_item_op_a(item_list_t* list, int32_t index, int32_t direction) {
  if (!valid_index(list, index)) return false;
  const item_t& record = list->records()[static_cast<std::size_t>(index)];
  if (record.info == nullptr || !is_equipment_type(record.item_type())) return false;
  return plus_level_may_move(record, direction);
}

io_t::count_result_t io_t::config_item_op_b(item_list_t* list, int32_t index, int32_t delta) {
  if (delta == 0 || list == nullptr) return {refused, 0};
  std::vector<item_t>& records = list->modify();
  // A bad index is answered with done and no change, unlike a null list or a zero delta, which are
  // refused.
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return {done, 0};
  item_t& record = records[static_cast<std::size_t>(index)];
  if (!plus_level_may_move(record, delta)) return {done, 0};
  const int32_t old_level = record.level;
  // The sum is made in 64 bits and held at the cap: level 97 with delta 5 and cap 99 becomes 99,
  // and the returned change is 2.
  const int64_t wanted = std::min<int64_t>(int64_t{old_level} + delta, plus_level_cap());
  record.level = static_cast<int32_t>(std::max<int64_t>(wanted, old_level));
  return {done, static_cast<int32_t>(int64_t{record.level} - old_level)};
}

bool io_t::can_move_item(item_list_t* target, item_list_t* source, int32_t index) {
  if (target == nullptr || source == nullptr) return false;
  return item_list_t::check_move(*target, *source, index) == item_ok;
}

bool io_t::move_items(item_list_t* target, item_list_t* source, int32_t index, bool whole) {
  // A caller that skipped can_move_item must not reach past the list's end.
  if (target == nullptr || !valid_index(source, index) || target == source) return false;
  // A move alters both lists, so both are opened for change first. True means only that the
  // arguments were usable; whether the target takes the item is for can_move_item to tell.
  source->modify();
  target->modify();
  item_list_t::move(*target, *source, index, whole);
  return true;
}

bool io_t::equip_check(int32_t index, bool accept_cursed) {
  const int code = valid_index(&bag(), index) ? check_equip(bag(), index, get_player_race()) : item_not_in_list;
  // accept_cursed lifts the curse refusal alone; a bad index or another code still means no.
  return code == item_ok || (code == item_cursed_in_way && accept_cursed);
}

bool io_t::can_unequip(int32_t index, bool accept_cursed) {
  const int code = check_unequip(bag(), index);
  return code == item_ok || (code == item_cursed_in_way && accept_cursed);
}

}  // namespace velkor::data
