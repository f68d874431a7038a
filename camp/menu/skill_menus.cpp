/*
 * Supplies the skill, devil skill and repositioning lists: make_skill_list picks a plugin by
 * command, and the plugin makes one row per skill. A row looks its record up once when it is made,
 * and its label, cost, enabled state, preview and decide() work from that record. Rules about
 * using a skill are left to the game-data interface, and a row without that interface or without a
 * record refuses to act. The shortcut list builds its skill slots on the same row classes, so
 * changes here show there too.
 */
#include "camp/menu/skill_menus.h"

#include <algorithm>
#include <cstdio>

#include "battle_records/bt_text.h"
#include "battle_records/difficulty_records.h"
#include "camp/describe/describe_skill.h"
#include "camp/facility/command_ids.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/summon_list.h"
#include "camp/menu/item_target_lists.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_sections.h"
#include "lua/script_variables.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int32_t kSummoningSkillId = 0x1000002c;
constexpr int32_t kFoodSkill = 0x10050008;
// The largest int8_t value serves as a marker and not as a cost; count_text shows a text for it.
constexpr int8_t kAllMp = 127;
constexpr int32_t kMaxVisibleRows = 15;
constexpr int32_t kPreviewKind = 55;
constexpr int32_t kPreviewUseId = 0x220000f0;

// A record with another id than the one asked for is treated as none, so rows do not act on a
// different skill.
const info::skillinf_t* skill_record(int32_t id) {
  const info::skillinf_t* found = info::find_skillinf(id);
  return found != nullptr && found->id == id ? found : nullptr;
}

data::io_t* io_of(const system_t* system) { return system != nullptr ? system->io() : nullptr; }

// Difficulty 0 is answered without a table lookup, and a difficulty without a record leaves the
// costs in force.
bool difficulty_makes_skills_free() {
  const int32_t difficulty = GetScriptVar("Difficulty");
  if (difficulty == 0) return false;
  const info::difficultyinf_t* record = info::find_difficultyinf(difficulty);
  return record != nullptr && (record->flags & 0x02) != 0;
}

void add_balloon(const system_t* system, held_handles_t& held, int32_t skill_id, int32_t key_level,
                 const info::skillinf_t* skill) {
  if (system == nullptr || !system->balloon_viewer() || system->io() == nullptr) return;
  held.push_back(describe_skill(*system->balloon_viewer(), *system->io(), skill_id, key_level, skill));
}

void add_preview(data::io_t* io, held_handles_t& held, const info::skillinf_t* skill) {
  if (io == nullptr || skill == nullptr) return;
  if (std::shared_ptr<void> plan = io->prepare_skill_use(skill).plan) held.push_back(std::move(plan));
}

// The preview plan may keep pointing at the record it was made from, so the copy lives with it.
struct copied_preview_t {
  // Members are destroyed in reverse order, so the plan goes before the record it may point at.
  // Keep the record first.
  info::skillinf_t record;
  std::shared_ptr<void> plan;
};

void add_copied_preview(data::io_t* io, held_handles_t& held, const info::skillinf_t& skill) {
  if (io == nullptr) return;
  auto preview = std::make_shared<copied_preview_t>();
  preview->record = preview_record(skill);
  // The plan is made from the copy inside the shared object, whose address stays the same after
  // this function returns. What goes into `held` owns both parts together.
  preview->plan = io->prepare_skill_use(&preview->record).plan;
  if (preview->plan) held.push_back(std::move(preview));
}

// The suffix is passed in each case; a format without %s ignores the extra argument. Text beyond
// 31 characters is cut off.
string_t format_number(const char* format, int value, const char* suffix = "") {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value, suffix);
  return string_t(buffer);
}

// Reading the start row also clears it, so a second call gives -1.
int32_t take(int32_t& start_row) {
  const int32_t row = start_row;
  start_row = -1;
  return row;
}

void add_rows(widget::menu::menu_t& list, skill_rows_t rows) {
  for (auto& row : rows) add_item_row(list, std::move(row));
}

bool companion_active() { return !data::active_valets().empty(); }

}  // namespace

// Only the copy changes: its attack comes from the skill's first parameter and its area from a
// fixed id. The table's record stays as it is.
info::skillinf_t preview_record(const info::skillinf_t& skill) {
  info::skillinf_t copy = skill;
  copy.attack_id = skill.params[0];
  copy.area_id = kPreviewUseId;
  return copy;
}

