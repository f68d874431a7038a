/*
 * Writes the balloon sheets of skills and menu commands. describe_skill puts down the title, a
 * text below it and, given a record, the effect lines and one further text. describe_command
 * writes name and help, then for a few commands a detail line taken from stat_line_text or
 * command_detail. Both hand back the sheet's token, even when there is nothing more to add, since
 * the caller holds the sheet through it.
 */
#include "camp/describe/describe_skill.h"

#include <cstring>
#include <string>

#include "camp/describe/colour_tags.h"
#include "camp/describe/describe_item.h"
#include "camp/describe/description_texts.h"
#include "camp/describe/skill_effect_lines.h"
#include "data/game_data_io.h"
#include "data/items/item_text.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int32_t kSummonedSkills = 0x13;
constexpr int32_t kPassiveOwnerOfSummons = 0x2c000001;
constexpr int32_t kSummonPassive = 0x91;
constexpr int32_t kConditionCategory = 0x21000063;
constexpr int32_t kConditionSkillBase = 0x10000040;
constexpr int32_t kHiddenValuesFlag = 0x40;

bool hides_values(const info::skillinf_t& record) {
  // params[0] is read as a flag word only under effect kind 2; command_detail reads the same slot
  // as a condition id.
  return record.effect_kind == 2 && (record.params[0] & kHiddenValuesFlag) != 0;
}

int32_t passive_name_id(const info::passiveinf_t& record) {
  int32_t value = 0;
  // Skips the sign and scope integers, eight bytes, to reach the name id.
  std::memcpy(&value, record.unknown_20 + 8, sizeof value);
  return value;
}

string_t summon_text(int32_t skill_id) {
  // The first passive that names the skill decides; a skill without one gets no summon text.
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(kPassiveOwnerOfSummons)) {
    if (record.kind != kSummonPassive || record.value_id != skill_id) continue;
    const int32_t name_id = passive_name_id(record);
    const string_t& name = name_id == 0 ? text0(188) : get_bt_text(1, name_id);
    return data::format_data_text(text0(136), 's', name.c_str(), 0);
  }
  return string_t();
}

// The detail line of commands 84 to 86 for the item; empty when its kind has none.
string_t command_detail(const data::item_t& item) {
  // Needs item.info, which describe_command checks before calling.
  const int32_t kind = item.info->kind;
  const int32_t category = item.info->family_id;
  if (kind == 9) return text0(95);
  if (kind != 10 && kind != 11) return string_t();
  if (category == kConditionCategory) {
    // Keeps the low 16 bits except bit 0x40, then sets that bit together with the skill base: ids
    // ending in 0x0003 and 0x0043 both look up 0x10000043.
    const info::skillinf_t* skill = info::find_skillinf((item.id & 0xffbf) | kConditionSkillBase);
    if (skill == nullptr) return string_t();
    const int32_t condition = skill->params[0];
    if (skill->effect_kind == 4 && condition == 0x24000014) return text0(98);
    const string_t& name = get_bt_text(1, condition);
    return name.empty() ? string_t() : data::format_data_text(text0(97), 's', name.c_str(), 0);
  }
  if (kind == 10 && category == kCategoryWithOwnTexts) return text0(96);
  if (category == 0x21000060 || category == 0x21000061) {
    const string_t special = data::item_special_text(item);
    return special.empty() ? get_bt_text_at(1, item.id, 1) : special;
  }
  return string_t();
}

}  // namespace

void append_skill_effect_lines(balloon_viewer_t& viewer, const balloon_viewer_t::balloon_sheet_t& sheet,
                               const info::skillinf_t& record, bool values_hidden) {
  int32_t row = 1;
  for (const string_t& line : skill_effect_lines(record, values_hidden)) {
    viewer.add_right_text(sheet, row, line, true, 89.0);
    // Lines start four rows apart: 1, 5, 9.
    row += 4;
  }
}

std::shared_ptr<void> describe_skill(balloon_viewer_t& viewer, data::io_t& io, int32_t skill_id,
                                     int32_t shortcut_level, const info::skillinf_t* record) {
  const balloon_viewer_t::balloon_sheet_t sheet = viewer.begin_sheet();
  const string_t& extra_text = get_bt_text_at(1, skill_id, 2);
  const string_t extra =
      extra_text.empty() ? string_t() : data::format_data_text(text0(135), 's', extra_text.c_str(), 0);
  std::string title(get_bt_text(1, skill_id).view());
  title += extra.view();
  // The top byte of the id tells summoned skills: 0x13000002 shifts down to 0x13. They get no
  // shortcut keys, but may get a summon text at 40.0 on the title's row.
  if ((static_cast<uint32_t>(skill_id) >> 24) == kSummonedSkills) {
    viewer.add_left_text(sheet, 1, title.c_str(), true, false, 0.0);
    const string_t summon = summon_text(skill_id);
    if (!summon.empty()) viewer.add_left_text(sheet, 1, summon, true, false, 40.0);
  } else {
    title += shortcut_keys_text(io, skill_id, shortcut_level).view();
    viewer.add_left_text(sheet, 1, title.c_str(), true, false, 0.0);
  }
  // Keeps the returned row so that the deviltry text goes after this one.
  const int32_t row = viewer.add_left_text(sheet, 5, io.get_display_name(skill_id, record), true, false, 2.0);
  if (record != nullptr) {
    append_skill_effect_lines(viewer, sheet, *record, hides_values(*record));
    const string_t deviltry = io.get_deviltry_text(record);
    if (!deviltry.empty()) viewer.add_left_text(sheet, row, deviltry, true, false, 2.0);
  }
  return sheet.token;
}

std::shared_ptr<void> describe_command(balloon_viewer_t& viewer, data::io_t& io, int32_t command_id,
                                       const data::item_t* item) {
  const balloon_viewer_t::balloon_sheet_t sheet = viewer.begin_sheet();
  viewer.add_left_text(sheet, 1, text0(command_id), true, false, 0.0);
  viewer.add_left_text(sheet, 5, get_bt_text_at(0, command_id, 1), true, false, 0.0);
  const bool detailed = command_id >= 84 && command_id <= 86;
  // Both item and its info may be null, so they are tested before the kind is read below; the
  // sheet with name and help still stands.
  if (!detailed || item == nullptr || item->info == nullptr || !item->is_identified()) return sheet.token;
  const int32_t kind = item->info->kind;
  auto detail = [&](int32_t row, const string_t& text) {
    // An empty text adds no line. The pattern is cut from detail lines here, not from the name and
    // help above.
    if (!text.empty()) viewer.add_left_text(sheet, row, strip_text_pattern(text), true, false, 2.0);
  };
  if (kind >= 6 && kind <= 8) {
    // A compare of 0 gives the plain stat line without a coloured change.
    detail(13, stat_line_text(io, *item, 0));
    if (kind == 8) detail(17, text0(94));
  } else {
    detail(13, command_detail(*item));
  }
  return sheet.token;
}

}  // namespace velkor::camp
