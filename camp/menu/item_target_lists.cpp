/*
 * Fills the lists in which a bag item is picked as the target of a tool, a cooking skill or a
 * swap, and carries out the pick. A plugin makes one row per item, the row tells whether it can be
 * chosen, and its decide does the work. For the three tool lists, decide finds the tool again,
 * changes the target first and only then spends the tool through use_tool. Cooking and swapping
 * hand the whole job to the game-data interface. Rows address the shared bag by index, so the
 * index is checked at each use and record pointers are fetched anew after the bag is modified.
 */
#include "camp/menu/item_target_lists.h"

#include <algorithm>
#include <string>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "camp/camp_records.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_list.h"
#include "data/items/item_making.h"
#include "data/items/item_text.h"
#include "data/sections/game_variables.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"
#include "widget/list_menu_shared_state.h"

namespace velkor::camp {
namespace {

// The two effect kinds the enhancement list can act on; a skill of another kind leaves its rows
// disabled.
constexpr int32_t kLevelChange = 14;
constexpr int32_t kAddedAbility = 15;
constexpr int32_t kTargetWeaponKind = 7;
constexpr uint32_t kNoTransfer = 0x02;
constexpr int32_t kTransferAnnouncement = 222;
// Counted from the list's left edge, whatever the list's width.
constexpr float kNextMenuOffset = 68.0f;

// The tool's skill record of exactly this id; null when the table has none.
const info::skillinf_t* tool_skill(int32_t id) {
  const info::skillinf_t* found = info::find_skillinf(id);
  return found != nullptr && found->id == id ? found : nullptr;
}

// The meaning of the second parameter depends on the effect kind: levels to add for a level
// change, the ability handed to add_ability for an added ability.
int32_t skill_target_kind(const info::skillinf_t& skill) { return skill.params[0]; }
int32_t skill_amount(const info::skillinf_t& skill) { return skill.params[1]; }

// An item without an info record counts as kind 0 and so never passes for the weapon kind, 7.
int32_t info_kind(const data::item_t& item) { return item.info != nullptr ? item.info->kind : 0; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// In code page 932 the second byte of a character can equal '[', so text scans must recognise the
// first byte and step over both.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

int32_t answer_sound(int32_t answer) {
  play_sound(answer != io_t::refused ? "se001" : "se003");
  return answer;
}

}  // namespace

// Two records with the same id are told apart only by the hint: the first match at or after it
// wins. With 5 records and a hint of 3 the order is 3, 4, 0, 1, 2. Id 0 means no tool and is never
// searched for.
std::pair<bool, int32_t> find_user_item(const item_user_t& user) {
  if (user.held) return {true, -1};
  if (user.item_id == 0) return {false, -1};
  const std::vector<data::item_t>& records = data::bag().records();
  const int32_t size = static_cast<int32_t>(records.size());
  // The hint may be stale after the bag has shrunk. A hint clamped to size leaves the first loop
  // empty, and the second then covers the whole bag.
  const int32_t hint = std::clamp(user.index_hint, 0, size);
  for (int32_t i = hint; i < size; ++i)
    if (records[static_cast<size_t>(i)].id == user.item_id) return {true, i};
  for (int32_t i = 0; i < hint; ++i)
    if (records[static_cast<size_t>(i)].id == user.item_id) return {true, i};
  return {false, -1};
}

// Works in place, as a digit is replaced by a digit and the length stays the same. "[ff8]" becomes
// "[884]": 15 gives 16 / 2 = 8, and 8 gives 9 / 2 = 4. Digit 0 stays 0 and 1 stays 1; upper-case
// digits come out in lower case.
string_t dim_colour_tags(const string_t& text) {
  std::string out = text.to_std_string();
  size_t i = 0;
  while (i < out.size()) {
    if (is_lead_byte(static_cast<unsigned char>(out[i]))) {
      i += 2;
      continue;
    }
    if (out[i] != '[') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < out.size() && hex_value(out[end]) >= 0) ++end;
    // A tag needs at least one digit and a closing bracket, so "[]" and an unfinished "[12" stay
    // as they are.
    if (end > i + 1 && end < out.size() && out[end] == ']') {
      for (size_t k = i + 1; k < end; ++k) out[k] = "0123456789abcdef"[(hex_value(out[k]) + 1) / 2];
      i = end + 1;
    } else {
      // Moves on by one character only, so that in "[[f]" the second bracket is still seen as the
      // start of a tag.
      ++i;
    }
  }
  return string_t(out);
}

// itemlike_plugin_t is a virtual base, so the most derived class constructs it; that is why the
// plugins built on this one name it in their own initialisers as well. The player refresh comes
// before this plugin can make a row.
target_list_plugin_t::target_list_plugin_t(system_t* system, item_user_t user)
    : itemlike_plugin_t(system), belongings_plugin_t(system, 0), user(std::move(user)) {
  if (system != nullptr && system->io() != nullptr) system->io()->refresh_player();
}

// With left 100, width 300 and offset 10, a held tool gives 410 and a bag tool 168.
float target_list_plugin_t::offset_x(float left, float width, float offset) {
  return user.held ? left + width + offset : left + kNextMenuOffset;
}

void target_list_plugin_t::after_open(itemlike_menu_t&, widget::menu::menu_t&) { widget::menu::reset_shared_state(); }

string_t target_list_plugin_t::title() { return get_bt_text(1, user.held ? user.held->id : user.item_id); }

// The pointer leads into the bag's vector and can dangle once records are added or removed. Don't
// keep it across a change of the bag.
data::item_t* target_row_t::bag_record() const {
  data::item_list_t& bag = data::bag();
  return bag.valid_position(index) ? &bag.records()[static_cast<size_t>(index)] : nullptr;
}

// For a held tool user_index is -1 and is not used. The before and after records are passed
// straight on to the interface, and either may be null.
int32_t target_row_t::use_tool(int32_t user_index, const inputter::state_t& state, data::item_t* before,
                               data::item_t* after) const {
  io_t* io = system != nullptr ? system->io() : nullptr;
  if (io == nullptr) return io_t::refused;
  if (user.held) return io->use_floor_item(*user.held, &state, before, after);
  return io->consume_item(user_index, &state, before, after);
}

std::unique_ptr<itemlike_data_t> appraise_menu_t::plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<data_t>(system, item, index, user);
}