// Whether skills are free is read when the row is made, so a change of difficulty shows only in
// rows made later.
skill_menu_t::data_t::data_t(system_t* system, int32_t skill_id)
    : itemlike_data_t(system),
      skill_id(skill_id),
      skill(skill_record(skill_id)),
      free(difficulty_makes_skills_free()),
      summon(skill != nullptr && skill->id == kSummoningSkillId) {}

std::pair<int32_t, int32_t> skill_menu_t::data_t::key() const {
  // Standard attacks share one key instead of giving their own id. A slot registered from such a
  // row then follows the attack the player has at the time; skill_slot_row turns the key back into
  // a skill.
  if (skill != nullptr && (skill->flags_84 & 0x80) != 0) return {kStandardAttackKey, 0};
  return {skill_id, 0};
}

string_t skill_menu_t::data_t::label() const { return get_bt_text(1, skill_id); }

string_t skill_menu_t::data_t::count_text() const {
  // A missing record and a free skill both show 0, and this test comes first, so a free skill with
  // the marker cost shows 0 as well.
  if (skill == nullptr || free) return string_t("   0");
  if (skill->mp_cost == kAllMp) return get_bt_text(0, 164);
  return format_number("   %d", skill->mp_cost);
}

bool skill_menu_t::data_t::is_enabled() const {
  // Choosing the summoning row only opens a list, so it is enabled without asking whether the
  // skill can be used.
  if (summon) return true;
  data::io_t* io = io_of(system);
  return io != nullptr && skill != nullptr && io->can_use_skill(skill);
}

void skill_menu_t::data_t::describe_for_cursor(held_handles_t& held) const {
  add_balloon(system, held, skill_id, key().second, skill);
  add_preview(io_of(system), held, skill);
}

int32_t skill_menu_t::data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item*, const inputter::state_t& state,
                                     bool) const {
  // Two skills open a further list instead of acting, and 0 is returned whether or not the list
  // opened. Other skills go to the interface, whose answer is passed on.
  if (summon) {
    open_item_list(menu, std::make_unique<summon2_menu_t::plugin_t>(system, skill != nullptr ? skill->id : 0, skill),
                   state);
    return 0;
  }
  if (skill != nullptr && skill->id == kFoodSkill) {
    open_item_list(menu, std::make_unique<food2sweets_menu_t::plugin_t>(system, skill->id, skill), state);
    return 0;
  }
  data::io_t* io = io_of(system);
  return io != nullptr && skill != nullptr ? io->use_skill_or_attack(skill, &state) : data::io_t::refused;
}

const data::io_t::skill_list_t& skill_menu_t::plugin_t::race_skills() {
  // A reference is returned, so the empty list has to outlive the call.
  static const data::io_t::skill_list_t none;
  data::io_t* io = io_of(system);
  if (io == nullptr) return none;
  const int32_t race = io->get_player_race();
  auto found = cache.find(race);
  // The list is read once per race and then kept; a cached race is not read again, even if its
  // skills change.
  if (found == cache.end()) found = cache.emplace(race, io->get_player_skills()).first;
  return found->second;
}

int skill_menu_t::plugin_t::visible_rows() {
  // Outside battle one more row is counted for the close line: 9 skills give 10 rows, while 20
  // skills are held to 15.
  const int close_row = in_battle() ? 0 : 1;
  return std::min(static_cast<int>(race_skills().size()) + close_row, kMaxVisibleRows);
}

string_t skill_menu_t::plugin_t::title() { return get_bt_text(0, kSkillsCommand); }

string_t skill_menu_t::plugin_t::title_right() { return get_bt_text(0, 124); }

skill_rows_t skill_menu_t::plugin_t::rows() {
  skill_rows_t rows;
  for (const info::skill_ref_t& entry : race_skills())
    if (entry.entry != nullptr) rows.push_back(std::make_unique<data_t>(system, entry.entry->skill_id));
  return rows;
}

void skill_menu_t::plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t&) {
  // A start row set before filling is dropped, so initial_row() answers -1 unless one is set
  // afterwards.
  start_row = -1;
  add_rows(list, rows());
}

int32_t skill_menu_t::plugin_t::initial_row() { return take(start_row); }

// `available` is the active mark of the player's list entry; it is needed besides the record
// because is_enabled() tests both.
devil_menu_t::data_t::data_t(system_t* system, int32_t skill_id, bool available)
    : itemlike_data_t(system), skill_id(skill_id), skill(skill_record(skill_id)), available(available) {}

string_t devil_menu_t::data_t::label() const { return get_bt_text(1, skill_id); }

