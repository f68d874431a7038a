/*
 * Builds the shortcut list by turning each stored key into a row that acts like the row of the
 * list it came from. plugin_t::rows() reads the slots and the player's skill lists, then picks a
 * builder by the top byte of the id. Skill rows reuse the row classes of the skill, devil,
 * repositioning and summon menus through slot_skill_row_t, which adds the digit and blocks rows
 * whose skill is missing. Item keys go to make_item_slot_row, and keys that lead nowhere become
 * empty rows, so the list keeps ten rows.
 */
#include "camp/menu/shortcuts_menu.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/items/summon_list.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/menu/skill_menus.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int32_t kShortcutsCommand = 48;
constexpr int32_t kEmptySlotName = 102;

// Same layout as the item rows with icon 0: digit 4 gives "4 {00}" and the name.
string_t slot_label(int32_t digit, const string_t& name) {
  return string_t((std::to_string(digit) + " {00}" + std::string(name.view())).c_str());
}

// A slot row built on the row of the list the key came from; usable only while found.
template <class Row>
class slot_skill_row_t : public Row {
 public:
  // The digit and the found flag stay here, and the remaining arguments build the underlying row.
  // decide() is not overridden, so choosing the row does what it does in its own list.
  template <class... Args>
  slot_skill_row_t(int32_t digit, bool found, Args&&... args)
      : Row(std::forward<Args>(args)...), digit_(digit), found_(found) {}

  string_t label() const override { return slot_label(digit_, Row::label()); }
  string_t count_text() const override { return string_t(); }
  // A skill the player lacks stays disabled whatever the underlying row says, and that row is then
  // not even asked.
  bool is_enabled() const override { return found_ && Row::is_enabled(); }
  bool is_shortcut_target() const override { return false; }
  void describe_for_cursor(held_handles_t& held) const override {
    if (found_) Row::describe_for_cursor(held);
  }
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<slot_skill_row_t>(*this); }

 private:
  int32_t digit_;
  bool found_;
};

// An empty slot, or one whose id no table knows: text 102, never chosen.
class empty_slot_row_t : public itemlike_data_t {
 public:
  empty_slot_row_t(system_t* system, int32_t digit) : itemlike_data_t(system), digit_(digit) {}

  // Id 0 is refused by registration_flags, so this key cannot be put into a slot.
  std::pair<int32_t, int32_t> key() const override { return {0, 0}; }
  string_t label() const override { return slot_label(digit_, get_bt_text(0, kEmptySlotName)); }
  string_t count_text() const override { return string_t(); }
  bool is_enabled() const override { return false; }
  void describe(held_handles_t&, int32_t) const override {}
  void describe_for_cursor(held_handles_t&) const override {}
  int32_t decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t&, bool) const override {
    return -1;
  }
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<empty_slot_row_t>(*this); }

 private:
  int32_t digit_;
};

// The record is taken only if its id is the one asked for; other answers count as not found.
const info::skillinf_t* exact_skill_record(int32_t id) {
  const info::skillinf_t* found = info::find_skillinf(id);
  return found != nullptr && found->id == id ? found : nullptr;
}

bool lists_skill(const data::io_t::skill_list_t& list, int32_t id) {
  return std::any_of(list.begin(), list.end(),
                     [id](const info::skill_ref_t& ref) { return ref.entry != nullptr && ref.entry->skill_id == id; });
}

std::unique_ptr<itemlike_data_t> empty_row(system_t* system, int32_t digit) {
  return std::make_unique<empty_slot_row_t>(system, digit);
}

std::unique_ptr<itemlike_data_t> skill_slot_row(system_t* system, int32_t digit, shortcut_key_t key,
                                                const data::io_t::skill_list_t& skills) {
  // The slot holds a general key instead of one attack's id, so the attack is looked up anew: the
  // first listed skill with bit 0x80 of flags_84 stands in. If there is none, the row keeps the
  // general key and is disabled.
  if (key.first == kStandardAttackKey) {
    for (const info::skill_ref_t& ref : skills) {
      if (ref.entry == nullptr) continue;
      const info::skillinf_t* record = exact_skill_record(ref.entry->skill_id);
      if (record != nullptr && (record->flags_84 & 0x80) != 0)
        return std::make_unique<slot_skill_row_t<skill_menu_t::data_t>>(digit, true, system, record->id);
    }
    return std::make_unique<slot_skill_row_t<skill_menu_t::data_t>>(digit, false, system, key.first);
  }
  const info::skillinf_t* record = exact_skill_record(key.first);
  // Repositioning skills are tested before the player's list is searched, as they depend on an
  // active companion and not on being listed there.
  if (record != nullptr && (record->flags_82 & 0x20) != 0)
    return std::make_unique<slot_skill_row_t<repos_menu_t::data_t>>(digit, !data::active_valets().empty(), system,
                                                                     key.first);
  const bool found = lists_skill(skills, key.first);
  // An extra that names a valet record makes a summon row for that valet; with extra 0 or an
  // unknown number the slot is a plain skill row.
  if (key.second != 0 && data::valets().count(key.second) != 0)
    return std::make_unique<slot_skill_row_t<summon2_menu_t::data_t>>(digit, found, system, key.second, record);
  return std::make_unique<slot_skill_row_t<skill_menu_t::data_t>>(digit, found, system, key.first);
}