bool appraise_menu_t::data_t::is_enabled() const {
  return data::bag().valid_position(index) && !item().is_identified();
}

int32_t appraise_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t& state,
                                        bool) const {
  const auto [found, user_index] = find_user_item(user);
  io_t* io = system != nullptr ? system->io() : nullptr;
  if (bag_record() == nullptr || !found || io == nullptr) return answer_sound(io_t::refused);
  data::bag().modify();
  // Fetched after modify, so that the pointer belongs to the bag as modify left it.
  data::item_t* record = bag_record();
  io->identify_item(record);
  // Copied before the tool is spent, so use_tool gets the identified item even if spending the
  // tool moves the bag's records.
  data::item_t identified = *record;
  return answer_sound(use_tool(user_index, state, nullptr, &identified));
}

std::unique_ptr<itemlike_data_t> extra_menu_t::plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<data_t>(system, item, index, user, tool_skill(user.held ? user.held->id : user.item_id));
}

// Needs a live, identified bag record. A level change also needs the kind named by the skill and
// the interface's consent; an added ability needs a weapon that can take it.
bool extra_menu_t::data_t::is_enabled() const {
  io_t* io = system != nullptr ? system->io() : nullptr;
  const data::item_t* record = bag_record();
  if (skill == nullptr || record == nullptr || record->id == 0 || !record->is_identified()) return false;
  switch (skill->effect_kind) {
    case kLevelChange:
      return io != nullptr && info_kind(*record) == skill_target_kind(*skill) &&
             io->config_item_op_a(&data::bag(), index, skill_amount(*skill));
    case kAddedAbility: {
      // The check is given a copy, not the bag's own record.
      data::item_t trial = *record;
      return info_kind(trial) == kTargetWeaponKind && data::can_add_ability(trial, skill_amount(*skill));
    }
    default:
      return false;
  }
}