string_t devil_menu_t::data_t::count_text() const {
  if (skill == nullptr) return string_t();
  // The flag wins over the cost: such a skill shows text 133 even if dp_cost is set. A cost of 0
  // leaves the column blank.
  if ((skill->flags_80 & 0x20) != 0) return get_bt_text(0, 133);
  if (skill->dp_cost == 0) return string_t();
  // The percent sign travels as an argument because it would start a conversion inside the format.
  // A cost of 25 is padded to three places and ends in "25%".
  return format_number("   %3d%s", skill->dp_cost, "%");
}

// The row's own mark is tested first, so an inactive skill is disabled without asking the
// interface.
bool devil_menu_t::data_t::is_enabled() const {
  data::io_t* io = io_of(system);
  return available && io != nullptr && skill != nullptr && io->find_usable_skill(skill);
}

void devil_menu_t::data_t::describe_for_cursor(held_handles_t& held) const {
  add_balloon(system, held, skill_id, key().second, skill);
  add_preview(io_of(system), held, skill);
}

int32_t devil_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t& state,
                                     bool) const {
  data::io_t* io = io_of(system);
  return io != nullptr && skill != nullptr ? io->use_skill(skill, &state) : data::io_t::refused;
}

string_t devil_menu_t::plugin_t::title() { return get_bt_text(0, kDevilSkillsCommand); }

string_t devil_menu_t::plugin_t::title_right() { return get_bt_text(0, 124); }

skill_rows_t devil_menu_t::plugin_t::rows() {
  skill_rows_t rows;
  data::io_t* io = io_of(system);
  if (io == nullptr) return rows;
  // Unlike the skill list, this one is read anew on each call, so the active marks are current
  // when the rows are made.
  for (const info::skill_ref_t& entry : io->get_player_devil_skills())
    if (entry.entry != nullptr) rows.push_back(std::make_unique<data_t>(system, entry.entry->skill_id, entry.active));
  return rows;
}

void devil_menu_t::plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t&) {
  start_row = -1;
  add_rows(list, rows());
}

int32_t devil_menu_t::plugin_t::initial_row() { return take(start_row); }

repos_menu_t::data_t::data_t(system_t* system, int32_t skill_id)
    : itemlike_data_t(system), skill_id(skill_id), skill(skill_record(skill_id)) {}

string_t repos_menu_t::data_t::label() const { return get_bt_text(1, skill_id); }

bool repos_menu_t::data_t::is_enabled() const {
  data::io_t* io = io_of(system);
  // A companion must be active before the interface is asked at all.
  return companion_active() && io != nullptr && skill != nullptr && io->can_use_skill(skill);
}

void repos_menu_t::data_t::describe_for_cursor(held_handles_t& held) const {
  add_balloon(system, held, skill_id, key().second, skill);
  // The description appears for a disabled row too, but the preview only when the skill could be
  // used now.
  if (skill == nullptr || !is_enabled()) return;
  // Skills of this effect kind are previewed from an altered copy of their record; decide() still
  // uses the real one.
  if (skill->effect_kind == kPreviewKind) {
    add_copied_preview(io_of(system), held, *skill);
  } else {
    add_preview(io_of(system), held, skill);
  }
}

int32_t repos_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t& state,
                                     bool) const {
  data::io_t* io = io_of(system);
  return io != nullptr && skill != nullptr ? io->use_skill_or_attack(skill, &state) : data::io_t::refused;
}

string_t repos_menu_t::plugin_t::title() { return get_bt_text(0, kRepositioningCommand); }

skill_rows_t repos_menu_t::plugin_t::rows() {
  skill_rows_t rows;
  // Rows come from the whole skill table and not from the player's list, picked by the same flag
  // that skill_slot_row tests. Skills that cannot be used now are listed and left to is_enabled().
  for (const info::skillinf_t& record : fld_table<info::skillinf_t>().records())
    if ((record.flags_82 & 0x20) != 0) rows.push_back(std::make_unique<data_t>(system, record.id));
  return rows;
}

void repos_menu_t::plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t&) {
  start_row = -1;
  add_rows(list, rows());
}

int32_t repos_menu_t::plugin_t::initial_row() { return take(start_row); }

// Commands other than these three give null, which the caller has to expect. The plugins keep
// working through the address of `system`, so it must outlive them.
std::unique_ptr<itemlike_plugin_t> make_skill_list(system_t& system, int32_t command_id) {
  switch (command_id) {
    case kSkillsCommand:
      return std::make_unique<skill_menu_t::plugin_t>(&system);
    case kDevilSkillsCommand:
      return std::make_unique<devil_menu_t::plugin_t>(&system);
    case kRepositioningCommand:
      return std::make_unique<repos_menu_t::plugin_t>(&system);
    default:
      return nullptr;
  }
}

}  // namespace velkor::camp
