/*
 * Composes item names, descriptions and effect lists from item records and the battle texts.
 * Formats that come from the data pass through checked_format, which rebuilds them for printf only
 * if their conversions match the expected arguments; otherwise the raw text is shown and logged.
 * The name functions differ mainly in the options they hand to format_item_name, which puts
 * together icon, colour, ability words, name and plus level. The format functions reuse
 * thread-local buffers, so a checked format holds only until the next call that uses the same
 * buffer.
 */
#include "data/items/item_text.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "battle_records/bt_text.h"
#include "data/items/item_list.h"
#include "data/items/item_passives.h"
#include "data/items/storage_settings.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::data {
namespace {

constexpr int32_t kUnidentifiedTexts = 0x65;
// Takes the number that ability 2 would have (0x100 + 2), which ability_text_id leaves out.
constexpr int32_t kMarkText = 0x102;

// Group 0 is used for shared words and group 1 for texts looked up by item or family id; the index
// picks one of the variants of an entry.
const string_t& text(int32_t group, int32_t id, int32_t index = 0) { return get_bt_text_at(group, id, index); }

// The text id of an ability's words; 0 for none.
int32_t ability_text_id(int32_t ability) {
  if (ability == 1 || (ability >= 3 && ability <= 9)) return 0x100 + ability;
  return 0;
}

// A damaged table's "%999999999s" would ask for a gigabyte of padding: widths and precisions
// above this make the format unusable.
constexpr int kLargestFieldWidth = 255;

// Copies the digits at `at` into `spec`; false when they name more than the largest width.
bool take_bounded_number(const char*& at, std::string& spec) {
  int value = 0;
  while (*at >= '0' && *at <= '9') {
    value = value * 10 + (*at - '0');
    // Tested on each digit before it is stored, so value never passes 2559 and cannot overflow
    // however long the digit run is. No digits at all is accepted, since width and precision are
    // optional.
    if (value > kLargestFieldWidth) return false;
    spec += *at++;
  }
  return true;
}

// The format rewritten for printf into `out`, or empty when its conversions are not exactly these
// kinds in this order. The caller's buffer keeps its storage from one text to the next.
const std::string& checked_format(const char* format, std::string_view kinds, std::string& out) {
  // An empty result means failure, so callers that must accept an empty format have to handle it
  // before calling. Example: "%-5I32i%%" with kinds "d" becomes "%-5d%%".
  out.clear();
  std::size_t conversions = 0;
  for (const char* at = format; *at != '\0'; ++at) {
    if (*at != '%') {
      out += *at;
      continue;
    }
    ++at;
    if (*at == '%') {
      out += "%%";
      continue;
    }
    std::string spec = "%";
    while (*at != '\0' && std::string_view("-+ #0").find(*at) != std::string_view::npos) spec += *at++;
    if (!take_bounded_number(at, spec)) {
      out.clear();
      return out;
    }
    if (*at == '.') {
      spec += *at++;
      if (!take_bounded_number(at, spec)) {
        out.clear();
        return out;
      }
    }
    // Drops the "I32" size prefix, which not every printf knows; the argument is a 32-bit integer
    // in any case.
    if (at[0] == 'I' && at[1] == '3' && at[2] == '2') at += 3;
    const char kind = *at;
    const bool integer = kind == 'd' || kind == 'i';
    // One conversion more than there are arguments would make printf read an argument that was not
    // passed.
    if (conversions >= kinds.size()) {
      out.clear();
      return out;
    }
    const char conversion = kinds[conversions];
    // Also turns away "*" widths, length letters as in "%ld" and a lone "%" at the end of the
    // text. In that last case the return comes before the loop could step past the terminator.
    if ((conversion == 'd' && !integer) || (conversion == 's' && kind != 's')) {
      out.clear();
      return out;
    }
    ++conversions;
    out += spec;
    // Writes the expected letter instead of the one found, so "%i" comes out as "%d" and later
    // code meets only "d" and "s".
    out += conversion;
  }
  // Too few conversions fail as well, so a text that lost its placeholder is shown raw and logged.
  if (conversions != kinds.size()) out.clear();
  return out;
}

void log_unformatted(const string_t& format) {
  GetLogStream() << "data\\itemText(-1): warning: text shown unformatted. " << format << LOG::log_endl;
}

}  // namespace