// Leaves mode alone unless the skill changes levels and the row is identified equipment. Mode 1
// then means no raise to show, and a negative mode is the number of levels gained. With a cap of
// 99, level 5 plus 3 gives -3, level 98 plus 3 gives -1, and level 99 stays at 1.
void extra_menu_t::data_t::adjust_preview_mode(int32_t& mode) const {
  if (skill == nullptr || skill->effect_kind != kLevelChange) return;
  if (!item().is_equipment() || !item().is_identified()) return;
  mode = 1;
  // Passing this check also proves that bag_record is not null for the lines below.
  if (!is_enabled()) return;
  const int64_t cap = get_config_int(10, 99);
  const int64_t level = bag_record()->level;
  const int64_t raised = std::clamp<int64_t>(level + skill_amount(*skill), -cap, cap);
  if (raised - level > 0) mode = static_cast<int32_t>(-(raised - level));
}

int32_t extra_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t& state,
                                     bool) const {
  const auto [found, user_index] = find_user_item(user);
  io_t* io = system != nullptr ? system->io() : nullptr;
  if (bag_record() == nullptr || !found || io == nullptr || skill == nullptr) return answer_sound(io_t::refused);
  data::item_list_t& bag = data::bag();
  bag.modify();
  // Must be copied before the change, as the record itself is altered in the bag.
  const data::item_t before = *bag_record();
  bool raised = false;
  if (skill->effect_kind == kLevelChange) {
    raised = io->config_item_op_b(&bag, index, skill_amount(*skill)).first != io_t::refused;
  } else if (skill->effect_kind == kAddedAbility) {
    data::item_t* record = bag_record();
    raised = record != nullptr && data::add_ability(*record, skill_amount(*skill));
  }
  // The record is looked up again because the operation worked on the whole bag. A failed change
  // returns here, before the tool is spent.
  if (!raised || bag_record() == nullptr) return answer_sound(io_t::refused);
  data::invalidate_player_passives();
  // use_tool takes pointers to non-const records, so the const snapshot needs a second copy.
  data::item_t before_copy = before;
  data::item_t after = *bag_record();
  return answer_sound(use_tool(user_index, state, &before_copy, &after));
}

std::unique_ptr<itemlike_data_t> transfer_menu_t::plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<data_t>(system, item, index, user);
}

bool transfer_menu_t::data_t::compute_enabled() const {
  io_t* io = system != nullptr ? system->io() : nullptr;
  const data::item_t* record = bag_record();
  if (io == nullptr || !io->in_battle() || record == nullptr) return false;
  if (record->info == nullptr || (record->info->flags1 & kNoTransfer) != 0) return false;
  if (!record->is_identified()) return false;
  // A tool of which only one is left cannot be sent itself, since nothing would remain to be
  // spent; from a count of 2 its own row is allowed.
  if (!user.held && index == user.index_hint && record->count() < 2) return false;
  const int code = data::item_list_t::check_move(data::storage(), data::bag(), index);
  // A full storage keeps the row enabled, so that choosing it can tell the player why with text
  // 171.
  return code == data::item_ok || code == data::item_no_room;
}

// The check runs once per row, as label and is_enabled both need it, and a clone takes the answer
// along. It can grow old, so decide calls check_move again.
bool transfer_menu_t::data_t::is_enabled() const {
  if (enabled_state == 0) enabled_state = compute_enabled() ? 1 : -1;
  return enabled_state == 1;
}

string_t transfer_menu_t::data_t::label() const {
  const string_t name = target_row_t::label();
  return is_enabled() ? name : dim_colour_tags(name);
}

