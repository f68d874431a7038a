/*
 * Builds the balloon sheet of an item and some pieces of text that the skill and command sheets
 * use too. describe_item opens a sheet and writes the name; an unidentified item then gets at most
 * the hint, while a known one gets description, price, stat line and either its stack limit or its
 * abilities. The stat line comes from stat_line_text, which for kinds 7 and 8 joins value sums
 * with format_bonus_summary. The row that the stat line returns places the text after it, so the
 * order of the calls matters.
 */
#include "camp/describe/describe_item.h"

#include <cmath>
#include <cstring>
#include <string>

#include "battle_records/bt_text.h"
#include "camp/describe/description_texts.h"
#include "camp/describe/ability_list.h"
#include "camp/describe/colour_tags.h"
#include "camp/describe/describe_skill.h"
#include "camp/panel/balloon_viewer.h"
#include "data/game_data_io.h"
#include "data/items/item_passives.h"
#include "data/items/item_prices.h"
#include "data/items/item_text.h"
#include "data/items/item_values.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace velkor::camp {
namespace {

constexpr int32_t kShortcutRace = 10;
constexpr uint32_t kUnsellableFlag = 0x02;
constexpr uint32_t kWeaponLabelFlag = 0x10;
constexpr int32_t kElementPassive = 5;

std::string decimal(int64_t value) { return std::to_string(value); }

// The item's name with the name entry and the ability-word entries of item types 7 and 8.
string_t item_name(const data::item_t& item, int32_t name, int32_t first7, int32_t first8, int32_t later7,
                   int32_t later8) {
  data::item_name_options_t options;
  options.name_index = name;
  options.first_ability_index[0] = first7;
  options.first_ability_index[1] = first8;
  options.later_ability_index[0] = later7;
  options.later_ability_index[1] = later8;
  return data::format_item_name(item, options);
}

string_t true_name(const data::item_t& item) {
  // An item with its own special text uses name entry 3, others entry 2.
  return item_name(item, data::item_special_text(item).empty() ? 2 : 3, 6, 11, 4, 9);
}

string_t display_name(const data::item_t& item) { return item_name(item, 0, 5, 10, 3, 8); }

void append_price_line(balloon_viewer_t& viewer, const balloon_viewer_t::balloon_sheet_t& sheet,
                       const data::item_t& item) {
  std::string label(colour_tag(0x3f7f3f).view());
  label += text0(216).view();
  // Label and price are separate right-aligned texts on one row, at 81.0 and 89.0, so the label
  // stays put whatever the length of the price.
  viewer.add_right_text(sheet, 17, label.c_str(), true, 81.0);
  const bool unsellable = item.info != nullptr && (item.info->flags1 & kUnsellableFlag) != 0;
  const std::string price = unsellable ? "----" : decimal(data::item_value(item.info, &item));
  viewer.add_right_text(sheet, 17, price.c_str(), true, 89.0);
}

// item.info must not be null; stat_line_text gets here only for kinds 7 and 8, which it read from
// that info.
string_t weapon_or_armour_stat(data::io_t& io, const data::item_t& item, int32_t compare, int32_t race) {
  const data::status_values_t scales = io.get_player_base_status();
  double summary[4];
  data::value_summary(item, scales.data(), summary);
  const int32_t level = truncate_to_int32(summary[0]);
  // Sums the two parts before cutting the fraction: 10.6 and 0.6 give 11, not 10.
  const int32_t base = truncate_to_int32(summary[1] + summary[3]);
  // Damaged tables may push the sums past the 32-bit range: they wrap as the original's did.
  auto wrapped = [](int64_t value) { return static_cast<int32_t>(value); };
  const int32_t total = wrapped(int64_t{base} + level);
  const int32_t kind = item.info->kind;
  const int32_t label = kind == 8 ? 206 : (item.info->flags1 & kWeaponLabelFlag) != 0 ? 207 : 205;
  // The line's storage serves every row the cursor passes.
  thread_local std::string line;
  line.assign(text0(label).view());
  if (compare == 0) {
    // Widened first because the lowest int32_t has no positive counterpart. The sign is passed as
    // its own text: base 20 and level -3 pass 17, 20, a minus and 3.
    const int32_t size = wrapped(level < 0 ? -int64_t{level} : level);
    line += data::format_data_values(text0(203), {total, base, level >= 0 ? "+" : "-", size}).view();
  } else {
    const string_t tag = colour_tag(compare > 0 ? 0x3f7fff : 0xff3f3f);
    // compare is a difference, not another item's value: total 17 and compare 4 give 21.
    const int32_t compared = wrapped(int64_t{total} + compare);
    line += data::format_data_values(text0(204), {tag.c_str(), compared, base, level, tag.c_str(), compare}).view();
  }
  line += format_bonus_summary(item, race).view();
  return line.c_str();
}

}  // namespace

