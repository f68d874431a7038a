/*
 * Answers the game-data interface from stored data while the player is in camp. Player queries
 * read the stored status and progress, and those that depend on race go through get_player_race.
 * Item operations take an index into the bag's records, reject one that is out of range, and reach
 * the records through the bag's modify before changing them. Such an index is good only until a
 * record is removed, since consume_item can erase one and move the later records down. Results are
 * reported as refused, kept, removed or done.
 */
#include "camp/camp_io.h"

#include <algorithm>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "camp/panel/captions.h"
#include "data/camp/camp_status.h"
#include "data/io_factory.h"
#include "data/items/equipment.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int32_t kSecondGauge = 14;

// The bag record at index when it is a consumable with item information, else null.
data::item_t* bag_consumable(int32_t index) {
  // The returned pointer leads into the bag's own vector, so it must not be used after records are
  // added or erased.
  std::vector<data::item_t>& records = data::bag().records();
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
  data::item_t& record = records[static_cast<std::size_t>(index)];
  if (record.info == nullptr || record.is_equipment()) return nullptr;
  return &record;
}

int32_t skill_effect_kind(int32_t id) {
  const info::skillinf_t* skill = info::find_skillinf(id);
  // A missing skill gives 0, which matches neither of the effect kinds 14 and 15 that can_use_item
  // tests for.
  return skill != nullptr ? skill->effect_kind : 0;
}

bool valid_bag_index(int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < data::bag().records().size();
}

}  // namespace

camp_io_t::camp_io_t(system_t* core) : core_(core) {}
camp_io_t::~camp_io_t() = default;

// The 3D holder needs the camp system, which this build does not have yet.

float camp_io_t::get_config_real_81() { return ::get_config_float(81, 1.0f); }

std::pair<double, double> camp_io_t::get_player_hp() {
  // The stored hp fills both places of the pair, and a negative value is reported as 0.
  const double maximum = std::max(data::player_status().hp, 0.0);
  return {maximum, maximum};
}

std::pair<int32_t, int32_t> camp_io_t::get_player_gauge14() {
  // The stored value is held between 0 and mp, then returned twice: 120 with an mp of 80 gives
  // (80, 80), and -5 gives (0, 0). A negative mp also ends at 0, because the limit itself is
  // raised before use.
  int32_t value = std::max(data::get_signed(kSecondGauge), 0);
  const int32_t limit = data::player_status().mp;
  if (value >= limit) value = std::max(limit, 0);
  return {value, value};
}

data::status_values_t camp_io_t::get_player_base_status() { return get_base_status(get_player_race()); }

// The caption panel of the running camp, made on first use; without a camp there is none.
bool camp_io_t::show_caption(const string_t& text, std::shared_ptr<void> key, bool replace) {
  // The local shared pointer keeps the panel alive while the text is shown. False tells the caller
  // that no panel took the caption.
  std::shared_ptr<captions_i> captions = shared_captions();
  if (!captions) return false;
  captions->show_text(text, key, replace);
  return true;
}

camp_io_t::skill_list_t camp_io_t::get_player_skills() {
  return info::mastered_skills(get_player_race(), data::player_progress().highest, 0);
}

// The name comes from the id alone; the skill record is not consulted.
string_t camp_io_t::get_display_name(int32_t id, const info::skillinf_t*) { return get_bt_text_at(1, id, 1); }

bool camp_io_t::can_use_item(int32_t index) {
  data::bag().modify();
  const data::item_t* record = bag_consumable(index);
  if (record == nullptr) return false;
  // Switch value 2 is enough by itself, while 3 and 4 also depend on the effect kind of the skill
  // that shares the item's id. Effect kind 14 passes only with 4, and 15 passes with either.
  switch (record->info->value_switch) {
    case 2:
      return true;
    case 3:
      return skill_effect_kind(record->id) == 15;
    case 4: {
      const int32_t kind = skill_effect_kind(record->id);
      return kind == 14 || kind == 15;
    }
    default:
      return false;
  }
}

int32_t camp_io_t::consume_item(int32_t index, frame_t, data::item_t* item_a, data::item_t* item_b) {
  data::item_t* record = bag_consumable(index);
  // Both item pointers must be given, though nothing is read from or written to them here.
  if (record == nullptr || item_a == nullptr || item_b == nullptr) return refused;
  const int32_t use_kind = record->info->value_switch;
  if (use_kind != 3 && use_kind != 4) return refused;
  const info::skillinf_t* skill = info::find_skillinf(record->id);
  // The same pairs of switch value and effect kind as in can_use_item, so a change to one belongs
  // in the other. Switch value 2 has been turned away above.
  if (skill == nullptr || !(skill->effect_kind == 15 || (use_kind == 4 && skill->effect_kind == 14))) return refused;
  std::vector<data::item_t>& records = data::bag().modify();
  // A stack of 3 drops to 2 and is kept; a count of 1 or less takes the whole record out of the
  // bag.
  if (record->stack_count > 1) {
    --record->stack_count;
    return kept;
  }
  records.erase(records.begin() + index);
  return removed;
}

int32_t camp_io_t::equip_item(int32_t index, frame_t) {
  if (!valid_bag_index(index)) return refused;
  data::bag().modify();
  // The condition is passed as a function that calls the virtual method, so a derived class can
  // change the answer. It captures this object and must not be run after the object is gone.
  data::equip(data::bag(), index, get_player_race(), false, [this] { return player_has_condition_107(); });
  return done;
}

int32_t camp_io_t::unequip_item(int32_t index) {
  if (!valid_bag_index(index)) return refused;
  data::unequip(data::bag().modify()[static_cast<std::size_t>(index)]);
  return done;
}

data::status_values_t camp_io_t::get_base_status(int32_t race) { return data::stored_base_status(race); }

data::status_values_t camp_io_t::apply_status_bonus(int32_t race, const data::status_values_t& base) {
  return data::stored_status_bonus(race, base);
}

data::status_values_t camp_io_t::apply_player_status_bonus(const data::status_values_t& base) {
  return apply_status_bonus(get_player_race(), base);
}

void install_camp_io() {
  // The maker passes no core, so the interface it creates starts with a null camp system until
  // set_core is called.
  data::install_camp_io_maker([]() -> std::shared_ptr<data::io_t> { return std::make_shared<camp_io_t>(); });
}

}  // namespace velkor::camp