// The caller must have checked the interface for null. The record is copied first because the move
// can take it out of the bag and leave the reference dangling.
int32_t transfer_menu_t::data_t::transfer(data::item_t& record, const inputter::state_t& state) const {
  const auto [found, user_index] = find_user_item(user);
  io_t* io = system != nullptr ? system->io() : nullptr;
  const data::item_t copy = record;
  bt_message_t message = get_bt_message(kTransferAnnouncement, 0);
  if (info_kind(copy) == kTargetWeaponKind) {
    data::format_item_label(message, copy);
  } else {
    fill_id_name(message, copy.id);
  }
  data::storage().modify();
  const bool still_there = data::item_list_t::move(data::storage(), data::bag(), index, false).first;
  io->show_log_lines(to_narrow_text(message));
  data::item_t sent = copy;
  if (user.held) return use_tool(user_index, state, nullptr, &sent);
  int32_t tool_index = user_index;
  // When the target's record is gone, the records behind it move down by one: with the target at 2
  // and the tool at 5, the tool is now at 4. A tool before the target keeps its place.
  if (!still_there && found && tool_index > index) --tool_index;
  return use_tool(tool_index, state, nullptr, &sent);
}

int32_t transfer_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t& state,
                                        bool) const {
  const bool found = find_user_item(user).first;
  io_t* io = system != nullptr ? system->io() : nullptr;
  data::item_t* record = bag_record();
  if (record == nullptr || !found || io == nullptr) return answer_sound(io_t::refused);
  switch (data::item_list_t::check_move(data::storage(), data::bag(), index)) {
    case data::item_cursed_in_way:
      io->post_message(get_bt_text(0, 172), 0);
      return answer_sound(io_t::refused);
    case data::item_no_room:
      io->post_message(get_bt_text(0, 171), 0);
      return answer_sound(io_t::scheduled);
    case data::item_ok:
      data::bag().modify();
      // The earlier record pointer is not reused, as modify has run since.
      return answer_sound(transfer(*bag_record(), state));
    default:
      return answer_sound(io_t::refused);
  }
}

float food2sweets_menu_t::plugin_t::offset_x(float left, float, float) { return left + kNextMenuOffset; }

string_t food2sweets_menu_t::plugin_t::title() { return get_bt_text(1, skill_id); }

std::unique_ptr<itemlike_data_t> food2sweets_menu_t::plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<data_t>(system, item, index, skill);
}

bool food2sweets_menu_t::data_t::is_enabled() const {
  return item().info != nullptr && is_unit_60(*item().info);
}

// No tool is looked up or spent here; the skill takes that role, and the interface gets it with
// the row's index.
int32_t food2sweets_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*,
                                           const inputter::state_t& state, bool) const {
  io_t* io = system != nullptr ? system->io() : nullptr;
  if (skill == nullptr || io == nullptr || !data::bag().valid_position(index)) return answer_sound(io_t::refused);
  return answer_sound(io->use_bag_item(skill, index, &state));
}

swap_menu_t::plugin_t::plugin_t(system_t* system, std::shared_ptr<data::item_t> held)
    : itemlike_plugin_t(system), belongings_plugin_t(system, 0), held(std::move(held)) {
  // The parameter hides the member and was emptied by the move, so this-> is needed to reach the
  // record.
  if (this->held) held_name = get_bt_text(1, this->held->id);
}

std::unique_ptr<itemlike_data_t> swap_menu_t::plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<data_t>(system, item, index, held);
}

bool swap_menu_t::data_t::is_enabled() const {
  io_t* io = system != nullptr ? system->io() : nullptr;
  return io != nullptr && io->has_usable_item(index);
}

int32_t swap_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t&,
                                    bool) const {
  io_t* io = system != nullptr ? system->io() : nullptr;
  // The held record is shared with the plugin and the menu that opened the list, so whatever
  // swap_item writes to it is seen there too.
  if (io == nullptr || !held) return answer_sound(io_t::refused);
  bool keep = true;
  const int32_t answer = io->swap_item(*held, &keep, index);
  // The interface clears keep when it plays its own sound.
  if (keep) play_sound(answer != io_t::refused ? "se001" : "se003");
  return answer;
}

}  // namespace velkor::camp
