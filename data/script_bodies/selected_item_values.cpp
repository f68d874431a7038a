/*
 * Reads and changes the item record that the script selection points at, either a slot of a list
 * or a copy the selection owns. Readers go through selected_record, which drops a stale selection
 * before anything is read from it. Setters test the record first and fetch it again through
 * record_to_change, which marks the list as modified, so a refused change leaves the list
 * unmarked. make_item replaces the selection with a record of its own and then applies the flag
 * word to it.
 */
#include "data/script_bodies/selected_item_values.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "data/items/item_list.h"
#include "data/items/item_making.h"
#include "data/items/item_record.h"
#include "data/items/item_text.h"
#include "data/script_bodies/selected_item_bodies.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

// The script flag word's bits for added abilities: ability 1 at bit 8, 3 to 8 at bits 10 to 15,
// 9 at bit 16.
constexpr struct {
  uint32_t bit;
  int32_t ability;
} kAbilityBits[] = {{0x100, 1},  {0x400, 3},  {0x800, 4},  {0x1000, 5},
                    {0x2000, 6}, {0x4000, 7}, {0x8000, 8}, {0x10000, 9}};
// The union of the table's bits. Bit 9 (0x200) is left out because it is the mark, which is
// handled apart. A new table entry needs its bit here too, or a stale bit in the record's flags
// would show through.
constexpr uint32_t kAbilityMask = 0x1fd00;

// An owned copy wins over a list pointer, so a selection that holds both does not count as a list
// slot.
bool is_list_slot(const selected_item_cursor_t& cursor) { return !cursor.own_copy && cursor.list != nullptr; }

}  // namespace

item_t* selected_record() {
  selected_item_cursor_t& cursor = selected_item_cursor();
  item_t* record = cursor.selected();
  // Other code may have shortened the list under the selection.
  if (record == nullptr) cursor.reset();
  return record;
}

// selected_record runs first because it may reset the cursor; index counts from 0, so index 4
// answers 5.
int32_t selected_list_position() {
  if (selected_record() == nullptr) return 0;
  const selected_item_cursor_t& cursor = selected_item_cursor();
  return is_list_slot(cursor) ? cursor.index + 1 : 0;
}

// Ability bits are rebuilt from the record's abilities and not taken from its stored flags:
// abilities 1 and 3 add 0x100 and 0x400, together 0x500.
uint32_t script_flags_word(const item_t& record) {
  uint32_t word = record.flags & ~(kAbilityMask | item_t::kMark);
  if (record.is_equipment() && record.has_mark()) word |= item_t::kMark;
  for (const auto& entry : kAbilityBits) {
    if (has_ability(record, entry.ability)) word |= entry.bit;
  }
  return word;
}

int32_t selected_stack() {
  const item_t* record = selected_record();
  return record != nullptr ? record->count() : 0;
}

float selected_rot() {
  const item_t* record = selected_record();
  return record != nullptr && !record->is_equipment() ? record->decay : 0.0f;
}

int32_t selected_level() {
  const item_t* record = selected_record();
  return record != nullptr && record->is_equipment() ? record->level : 0;
}

int32_t selected_owner() {
  const item_t* record = selected_record();
  return record != nullptr && record->is_equipment() ? record->wearer : 0;
}

int32_t selected_appends() {
  const item_t* record = selected_record();
  return record != nullptr ? ability_count(*record) : 0;
}

int32_t selected_type() {
  const item_t* record = selected_record();
  if (record == nullptr) return 0;
  // A record without kind data answers 11, which keeps it apart from the 0 of an empty selection.
  return record->info != nullptr ? record->info->kind : 11;
}

string_t selected_name(bool long_form) {
  const item_t* record = selected_record();
  if (record == nullptr) return string_t();
  return long_form ? long_item_name(*record) : short_item_name(*record);
}

int32_t kind_stack_init(const info::unitinf_t* kind) {
  if (kind == nullptr) return 0;
  // Only non-equipment kinds from 6 to 11 have their own initial count; the others start with one
  // piece.
  if (kind->kind < 6 || kind->kind > 11 || is_equipment_type(kind->kind)) return 1;
  // The initial stack count is the word at offset 28 of the unit record.
  int32_t initial = 0;
  std::memcpy(&initial, kind->unknown_28, sizeof initial);
  return initial;
}

int32_t kind_appends_limit(const info::unitinf_t* kind) {
  if (kind == nullptr || !is_equipment_type(kind->kind)) return 0;
  return (kind->flags1 & info::unitinf_t::kTwoAbilitySlots) != 0 ? 2 : 1;
}

namespace {

// The selected record for a change, with its list marked changed.
item_t* record_to_change() {
  item_t* record = selected_record();
  selected_item_cursor_t& cursor = selected_item_cursor();
  // An owned copy belongs to no list, so there is nothing to mark.
  if (record != nullptr && is_list_slot(cursor)) cursor.list->modify();
  return record;
}

}  // namespace

bool set_selected_stack(int32_t count) {
  const item_t* peek = selected_record();
  if (peek == nullptr || count <= 0 || peek->is_equipment()) return false;
  item_t* record = record_to_change();
  // A kind whose limit is below 1 holds one piece, as the lists' own adds count it.
  const int32_t limit = record->info != nullptr ? std::max(record->info->stack_limit, 1) : 1;
  // Too large a count is cut and not refused: 120 with a limit of 99 stores 99.
  record->stack_count = std::min(count, limit);
  return true;
}

bool set_selected_rot(float rot) {
  const item_t* peek = selected_record();
  // The negated comparison also refuses NaN, which a test for rot < 0 would let through.
  if (peek == nullptr || !(rot >= 0.0f) || peek->is_equipment()) return false;
  record_to_change()->decay = rot;
  return true;
}

bool set_selected_level(int32_t level) {
  const item_t* peek = selected_record();
  if (peek == nullptr || !peek->is_equipment()) return false;
  record_to_change()->level = level;
  return true;
}

bool make_item(int32_t id, int32_t count, int32_t level, uint32_t flags) {
  selected_item_cursor_t& cursor = selected_item_cursor();
  cursor.list = nullptr;
  const info::unitinf_t* kind = info::find_unitinf(id);
  if (kind == nullptr) {
    cursor.reset();
    return false;
  }
  auto record = std::make_unique<item_t>();
  // Bits 3 and 4 become a number from 0 to 3: flags 0x10 give 2, flags 0x18 give 3.
  record->init(kind, static_cast<int>((flags >> 3) & 3));
  if (record->is_equipment()) {
    record->level = level;
  } else {
    record->stack_count = count;
  }
  cursor.own_copy = std::move(record);
  // This works on the current selection, so the new record has to be in own_copy before the call.
  DAT_SetSelectItemFlags(flags);
  return true;
}

}  // namespace velkor::data