namespace {

// The text formatted with the arguments when its conversions are exactly `kinds`; else the raw
// text, logged.
template <class... Arguments>
string_t format_checked(const string_t& format, std::string_view kinds, Arguments... arguments) {
  // Returned early because checked_format would give an empty result here, which reads as a
  // failure and would be logged.
  if (format.empty()) return format;
  thread_local std::string buffer;
  const std::string& checked = checked_format(format.c_str(), kinds, buffer);
  if (checked.empty()) {
    log_unformatted(format);
    return format;
  }
  string_t result;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  result.format(checked.c_str(), arguments...);
#pragma GCC diagnostic pop
  return result;
}

}  // namespace

string_t format_data_text(const string_t& format, char conversion, const char* text_argument,
                          int32_t number_argument) {
  // Views the by-value parameter, so it is valid only until this function returns. The argument
  // that does not belong to the conversion is ignored.
  const std::string_view kinds(&conversion, 1);
  return conversion == 's' ? format_checked(format, kinds, text_argument)
                           : format_checked(format, kinds, number_argument);
}

string_t format_data_text(const string_t& format, const char* text_argument, int32_t number_argument) {
  return format_checked(format, "sd", text_argument, number_argument);
}

string_t format_data_numbers(const string_t& format, int32_t first, int32_t second) {
  return format_checked(format, "dd", first, second);
}

// Formats piece by piece because the number and kinds of the values are known only at run time and
// cannot be spread into one printf call. Example: "%s x%03d" with "a" and 7 is built from "a", "
// x" and "007".
string_t format_data_values(const string_t& format, std::initializer_list<data_value_t> values) {
  if (format.empty()) return format;
  std::string kinds;
  for (const data_value_t& value : values) kinds += value.kind;
  thread_local std::string buffer;
  const std::string& checked = checked_format(format.c_str(), kinds, buffer);
  if (checked.empty()) {
    log_unformatted(format);
    return format;
  }
  // The checked format's conversions are "%[flags][width][.precision]d" or "...s": each is
  // printed on its own with its value.
  thread_local std::string out;
  out.clear();
  const data_value_t* value = values.begin();
  for (size_t at = 0; at < checked.size(); ++at) {
    if (checked[at] != '%') {
      out += checked[at];
      continue;
    }
    // Reading one further is within the text: in a checked format a "%" is followed by a second
    // "%" or by the rest of its conversion.
    if (checked[at + 1] == '%') {
      out += '%';
      ++at;
      continue;
    }
    // Only flags, digits and a dot can stand between the "%" and its letter, so the first "d" or
    // "s" found ends this conversion.
    const size_t end = checked.find_first_of("ds", at + 1);
    const std::string conversion = checked.substr(at, end - at + 1);
    string_t piece;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    if (value->kind == 'd')
      piece.format(conversion.c_str(), value->number);
    else
      piece.format(conversion.c_str(), value->text != nullptr ? value->text : "");
#pragma GCC diagnostic pop
    out += piece.view();
    // Cannot run past the last value, because the check above matched the number of conversions to
    // the number of values.
    ++value;
    at = end;
  }
  return out.c_str();
}

// Lets a caller test a text beforehand without a log line. Empty conversions answer false, even
// for a text without placeholders.
bool data_format_fits(const string_t& format, std::string_view conversions) {
  std::string buffer;
  return !conversions.empty() && !checked_format(format.c_str(), conversions, buffer).empty();
}

