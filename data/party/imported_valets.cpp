/*
 * Translates the table of waiting companion entries to and from its saved tree, and hands an entry
 * over to a companion's record. The saved member names are race numbers in decimal, which decode
 * turns into the map's keys and encode writes back. apply_imported_valet finds the race number of
 * the record's unit and passes the game data's tables to apply_imported_entry. That function
 * erases the entry it uses, so a second call for the same race changes nothing.
 */
#include "data/party/imported_valets.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "battle_records/bt_config.h"
#include "data/sections/game_sections.h"
#include "data/party/valet_records.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {
namespace {

constexpr uint32_t kRaceNumberKind = 0x10020;

// atoi's reading (leading blanks, a sign, decimal digits), clamped instead of overflowing.
int32_t member_number(const char* text, std::size_t length) {
  std::size_t at = 0;
  while (at < length && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < length && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at) {
    // The cap is one above INT32_MAX so that "-2147483648" still comes out exactly, and it keeps a
    // long run of digits from overflowing 64 bits. "99999999999" stops at 2147483648 and is
    // clamped to 2147483647 below.
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{INT32_MAX} + 1);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void store_or_erase(std::map<int32_t, int32_t>& table, int32_t key, int32_t value) {
  if (value == 0)
    table.erase(key);
  else
    table[key] = value;
}

}  // namespace

void record_table_codec::decode(record_table_t& table, const packed_node_t& root) {
  const packed_node_t::object_t* members = root.object();
  if (members == nullptr) return;
  for (const auto& [name, value] : *members) {
    const int32_t race_number = member_number(name.c_str(), name.length());
    const packed_node_t::array_t* elements = value.array();
    // Zero is also what a name without digits reads as, and valet_race_number gives it for a unit
    // without a number, so such an entry could not be applied.
    if (race_number == 0 || elements == nullptr) continue;
    int32_t fields[6] = {};
    // A short array leaves the remaining fields 0, and elements after the sixth are ignored.
    for (std::size_t i = 0; i < 6 && i < elements->size(); ++i) fields[i] = (*elements)[i].as_int_or(0);
    imported_valet_t entry;
    entry.youriki = fields[0];
    entry.youriki_rank = fields[1];
    entry.youkon[0] = fields[2];
    entry.youkon[1] = fields[3];
    entry.youkon[2] = fields[4];
    entry.best_experience = fields[5];
    // Names that read as the same number, such as "7" and "07", share one key; the one visited
    // later wins.
    table[race_number] = entry;
  }
}

std::vector<std::uint8_t> record_table_codec::encode(const record_table_t& table) {
  tree_object_writer_t writer;
  for (const auto& [race_number, entry] : table) {
    char name[16];
    std::snprintf(name, sizeof name, "%d", race_number);
    writer.put_string(name);
    tree_array_writer_t values = tree_array_writer_t::open_nested(writer);
    values.write_int(entry.youriki);
    values.write_int(entry.youriki_rank);
    values.write_int(entry.youkon[0]);
    values.write_int(entry.youkon[1]);
    values.write_int(entry.youkon[2]);
    values.write_int(entry.best_experience);
  }
  return writer.finish();
}

record_table_t& record_table() { return record_table_section().get(); }
const std::set<int32_t>& cannot_import_items() { return cannot_import_items_section().get(); }

int32_t valet_race_number(int32_t unit_id) {
  const info::racenoinf_t* record = info::find_racenoinf(kRaceNumberKind, unit_id);
  return record != nullptr ? record->number : 0;
}

void apply_imported_entry(valet_record_t& record, int32_t race_number, record_table_t& table,
                          std::map<int32_t, int32_t>& youriki, std::map<int32_t, int32_t>& ranks) {
  const auto found = table.find(race_number);
  if (found == table.end()) return;
  // Copied because the erase below destroys the element that found points to.
  const imported_valet_t entry = found->second;
  table.erase(found);
  const int64_t total = ::get_config_int(186, 50);
  for (int i = 1; i <= 3; ++i) {
    // Room is the total less the other two values. Earlier ones are already replaced, later ones
    // still hold the record's old values. With a total of 50, a record of 0, 0, 0 and an entry of
    // 20, 25, 10, the rooms are 50, 30 and 5, giving 20, 25 and 5.
    const int64_t room =
        total - (int64_t{record.youkon[1]} + record.youkon[2] + record.youkon[3]) + record.youkon[i];
    const int32_t wanted = entry.youkon[i - 1];
    record.youkon[i] = wanted < 0 ? 0 : static_cast<int32_t>(std::clamp<int64_t>(
                                            std::min<int64_t>(wanted, room), INT32_MIN, INT32_MAX));
  }
  // From here the key is the unit id, no longer the race number.
  store_or_erase(youriki, record.unit_id, entry.youriki);
  store_or_erase(ranks, record.unit_id, entry.youriki_rank);
  // This table is not a parameter: a caller that passes its own tables still changes the game
  // data's section here.
  store_or_erase(best_experience_section().modify(), record.unit_id, entry.best_experience);
}

void apply_imported_valet(valet_record_t& record) {
  const int32_t race_number = valet_race_number(record.unit_id);
  if (race_number == 0) return;
  // Looks before asking for write access, so a companion without an entry leaves the sections'
  // modify() uncalled.
  if (record_table().count(race_number) == 0) return;
  apply_imported_entry(record, race_number, record_table_section().modify(),
                       valet_youriki_section().modify(), youriki_ranks_section().modify());
}

}  // namespace velkor::data
