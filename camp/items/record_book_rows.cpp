/*
 * Builds the rows of the race list and the record book from the race-number table, the current
 * companions and the stored records. The plugin's constructor makes the rows once and measures
 * their labels; fill then hands clones to the menu. A row formats its three numbers, or a
 * placeholder for a subject never met, when it is constructed, and count_text returns that
 * finished text. Active rows look their subject up by race and read live companion data, while
 * inactive rows are keyed by record number and carry their own copy of the stored record.
 */
#include "camp/items/record_book_rows.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/party/level_cap.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "data/party/youriki.h"
#include "vlib/records/fld_table_list.h"
#include "widget/list_menu.h"

namespace velkor::camp {
namespace {

constexpr int32_t kPlaceholderText = 187;
constexpr int kRecordColumnWidth = 8;
// Three columns of kRecordColumnWidth. The plugin's width() adds the same 24 to the label width,
// so these values have to change together.
constexpr int kRecordColumnsWidth = 24;

bool is_current_companion(int32_t race) { return race != 0 && data::valets().count(race) != 0; }

// The first matching record wins. 0 stands for a race without a number in this game, and
// build_record_book relies on that to leave such races out of its duplicate check.
int32_t this_game_number(std::span<const info::racenoinf_t> numbers, int32_t race) {
  for (const info::racenoinf_t& record : numbers)
    if (record.kind == kThisGameRecordKind && record.race == race) return record.number;
  return 0;
}

// Sort keys compare as the UTF-16 code units of the sort text.
std::u16string record_sort_key(int32_t group, int32_t id) {
  const string_t& text = get_bt_text_at(group, id, 2);
  const std::wstring wide = MultiByteToWideString(text.c_str(), -1, 3);
  std::u16string key;
  key.reserve(wide.size());
  for (const wchar_t unit : wide) key.push_back(static_cast<char16_t>(unit));
  return key;
}

std::shared_ptr<void> describe_label_only(system_t* system, const string_t& label) {
  return describe_text_pair(*system->balloon_viewer(), label, string_t(), false, false);
}

}  // namespace

string_t record_value_columns(const record_menu_t::data_t::values_t& values) {
  char buffer[64];
  // Values {12, 340, 5} become 6 blanks and 12, 5 blanks and 340, 7 blanks and 5. A number wider
  // than its column is printed whole and pushes the rest right; three int32_t values need at most
  // 33 characters, so the buffer holds them.
  std::snprintf(buffer, sizeof buffer, "%*d%*d%*d", kRecordColumnWidth, values[0], kRecordColumnWidth, values[1],
                kRecordColumnWidth, values[2]);
  return string_t(buffer);
}

string_t record_placeholder() {
  const string_t& text = get_bt_text(0, kPlaceholderText);
  const int n = text.length();
  const int a = kRecordColumnsWidth - n;
  // A text of length 10 leaves a = 14 blanks, split into w1 = 10 before and w2 = 4 after, 24 in
  // total. The lower bounds of 0 matter for a text longer than the columns, which would otherwise
  // ask for a negative count of blanks.
  const int w1 = std::max(a / 2 + 3, 0);
  const int w2 = std::max(a - w1, 0);
  std::string placeholder(static_cast<std::size_t>(w1), ' ');
  placeholder.append(text.c_str(), static_cast<std::size_t>(n));
  placeholder.append(static_cast<std::size_t>(w2), ' ');
  return string_t(placeholder.c_str());
}

uint32_t record_menu_t::data_t::text_colour(bool) const {
  switch (state_) {
    case companion:
      return 0xffffff00u;
    case recorded:
      return 0xffffffffu;
    default:
      return 0xff808080u;
  }
}

void record_menu_t::data_t::describe(held_handles_t& held, int32_t) const {
  if (system == nullptr || !system->balloon_viewer()) return;
  // A subject never met shows only its name. The viewer has been checked above because the
  // append_balloon overrides dereference it without asking.
  if (state_ == never_met) {
    held.push_back(describe_label_only(system, label()));
    return;
  }
  append_balloon(held);
}

int32_t record_menu_t::data_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t&,
                                      bool) const {
  play_sound("se001");
  return result_close;
}

// Calls the virtual values(), which data_t's own constructor cannot do because the derived part
// does not exist yet. For never_met the values are not asked at all, so a race that is no
// companion causes no valet lookup.
void record_menu_t::data_t::make_value_text() {
  value_text_ = state_ == never_met ? record_placeholder() : record_value_columns(values());
}

record_menu_t::active_data_t::active_data_t(system_t* system, int32_t race, int32_t state)
    : data_t(system, race, state, false) {
  make_value_text();
}

string_t record_menu_t::active_data_t::label() const { return get_bt_text(1, subject()); }

// Uses the peak level, not the present one, so the book shows the best the companion has reached.
record_menu_t::data_t::values_t record_menu_t::active_data_t::values() const {
  return {data::get_valet_peak_level(subject()), data::get_valet_youriki(subject()),
          data::get_valet_youkon(subject(), data::kYoukonSum)};
}

void record_menu_t::active_data_t::append_balloon(held_handles_t& held) const {
  if (system->io() != nullptr) held.push_back(describe_valet_bare(*system->balloon_viewer(), *system->io(), subject()));
}

// Goes through the constructor, so the value text is formatted again from the companion's data at
// this moment, while the state stays the one decided when the list was built.
std::unique_ptr<itemlike_data_t> record_menu_t::active_data_t::clone() const {
  return std::make_unique<active_data_t>(system, subject(), state());
}