std::unique_ptr<itemlike_data_t> devil_slot_row(system_t* system, int32_t digit, shortcut_key_t key,
                                                const data::io_t::skill_list_t& devil) {
  const auto entry = std::find_if(devil.begin(), devil.end(), [&key](const info::skill_ref_t& ref) {
    return ref.entry != nullptr && ref.entry->skill_id == key.first;
  });
  // When the skill is missing, the "true" passed as its active state has no effect, because the
  // found flag already disables the row.
  const bool found = entry != devil.end();
  return std::make_unique<slot_skill_row_t<devil_menu_t::data_t>>(digit, found, system, key.first,
                                                                   found ? entry->active : true);
}

std::unique_ptr<itemlike_data_t> item_slot_row(system_t* system, int32_t digit, shortcut_key_t key) {
  std::unique_ptr<itemlike_data_t> row = make_item_slot_row(system, digit, key.first, key.second);
  // Null covers both id 0 and an id that neither the bag nor the item table knows.
  return row ? std::move(row) : empty_row(system, digit);
}

}  // namespace

string_t shortcuts_menu_t::plugin_t::title() { return get_bt_text(0, kShortcutsCommand); }

std::vector<std::unique_ptr<itemlike_data_t>> shortcuts_menu_t::plugin_t::rows() {
  std::vector<std::unique_ptr<itemlike_data_t>> made;
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  // The slots belong to one race. For another player character, or without the interface, ten
  // empty rows are returned, so the digits still match their rows.
  if (io == nullptr || io->get_player_race() != kShortcutOwnerRace) {
    for (int32_t slot = 0; slot < kShortcutSlotCount; ++slot) made.push_back(empty_row(system, slot_digit(slot)));
    return made;
  }
  const data::shortcut_slots_t& slots = data::shortcuts();
  // Both skill lists are fetched once and shared by the ten slots.
  const data::io_t::skill_list_t skills = io->get_player_skills();
  const data::io_t::skill_list_t devil = io->get_player_devil_skills();
  for (int32_t slot = 0; slot < kShortcutSlotCount; ++slot) {
    const shortcut_key_t key = slot_key(slots[static_cast<size_t>(slot)]);
    const int32_t digit = slot_digit(slot);
    // 0x10000020 >> 24 is 0x10, a skill. An empty slot has top byte 0 and takes the default
    // branch, where the item builder turns it into an empty row.
    switch (static_cast<uint32_t>(key.first) >> 24) {
      case 0x10:
      case 0x14:
        made.push_back(skill_slot_row(system, digit, key, skills));
        break;
      case 0x12:
        made.push_back(devil_slot_row(system, digit, key, devil));
        break;
      default:
        made.push_back(item_slot_row(system, digit, key));
        break;
    }
  }
  return made;
}

void shortcuts_menu_t::plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t&) {
  for (auto& row : rows()) add_item_row(list, std::move(row));
}

// The start row is handed out once: a list made by make_shortcuts_list answers 0 the first time
// and -1 after that. fill() leaves start_row alone, so the value given to the constructor lasts
// until this call.
int32_t shortcuts_menu_t::plugin_t::initial_row() {
  const int32_t row = start_row;
  start_row = -1;
  return row;
}

// The list works through the address of `system`, which therefore has to outlive it.
std::unique_ptr<itemlike_plugin_t> make_shortcuts_list(system_t& system, int32_t command_id) {
  if (command_id != kShortcutsCommand) return nullptr;
  return std::make_unique<shortcuts_menu_t::plugin_t>(&system, 0);
}

}  // namespace velkor::camp