string_t shortcut_keys_text(data::io_t& io, int32_t id, int32_t level) {
  if (id == 0 || io.get_player_race() != kShortcutRace) return string_t();
  const data::shortcut_slots_t& slots = data::shortcuts();
  std::string keys;
  for (size_t key = 0; key < slots.size(); ++key) {
    const uint64_t slot = static_cast<uint64_t>(slots[key]);
    // A slot packs the id in its low half and the level in its high half: 0x200000005 is id 5 at
    // level 2. Both must match.
    if (static_cast<int32_t>(slot & 0xffffffffu) != id || static_cast<int32_t>(slot >> 32) != level) continue;
    if (!keys.empty()) keys += ", ";
    keys += decimal(static_cast<int32_t>((key + 1) % 10));
  }
  if (keys.empty()) return string_t();
  return data::format_data_text(text0(134), 's', keys.c_str(), 0);
}

string_t stat_line_text(data::io_t& io, const data::item_t& item, int32_t compare) {
  const int32_t kind = item.info != nullptr ? item.info->kind : 0;
  string_t stat;
  if (kind == 7 || kind == 8) {
    stat = weapon_or_armour_stat(io, item, compare, io.get_player_race());
  } else if (kind == 6) {
    stat.format("%s%d", text0(205).c_str(), truncate_to_int32(item.info->base[0]));
  } else if (item.is_equipment()) {
    // The added space keeps the line non-empty for equipment without bonuses, so describe_item
    // still fills row 13 and the abilities start on the row that call returns.
    stat = (std::string(format_bonus_summary(item, io.get_player_race()).view()) + " ").c_str();
  }
  return stat;
}