string_t format_item_name(const item_t& item, const item_name_options_t& options) {
  if (item.id == 0) return string_t();
  std::string out;
  bool colour_open = false;
  if (options.icon) {
    // The family's image goes first and the item's own id is used only without a family. If no
    // image is found, the icon is written as "{00}".
    int32_t key = item.info != nullptr ? item.info->family_id : 0;
    if (key == 0) key = item.info != nullptr ? item.id : 0;
    const imageinf_t* image = find_imageinf(key);
    char icon[16];
    std::snprintf(icon, sizeof icon, "{%02x}", image != nullptr ? image->icon_number : 0);
    out += icon;
    // The curse colour appears only once the piece is worn or identified, so a cursed piece that
    // is neither looks like any other. It also depends on the icon option.
    if (item.is_equipment() && item.is_cursed() && (item.wearer != 0 || item.is_identified())) {
      out += "[ff8080]";
      colour_open = true;
    }
  }
  if (item.is_identified() || options.reveal) {
    std::string prefix;
    std::string suffix;
    const int32_t type = item.item_type();
    if (item.info != nullptr && (type == 7 || type == 8)) {
      // Index 0 of the option arrays serves type 7 and index 1 serves type 8.
      const int32_t first = options.first_ability_index[type - 7];
      const int32_t later = options.later_ability_index[type - 7];
      // Equal indices mean that the first word uses the same form as the later ones, and then a
      // hyphen joins it to the name; otherwise the text itself must bring any spacing.
      const char* separator = first == later ? "-" : "";
      std::vector<int32_t> text_ids;
      const int slots = item.slot_count();
      for (int slot = 0; slot < slots; ++slot)
        if (const int32_t id = ability_text_id(item.abilities[slot])) text_ids.push_back(id);
      // The mark's word is added only while a slot is left without a word, and it goes in front.
      // With two slots and ability 1 the ids become 0x102, 0x101; with one slot and ability 1 the
      // mark is not named.
      if (static_cast<int>(text_ids.size()) < slots && item.is_equipment() && item.has_mark())
        text_ids.insert(text_ids.begin(), kMarkText);
      bool have_first = false;
      for (int32_t text_id : text_ids) {
        if (!have_first) {
          const string_t& word = text(0, text_id, first);
          // An empty word does not use up the prefix; the next id is tried for it.
          if (word.empty()) continue;
          prefix = std::string(word.view()) + separator;
          have_first = true;
        } else {
          const string_t& word = text(0, text_id, later);
          if (!word.empty()) suffix += "-" + std::string(word.view());
        }
      }
    }
    out += prefix;
    out += text(1, item.id, options.name_index).view();
    out += suffix;
    if (options.plus_level && item.is_equipment() && item.level != 0) {
      out += item.level > 0 ? " +" : " -";
      // Widened to 64 bits before negating, since the lowest 32-bit level has no positive
      // counterpart.
      out += std::to_string(item.level > 0 ? static_cast<int64_t>(item.level) : -static_cast<int64_t>(item.level));
    }
  } else {
    const int32_t family = item.info != nullptr ? item.info->family_id : 0;
    const string_t& format = text(0, kUnidentifiedTexts, 4);
    // Names the family only if both the format and the family's name exist; otherwise the general
    // unidentified text stands alone, so nothing shows an empty name.
    if (item.info != nullptr && family != 0 && family != 0x21ffffff && !format.empty() && !text(1, family).empty()) {
      const string_t family_name = text(1, family);
      out += format_data_text(format, 's', family_name.c_str(), 0).view();
    } else {
      out += text(0, kUnidentifiedTexts).view();
    }
  }
  if (colour_open) out += "[]";
  return string_t(out);
}

namespace {

// The name with its first abilities by their short names and the later ones by their shorter.
item_name_options_t listed_name_options() {
  item_name_options_t options;
  options.name_index = 0;
  options.first_ability_index[0] = 5;
  options.first_ability_index[1] = 10;
  options.later_ability_index[0] = 3;
  options.later_ability_index[1] = 8;
  return options;
}

}  // namespace

string_t short_item_name(const item_t& item) {
  item_name_options_t options = listed_name_options();
  // Shows the real name even for an unidentified piece, so the result can give away what the
  // player has not identified yet.
  options.reveal = true;
  return format_item_name(item, options);
}

string_t titled_item_name(const item_t& item) {
  item_name_options_t options = listed_name_options();
  options.icon = true;
  options.plus_level = true;
  options.reveal = false;
  return format_item_name(item, options);
}

string_t long_item_name(const item_t& item) {
  item_name_options_t options;
  // Pieces with a special text use name variant 3. That includes the ordinary items whose
  // description is formatted with the storage increment.
  options.name_index = item_special_text(item).empty() ? 2 : 3;
  options.first_ability_index[0] = 6;
  options.first_ability_index[1] = 11;
  options.later_ability_index[0] = 4;
  options.later_ability_index[1] = 9;
  return format_item_name(item, options);
}

// Looks for the mark's text first, then for the first ability in slot order that has one. Ability
// n reads index n + 3, so ability 1 reads index 4, and ability 2 shares index 5 with the mark.
string_t item_special_text(const item_t& item) {
  if (item.is_equipment()) {
    if (item.has_mark() && !text(1, item.id, 5).empty()) return text(1, item.id, 5);
    const int slots = item.slot_count();
    for (int slot = 0; slot < slots; ++slot) {
      const int32_t ability = item.abilities[slot];
      if (ability > 0 && !text(1, item.id, ability + 3).empty()) return text(1, item.id, ability + 3);
    }
  }
  if (item.info != nullptr && is_ordinary_type(item.info->kind) && item.info->value_switch == 7) {
    const string_t& format = text(1, item.id, 1);
    if (!format.empty()) return format_data_text(format, 'd', nullptr, get_storage_settings().increment);
  }
  return string_t();
}