// The stored record is copied, so the row does not depend on the table entry staying alive.
// present_ tells a missing record from one whose fields are zero.
record_menu_t::inactive_data_t::inactive_data_t(system_t* system, int32_t number, int32_t state,
                                                const data::imported_valet_t* stored)
    : data_t(system, number, state, true), stored_(stored != nullptr ? *stored : data::imported_valet_t{}),
      present_(stored != nullptr) {
  make_value_text();
}

string_t record_menu_t::inactive_data_t::label() const { return get_bt_text(9, subject()); }

record_menu_t::data_t::values_t record_menu_t::inactive_data_t::values() const {
  if (!present_) return {1, 0, 0};
  info::level_record_t level;
  info::level_result_t ignored;
  // The table keeps experience, not a level, so the level is derived from the best experience
  // under the cap.
  level.set_experience(ignored, stored_.best_experience, info::level_cap(0));
  // Summed in 64 bits, since three int32_t parts can exceed the range: 2000000000 + 200000000 + 0
  // is cut to 2147483647 instead of overflowing.
  const int64_t youkon = int64_t{stored_.youkon[0]} + stored_.youkon[1] + stored_.youkon[2];
  return {level.level, stored_.youriki, static_cast<int32_t>(std::clamp<int64_t>(youkon, INT32_MIN, INT32_MAX))};
}

void record_menu_t::inactive_data_t::append_balloon(held_handles_t& held) const {
  held.push_back(describe_label_only(system, label()));
}

std::unique_ptr<itemlike_data_t> record_menu_t::inactive_data_t::clone() const {
  return std::make_unique<inactive_data_t>(system, subject(), state(), present_ ? &stored_ : nullptr);
}

record_menu_t::plugin_t::plugin_t(system_t* system, record_list_kind kind, std::span<const info::racenoinf_t> numbers)
    : itemlike_plugin_t(system), kind_(kind) {
  if (kind == record_list_kind::races) {
    build_race_list(numbers);
  } else {
    build_record_book(numbers);
  }
  uint32_t widest = 0;
  // The widest label sets the list's width, with 16 as the floor. A widest label of 20 makes
  // width() (20 + 24) * 10 = 440.
  for (const auto& row : rows_) widest = std::max(widest, static_cast<uint32_t>(row->label().length()));
  label_width_ = std::max(widest, 16u);
}

// Keeps the table's order and does not drop duplicates. Current companions are marked recorded, so
// they appear white here and not yellow as in the book.
void record_menu_t::plugin_t::build_race_list(std::span<const info::racenoinf_t> numbers) {
  for (const info::racenoinf_t& record : numbers) {
    if (record.kind != kThisGameRecordKind) continue;
    const int32_t state = is_current_companion(record.race) ? data_t::recorded : data_t::never_met;
    rows_.push_back(std::make_unique<active_data_t>(system, record.race, state));
  }
}

// The order of the three passes sets the priority: a number taken by a companion hides its stored
// record, and a stored record hides the never-met entry. seen carries the taken numbers from pass
// to pass. The multimap keeps rows with equal sort text, in the order they were added.
void record_menu_t::plugin_t::build_record_book(std::span<const info::racenoinf_t> numbers) {
  std::set<int32_t> seen;
  std::multimap<std::u16string, std::unique_ptr<data_t>> sorted;
  for (const auto& [race, valet] : data::valets()) {
    if (race == 0) continue;
    const int32_t number = this_game_number(numbers, race);
    // Companions sharing one number give one row, that of the lower race.
    if (number != 0 && !seen.insert(number).second) continue;
    sorted.emplace(record_sort_key(1, race), std::make_unique<active_data_t>(system, race, data_t::companion));
  }
  for (const auto& [number, stored] : data::record_table()) {
    if (number == 0 || !seen.insert(number).second) continue;
    sorted.emplace(record_sort_key(9, number),
                   std::make_unique<inactive_data_t>(system, number, data_t::recorded, &stored));
  }
  for (const info::racenoinf_t& record : numbers) {
    // One shared bit is enough: 0x10020 & 0x3b is 0x20, so this game's kind is listed, while a
    // kind with only bit 0x04 set is left out.
    if ((record.kind & kListedRecordKindBits) == 0) continue;
    if (record.number == 0 || !seen.insert(record.number).second) continue;
    sorted.emplace(record_sort_key(9, record.number),
                   std::make_unique<inactive_data_t>(system, record.number, data_t::never_met, nullptr));
  }
  for (auto& entry : sorted) rows_.push_back(std::move(entry.second));
}

string_t record_menu_t::plugin_t::title() {
  return get_bt_text(0, kind_ == record_list_kind::races ? kRaceList : kRecordBook);
}

string_t record_menu_t::plugin_t::title_right() {
  std::string heads;
  for (const string_t* head : {&get_bt_text_at(0, 194, 3), &get_bt_text(0, 158), &get_bt_text(0, 144)}) {
    // Pads the heads to the same eight characters as record_value_columns, so they stand
    // right-aligned over the numbers. A longer head is not cut.
    const int blanks = kRecordColumnWidth - head->length();
    if (blanks > 0) heads.append(static_cast<std::size_t>(blanks), ' ');
    heads.append(head->c_str(), static_cast<std::size_t>(head->length()));
  }
  return string_t(heads.c_str());
}

void record_menu_t::plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t&) {
  // The menu takes ownership of the rows it is given, so clones go in and rows_ stays complete for
  // the next fill.
  for (const auto& row : rows_) add_item_row(list, row->clone());
}

std::unique_ptr<itemlike_plugin_t> make_record_list(system_t* system, record_list_kind kind) {
  // The span is only read while the constructor builds the rows; the plugin does not keep it.
  std::span<const info::racenoinf_t> numbers = fld_table<info::racenoinf_t>().records();
  return std::make_unique<record_menu_t::plugin_t>(system, kind, numbers);
}

}  // namespace velkor::camp