string_t format_bonus_summary(const data::item_t& item, int32_t race) {
  std::string out;
  if (item.info != nullptr) {
    double flat[4] = {0.0, 0.0, 0.0, 0.0};
    double rate[4] = {0.0, 0.0, 0.0, 0.0};
    const uint16_t codes = item.info->modifier_codes();
    for (int k = 0; k < 4; ++k) {
      // Each of the four nibbles describes one value: 8 marks it as used, 4 makes it a rate, and
      // the low two bits pick the stat. 0xd adds to rate[1], 0x9 to flat[1].
      const int code = (codes >> (4 * k)) & 0xf;
      if ((code & 0x8) == 0) continue;
      ((code & 0x4) != 0 ? rate : flat)[code & 0x3] += item.info->modifier_value(k);
    }
    for (int i = 0; i < 4; ++i) {
      // Cut after summing, so 0.4 and 0.7 on one stat would show as 1.
      const int32_t f = truncate_to_int32(flat[i]);
      const int32_t r = truncate_to_int32(rate[i] * 100.0);
      if (f == 0 && r == 0) continue;
      out += get_bt_text(0, 285 + i).view();
      // decimal writes a minus itself, so just the plus is added here.
      if (r != 0) out += (r >= 0 ? "+" : "") + decimal(r) + "%";
      if (f != 0) out += (f >= 0 ? "+" : "") + decimal(f);
      out += " ";
    }
  }
  // Taken now because out grows below, and the merged element form is used only after stats.
  const bool stats_written = !out.empty();
  int64_t element[3] = {0, 0, 0};
  data::for_each_item_passive(item, race, true, kElementPassive, [&element](const info::passiveinf_t& record, uint32_t) {
    // Other ids would index outside element.
    if (record.value_id < 0 || record.value_id > 2) return;
    int32_t sign = 0;
    std::memcpy(&sign, record.unknown_20, sizeof sign);
    // Cut per record, unlike the stats above: two scales of 0.255 add 25 each, giving 50 and not
    // 51.
    if (sign == 1) element[record.value_id] += truncate_to_int32(record.scale * 100.0f);
  });
  auto element_part = [&out](int64_t sum) {
    out += text0(208).view();
    out += (sum >= 0 ? "+" : "") + decimal(sum) + "% ";
  };
  if (element[0] != 0 || element[1] != 0 || element[2] != 0) {
    // Three equal sums after a stat share one figure: 10, 10 and 10 give the three names and a
    // single +10%. Without stats before them, each name keeps its own figure.
    if (stats_written && element[0] == element[1] && element[1] == element[2]) {
      for (int e = 0; e < 3; ++e) out += get_bt_text(3, e).view();
      element_part(element[0]);
    } else {
      for (int e = 0; e < 3; ++e) {
        if (element[e] == 0) continue;
        out += get_bt_text(3, e).view();
        element_part(element[e]);
      }
    }
  }
  return out.c_str();
}

std::shared_ptr<void> describe_item(balloon_viewer_t& viewer, data::io_t& io, const data::item_t& item,
                                    int32_t compare, int32_t hint) {
  const balloon_viewer_t::balloon_sheet_t sheet = viewer.begin_sheet();
  const bool known = item.is_identified();
  std::string name(display_name(item).view());
  if (known) {
    name += data::format_data_text(text0(135), 's', true_name(item).c_str(), 0).view();
    // Equipment is matched by its level; anything else looks for slots of level 0.
    name += shortcut_keys_text(io, item.id, item.is_equipment() ? item.level : 0).view();
  }
  viewer.add_left_text(sheet, 1, name.c_str(), true, false, 0.0);
  auto hint_line = [&] {
    if (hint != 0) viewer.add_left_text(sheet, 17, text0(hint), true, false, 2.0);
  };
  if (!known) {
    hint_line();
    return sheet.token;
  }
  const string_t special = data::item_special_text(item);
  viewer.add_left_text(sheet, 5, special.empty() ? get_bt_text_at(1, item.id, 1) : special, true, false, 2.0);
  const bool bears_skill = item.info != nullptr && item.info->kind == 10;
  const info::skillinf_t* skill = bears_skill ? info::find_skillinf(item.id) : nullptr;
  if (skill != nullptr) append_skill_effect_lines(viewer, sheet, *skill, false);
  append_price_line(viewer, sheet, item);
  const int32_t race = io.get_player_race();
  int32_t row = 13;
  const string_t stat = stat_line_text(io, item, compare);
  // add_left_text returns the row for the text that follows; with no stat line that text takes row
  // 13 itself.
  if (!stat.empty()) row = viewer.add_left_text(sheet, 13, stat, true, false, 2.0);
  if (!item.is_equipment()) {
    if (item.info != nullptr && item.info->stack_limit > 1) {
      const int32_t format = item.info->family_id == kCategoryWithOwnTexts ? 202 : 201;
      viewer.add_left_text(sheet, row, data::format_data_text(text0(format), 'd', nullptr, item.info->stack_limit),
                           true, false, 2.0);
    }
  } else {
    // The next build on this thread overwrites the list behind the reference, so it is joined at
    // once.
    const string_t abilities = join_ability_list(build_ability_list(item, race));
    if (!abilities.empty()) viewer.add_left_text(sheet, row, abilities, true, false, 2.0);
  }
  hint_line();
  return sheet.token;
}

}  // namespace velkor::camp
