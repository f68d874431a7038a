/*
 * Turns item records into list rows and into previews on the side panels. A row works on its own
 * copy of the item, but one that also derives from holding_t can look up the live bag record by
 * index. describe() gathers the skill, equipment and balloon previews as handles in the caller's
 * held list. The free functions at the end find an item in a changed bag and build the status
 * previews that the rows use.
 */
#include "camp/items/item_data.h"

#include <algorithm>

#include "battle_records/bt_config.h"
#include "camp/describe/describe_item.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/panel/status_viewer.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/equipment.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int32_t kWearerIconBase = 0x21100000;
constexpr int32_t kKind6ActionSkill = 0x10000020;
constexpr int32_t kEffectRecordBit = 0x800000;
constexpr int32_t kPlusLevelEffect = 14;

int32_t plus_level_cap() { return get_config_int(10, 99); }

// The effects are found under the skill id with the effect bit set. The first of the wanted kind
// is used; null means the item raises no plus level.
const info::skillinf_t* first_plus_level_effect(int32_t skill_id) {
  for (const info::skillinf_t& effect : info::equal_range_skillinf(skill_id | kEffectRecordBit))
    if (effect.effect_kind == kPlusLevelEffect) return &effect;
  return nullptr;
}

void hold_skill_preview(held_handles_t& held, data::io_t::skill_preview_t preview) {
  if (preview.plan) held.push_back(std::move(preview.plan));
}

}  // namespace

item_data_t::item_data_t(system_t* system, const data::item_t& item) : itemlike_data_t(system), item_(item) {}

std::pair<int32_t, int32_t> item_data_t::key() const {
  // Equipment of one id but different levels gets different keys, while other items are told apart
  // by id alone.
  return {item_.id, item_.is_equipment() ? item_.level : 0};
}

string_t item_data_t::label() const {
  data::item_name_options_t options;
  options.name_index = 0;
  options.first_ability_index[0] = 3;
  options.first_ability_index[1] = 8;
  options.later_ability_index[0] = 3;
  options.later_ability_index[1] = 8;
  options.icon = true;
  options.plus_level = true;
  options.reveal = false;
  const string_t name = data::format_item_name(item_, options);
  if (name.empty()) return string_t();
  string_t text;
  // The prefix is the icon's low byte in hex, so icon 26 gives {1a} and an item without a wearer
  // gives {00}.
  text.format("{%02x}%s", static_cast<unsigned>(wearer_icon(item_)) & 0xffu, name.c_str());
  return text;
}

string_t item_data_t::count_text() const {
  if (item_.is_equipment()) return string_t();
  // A single piece still shows its count if its record can stack: one piece with a limit of 10
  // shows x1, with a limit of 1 nothing.
  const bool stacks = item_.info != nullptr && item_.info->stack_limit > 1;
  if (item_.stack_count <= 1 && !stacks) return string_t();
  string_t text;
  text.format("x%d", item_.stack_count);
  return text;
}

bool item_data_t::is_identified_item() const {
  if (item_.info == nullptr || item_.info->kind < 6 || item_.info->kind > 10) return false;
  return item_.is_identified();
}

void item_data_t::describe(held_handles_t& held, int32_t preview_mode) const {
  if (system == nullptr || system->io() == nullptr) return;
  data::io_t& io = *system->io();
  if (item_.id != 0 && item_.is_identified()) {
    const int32_t race = io.get_player_race();
    const int32_t type = item_.item_type();
    // Type 6 is previewed through one fixed action skill that takes the item's own skill record as
    // its second argument; other items that aren't equipment use their own skill.
    if (type == 6) {
      if (const info::skillinf_t* action = info::find_skillinf(kKind6ActionSkill))
        hold_skill_preview(held, io.prepare_skill_use_ex(action, info::find_skillinf(item_.id)));
    } else if (!item_.is_equipment()) {
      if (const info::skillinf_t* skill = info::find_skillinf(item_.id))
        hold_skill_preview(held, io.prepare_skill_use(skill));
    }
    camp::preview_equipment_boost(*system, item_, held);
    if (system->status_viewer() && data::is_equipment_type(type)) {
      const holding_t* where = holding();
      // Only a row whose list is the bag itself may use its index there.
      preview_equipment(held, race, preview_mode, where != nullptr && where->list == &data::bag());
    }
  }
  if (system->balloon_viewer()) held.push_back(describe_item(*system->balloon_viewer(), io, item_, 0, 0));
}

