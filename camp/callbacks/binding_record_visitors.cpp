/*
 * Reads, tests and writes single entries of a key-binding record. The six operations share
 * walk_binding_entries and differ only in the visit they hand it, which accepts or passes over
 * each entry. The cursor carries the wanted id in and the result out. Its found flag must be false
 * at the start, since a set flag makes every visit decline; reset it before using a cursor again.
 */
#include "camp/callbacks/binding_record_visitors.h"

#include <cstddef>
#include <functional>

#include "data/keys/key_config.h"

namespace velkor::camp {
namespace {

// One entry of the walk: its value byte, and its count byte where it has one.
using entry_visit_t = std::function<bool(int32_t id, std::uint8_t& value, std::uint8_t* count)>;

// The reference aliases the record, so a write through it changes the stored pad button.
std::uint8_t& count_byte(data::KEYCFG::overlapable_t& binding) {
  return reinterpret_cast<std::uint8_t&>(binding.pad_button);
}

// Stops at the first entry the visit accepts; true when one did.
bool walk_binding_entries(data::KEYCFG& record, const entry_visit_t& visit) {
  auto each = [&visit](int number, data::KEYCFG::overlapable_t& binding) {
    return visit(number, binding.key, &count_byte(binding));
  };
  if (record.walk_group_one(each) || record.walk_group_two(each)) return true;
  for (std::size_t half = 0; half < 2; ++half) {
    auto& keys = record.direction_sets()[half].keys;
    for (std::size_t index = 0; index < keys.size(); ++index) {
      // The id follows from the position: the second set's entry at index 2 is 50 + 1 * 4 + 2 =
      // 56. The null count tells the visitors that a direction has no count byte.
      if (visit(static_cast<int32_t>(50 + half * 4 + index), keys[index], nullptr)) return true;
    }
  }
  for (int32_t number = 100; number < 110; ++number) {
    data::KEYCFG::overlapable_t* binding = record.secondary(number);
    // A number without a secondary record is skipped.
    if (binding != nullptr && each(number, *binding)) return true;
  }
  return false;
}

// The readers never write: the walk takes the record as mutable only to share one walk.
data::KEYCFG& walkable(const data::KEYCFG& record) { return const_cast<data::KEYCFG&>(record); }

}  // namespace

bool read_binding_value(const data::KEYCFG& record, binding_field_cursor_t& cursor) {
  return walk_binding_entries(walkable(record), [&cursor](int32_t id, std::uint8_t& value, std::uint8_t*) {
    if (cursor.found || id != cursor.wanted) return false;
    // A null value pointer turns the read into a test for existence. When nothing matches, the
    // caller's integer is left untouched.
    if (cursor.value != nullptr) *cursor.value = value;
    cursor.found = true;
    return true;
  });
}

bool test_binding_value(const data::KEYCFG& record, binding_field_cursor_t& cursor) {
  return walk_binding_entries(walkable(record), [&cursor](int32_t id, std::uint8_t& value, std::uint8_t*) {
    // An entry with value 0 does not end the walk, so a later entry with the same id can still
    // match.
    if (cursor.found || id != cursor.wanted || value == 0) return false;
    cursor.found = true;
    return true;
  });
}

bool write_binding_value(data::KEYCFG& record, binding_field_cursor_t& cursor) {
  return walk_binding_entries(record, [&cursor](int32_t id, std::uint8_t& value, std::uint8_t*) {
    if (cursor.found || id != cursor.wanted) return false;
    // A null value pointer clears the key to 0. Only the low eight bits are stored, so 300 would
    // become 44.
    value = static_cast<std::uint8_t>(cursor.value != nullptr ? *cursor.value : 0);
    cursor.found = true;
    return true;
  });
}

bool read_binding_count(const data::KEYCFG& record, binding_field_cursor_t& cursor) {
  return walk_binding_entries(walkable(record), [&cursor](int32_t id, std::uint8_t&, std::uint8_t* count) {
    if (count == nullptr || cursor.found || id != cursor.wanted) return false;
    // A stored 4 reads as button 3 and a stored 0 as -1.
    if (cursor.value != nullptr) *cursor.value = static_cast<int32_t>(*count) - 1;
    cursor.found = true;
    return true;
  });
}

// Reverses the read: button 3 is stored as 4, and -1 as 0, which unsets it. A null value pointer
// stores 1, meaning button 0, unlike write_binding_value, where null stores 0. The byte wraps, so
// 255 would also end up as 0.
bool write_binding_count(data::KEYCFG& record, binding_field_cursor_t& cursor) {
  return walk_binding_entries(record, [&cursor](int32_t id, std::uint8_t&, std::uint8_t* count) {
    if (count == nullptr || cursor.found || id != cursor.wanted) return false;
    *count = static_cast<std::uint8_t>((cursor.value != nullptr ? *cursor.value : 0) + 1);
    cursor.found = true;
    return true;
  });
}

bool test_binding_count(const data::KEYCFG& record, binding_field_cursor_t& cursor) {
  return walk_binding_entries(walkable(record), [&cursor](int32_t id, std::uint8_t&, std::uint8_t* count) {
    if (count == nullptr || cursor.found || id != cursor.wanted || *count == 0) return false;
    cursor.found = true;
    return true;
  });
}

}  // namespace velkor::camp