string_t item_description_text(const item_t& item) {
  string_t special = item_special_text(item);
  return !special.empty() ? special : text(1, item.id, 1);
}

string_t labelled_item_name(const item_t& item) {
  item_name_options_t options;
  options.first_ability_index[0] = 5;
  options.first_ability_index[1] = 10;
  options.later_ability_index[0] = 3;
  options.later_ability_index[1] = 8;
  options.icon = true;
  options.plus_level = true;
  return format_item_name(item, options);
}

void format_item_label(bt_message_t& message, const item_t& item) {
  string_t label = labelled_item_name(item);
  // A count of 0 is written too, as " x0"; only a single piece goes without a number.
  if (!item.is_equipment() && item.stack_count != 1) label.append_format(" x%d", item.stack_count);
  const std::wstring wide = to_wstring(label);
  fill_tag(message, tag_item, wide.c_str(), L"[ffff40]");
}

// Returns the first match in bag order. The race must not be 0, because a wearer of 0 marks a
// piece that is not worn.
string_t get_equip_name(int32_t race, int32_t item_type, bool short_form, bool with_effects) {
  for (const item_t& record : bag().records()) {
    if (!record.is_equipment() || record.wearer != race || record.item_type() != item_type) continue;
    item_name_options_t options;
    // The short form uses the same indices for first and later words, which makes format_item_name
    // put a hyphen after the first word.
    options.first_ability_index[0] = short_form ? 3 : 5;
    options.first_ability_index[1] = short_form ? 8 : 10;
    options.later_ability_index[0] = 3;
    options.later_ability_index[1] = 8;
    string_t name = format_item_name(record, options);
    if (with_effects) {
      // The plus_level option stays off above, so the level is written only here, signed and
      // without a space: level 3 gives "+3".
      if ((item_type == 7 || item_type == 8) && record.level != 0) name.append_format("%+d", record.level);
      name += equipment_effect_text(record, race);
    }
    return name;
  }
  return string_t();
}

// The leading comma of each part lets the list be attached directly to a name. A missing text is
// skipped together with its comma.
string_t equipment_effect_text(const item_t& item, int32_t race) {
  const passive_table_t table = build_passives(item, race, false);
  std::string out;
  auto append = [&out](const string_t& part) {
    if (part.empty()) return;
    out += ",";
    out += part.view();
  };
  if (table_has_kind(21, table)) append(text(0, 221, 1));
  if (has_passive_value(2, 0x24000014, table)) append(text(0, 271));
  if (has_passive_value(3, 0x24000014, table)) append(text(0, 271, 1));
  const passive_counts_t kind2 = sum_passive_counts(2, table);
  const passive_counts_t kind3 = sum_passive_counts(3, table);
  // The row order is the order of display, which is why 0x24000006 stands before 0x24000005.
  static constexpr int32_t kConditionTexts[][2] = {{0x24000001, 272}, {0x24000002, 273}, {0x24000003, 274},
                                                   {0x24000004, 275}, {0x24000006, 277}, {0x24000005, 276},
                                                   {0x24000008, 278}};
  // Each condition lists its kind 2 entries before its kind 3 ones, and a count of 2 writes the
  // text twice.
  for (const auto& [condition, text_id] : kConditionTexts) {
    for (const auto& [record, count] : kind2)
      if (record != nullptr && record->value_id == condition)
        for (int32_t n = 0; n < count; ++n) append(text(0, text_id));
    for (const auto& [record, count] : kind3)
      if (record != nullptr && record->value_id == condition)
        for (int32_t n = 0; n < count; ++n) append(text(0, text_id, 1));
  }
  if (table_has_kind(19, table)) append(text(0, 218, 1));
  if (table_has_kind(57, table)) {
    for (const auto& [record, count] : sum_passive_counts(57, table)) {
      // Entries that add or scale by nothing, or by a negative amount, are not listed.
      if (record == nullptr || !(record->addend > 0.0f || record->scale > 0.0f)) continue;
      const string_t& format = text(0, 219, 1);
      if (format.empty()) continue;
      const string_t name = text(1, record->value_id);
      append(format_data_text(format, 's', name.c_str(), 0));
    }
  }
  if (table_has_kind(20, table)) append(text(0, 220, 1));
  if (item.info != nullptr && (item.info->flags1 & 0x4)) append(text(0, 217, 1));
  if (item.is_equipment() && item.is_cursed()) append(text(0, 222, 1));
  return string_t(out);
}

}  // namespace velkor::data