void item_data_t::preview_equipment(held_handles_t& held, int32_t race, int32_t mode, bool bag_row) const {
  data::item_list_t& bag = data::bag();
  const holding_t* where = holding();
  // The index is checked against the bag as it is now, since the row may be older than the last
  // change.
  const bool held_in_bag = bag_row && where != nullptr && bag.valid_position(where->index);
  int32_t effective = mode;
  // Mode 3 picks for itself: taking off (2) if the live bag record is worn by the player's race,
  // otherwise wearing (1).
  if (effective == 3) {
    effective = 1;
    if (held_in_bag) {
      const data::item_t& record = bag.records()[static_cast<size_t>(where->index)];
      if (record.is_equipment() && record.wearer == race) effective = 2;
    }
  }
  adjust_preview_mode(effective);
  auto keep = [&held](std::shared_ptr<void> handle) {
    if (handle) held.push_back(std::move(handle));
  };
  // A negative mode asks for a raise by its size: -2 on a level 5 item previews level 7. An
  // unidentified item, or one already at the cap, is shown as plain wearing instead.
  if (effective < 0) {
    const int32_t cap = plus_level_cap();
    if (item_.is_identified() && item_.level < cap) {
      data::item_t raised = item_;
      // Subtracting in 64 bits and limiting the result keeps the level from overflowing.
      raised.level = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(item_.level) - effective, INT32_MAX));
      raised.wearer = 0;
      if (data::check_equip_by(raised, race) == 0) keep(camp::preview_equipment(*system, raised, true, 0));
      if (system->balloon_viewer())
        keep(describe_item(*system->balloon_viewer(), *system->io(), item_, -effective, 0));
      return;
    }
    effective = 1;
  }
  if (effective == 1) {
    // A bag row is checked by its position in the bag, any other row by its record alone.
    const bool may_wear = bag_row && where != nullptr ? system->io()->equip_check(where->index, true)
                                                      : data::check_equip_by(item_, race) == 0;
    if (may_wear) keep(camp::preview_equipment(*system, item_, true, 0));
  } else if (effective == 2 && held_in_bag) {
    keep(camp::preview_equipment(*system, bag.records()[static_cast<size_t>(where->index)], false, 0));
  }
}

int32_t wearer_icon(const data::item_t& item) {
  if (!item.is_equipment() || item.wearer == 0) return 0;
  const imageinf_t* image = find_imageinf(kWearerIconBase | (item.wearer & 0xfffff));
  return image != nullptr ? image->icon_number : 0;
}

belongings_item_data_t::belongings_item_data_t(system_t* system, const data::item_t& item, int32_t index)
    : packed_items_item_data_t(system, item, &data::bag(), index) {}

std::pair<bool, int32_t> locate_in_bag(const bag_locator_t& locator) {
  // Here found comes with index -1, so callers must not index the bag on found alone.
  if (locator.whole_list != 0) return {true, -1};
  if (locator.id == 0) return {false, -1};
  const std::vector<data::item_t>& records = data::bag().records();
  // The search runs from the hint to the end before starting over from the front. With matches at
  // 1 and 5, a hint of 3 finds 5; if 5 is gone, it finds 1.
  if (locator.index_hint < records.size())
    for (size_t at = locator.index_hint; at < records.size(); ++at)
      if (records[at].id == locator.id) return {true, static_cast<int32_t>(at)};
  for (size_t at = 0; at < records.size(); ++at)
    if (records[at].id == locator.id) return {true, static_cast<int32_t>(at)};
  return {false, -1};
}

std::shared_ptr<void> preview_equipment(system_t& system, const data::item_t& item, bool wear, int32_t change) {
  if (!system.status_viewer() || system.io() == nullptr) return nullptr;
  data::io_t& io = *system.io();
  // Zero stands for no change and so carries no colour of its own.
  const uint32_t colour = change > 0 ? 0xff6ab5ffu : change < 0 ? 0xffff796au : 0u;
  const data::status_sheet_t sheet =
      io.get_status_sheet(io.get_player_race(), &item, wear, static_cast<int32_t>(colour));
  status_record_t record;
  for (int i = 0; i < 4; ++i) {
    record.stats[i] = sheet.totals[i];
    record.changes[i] = sheet.differences[i];
  }
  for (int i = 0; i < 3; ++i) record.equipment[i] = sheet.equipment[i];
  return system.status_viewer()->preview_equipment(record);
}

void preview_equipment_boost(system_t& system, const data::item_t& item, held_handles_t& held) {
  if (!system.status_viewer() || !item.is_identified() || item.is_equipment()) return;
  if (info::find_skillinf(item.id) == nullptr) return;
  const info::skillinf_t* effect = first_plus_level_effect(item.id);
  if (effect == nullptr) return;
  // The first parameter names the slot, where 7 and 8 become worn slots 0 and 1; other values give
  // no preview.
  const int32_t slot = effect->params[0];
  if (slot != 7 && slot != 8) return;
  data::item_list_t& bag = data::bag();
  const int32_t at = data::find_worn_in_slot(bag, system.io()->get_player_race(), slot - 7);
  if (!bag.valid_position(at)) return;
  const data::item_t& worn = bag.records()[static_cast<size_t>(at)];
  const int32_t cap = plus_level_cap();
  const int64_t raised = static_cast<int64_t>(worn.level) + effect->params[1];
  // With a cap of 99, a level 98 piece raised by 3 stops at 99, so change is 1 rather than 3. A
  // piece already at 99 gives 0 and no preview.
  const int32_t level = static_cast<int32_t>(std::clamp<int64_t>(raised, -cap, cap));
  const int32_t change = level - worn.level;
  if (change == 0) return;
  // The changes go to a copy, so previewing never alters the worn record in the bag.
  data::item_t copy = worn;
  copy.wearer = 0;
  copy.level = level;
  if (auto handle = camp::preview_equipment(system, copy, true, change)) held.push_back(std::move(handle));
}

}  // namespace velkor::camp
