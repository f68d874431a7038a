/*
 * Turns the reserves record into an array of ten places and back, and advances its use counters.
 * decode() reads the places by index and hands the pairs and the reserved records to helpers; each
 * reserved record then builds itself from its own nested array through a cursor that base and
 * derived constructors share. write() produces the same places in the same order, with null for an
 * empty container, so the two must change together.
 */
#include "data/sections/reserves.h"

#include "data/sections/game_sections.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {
namespace {

// Serves as the fallback for unreadable unsigned elements, so a stored 4294967295 is dropped just
// like an element that is no number.
constexpr uint32_t kNone = 0xffffffffu;

// Moves the caller's cursor past the element even when it is no integer, so one bad field does not
// shift those after it; at the end the cursor stays and the fallback is returned.
int32_t take_int(const packed_node_t*& cursor, const packed_node_t* end, int32_t fallback) {
  return cursor != end ? (cursor++)->as_int_or(fallback) : fallback;
}

template <int Variant>
std::unique_ptr<reserve_t<0>> make_reserve(const packed_node_t::array_t& elements) {
  const packed_node_t* cursor = elements.data();
  return std::make_unique<reserve_t<Variant>>(cursor, cursor + elements.size());
}

void decode_pairs(reserves_t& record, const packed_node_t::array_t& list) {
  if (list.empty()) return;
  // Element 0 is the distance between pairs, of which the first two elements are used: [2, 7, 9,
  // 8, 4] gives (7, 9) and (8, 4), and [3, 7, 9, 1] gives (7, 9).
  const int64_t step = list[0].as_int_or(0);
  // A step of 1 would let i + 1 run past the end, and a step of 0 would never finish.
  if (step < 2) return;
  const int64_t count = static_cast<int64_t>(list.size());
  // Signed 64-bit arithmetic lets count - step go negative for a huge step, which ends the loop at
  // once, and keeps i += step from overflowing.
  for (int64_t i = 1; i <= count - step; i += step) {
    const int32_t first = list[static_cast<std::size_t>(i)].as_int_or(0);
    const uint32_t second = list[static_cast<std::size_t>(i + 1)].as_uint_or(kNone);
    if (first != 0 && second != kNone) record.pairs.emplace_back(first, static_cast<int32_t>(second));
  }
}

// A number sets the variant for the arrays that follow it, until the next number from 1 to 3: [1,
// [..], [..], 3, [..]] gives two records of kind 1 and one of kind 3. Arrays ahead of the first
// such number are dropped because variant is still 0.
void decode_records(reserves_t& record, const packed_node_t::array_t& elements) {
  int32_t variant = 0;
  for (const packed_node_t& element : elements) {
    if (const packed_node_t::array_t* fields = element.array()) {
      std::unique_ptr<reserve_t<0>> reserve;
      if (variant == 1) reserve = make_reserve<1>(*fields);
      if (variant == 2) reserve = make_reserve<2>(*fields);
      if (variant == 3) reserve = make_reserve<3>(*fields);
      // A multimap keeps equal keys in insertion order, so records of one kind stay in their
      // stored order.
      if (reserve) record.records.emplace(variant, std::move(reserve));
      continue;
    }
    const packed_result_t<int32_t> kind = element.as_int();
    if (kind.ok && kind.value >= 1 && kind.value <= 3) variant = kind.value;
  }
}

// The addition is unsigned because signed overflow is undefined; 2147483647 wraps to -2147483648.
int32_t advanced(int32_t counter) { return static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u); }

}  // namespace

// Takes the cursor by reference and leaves it behind the three common fields, where a derived
// constructor goes on reading.
reserve_t<0>::reserve_t(int32_t variant, const packed_node_t*& cursor, const packed_node_t* end) : kind(variant) {
  unit = take_int(cursor, end, 0);
  id = take_int(cursor, end, 0);
  span = take_int(cursor, end, 0);
}

void reserve_t<0>::remap_ids(const serial_map_t& serials) {
  const auto found = serials.find(unit);
  if (found != serials.end()) unit = found->second;
}

void reserve_t<0>::write(tree_writer_t& writer) const {
  writer.write_int(unit);
  writer.write_int(id);
  writer.write_int(span);
}

// The base has consumed unit, id and span by the time the body runs, so this reads the fourth
// element.
reserve_t<2>::reserve_t(const packed_node_t*& cursor, const packed_node_t* end) : reserve_t<0>(2, cursor, end) {
  value = take_int(cursor, end, 0);
}

// The base fields must come first, as the constructor reads them in that order.
void reserve_t<2>::write(tree_writer_t& writer) const {
  reserve_t<0>::write(writer);
  writer.write_int(value);
}

reserve_t<3>::reserve_t(const packed_node_t*& cursor, const packed_node_t* end) : reserve_t<0>(3, cursor, end) {
  value = take_int(cursor, end, -1);
  second_value = take_int(cursor, end, -1);
}

void reserve_t<3>::write(tree_writer_t& writer) const {
  reserve_t<0>::write(writer);
  writer.write_int(value);
  writer.write_int(second_value);
}

void reserves_t::decode(const packed_node_t& array) {
  const packed_node_t::array_t* elements = array.array();
  if (elements == nullptr) return;
  const std::size_t count = elements->size();
  // Yields null beyond the end, so a shorter array leaves the fields of its absent places at their
  // current values.
  const auto at = [&](std::size_t index) -> const packed_node_t* {
    return index < count ? &(*elements)[index] : nullptr;
  };
  if (const packed_node_t* element = at(0)) first_value = element->as_int_or(first_value);
  if (const packed_node_t* element = at(1); element != nullptr && element->array() != nullptr)
    decode_pairs(*this, *element->array());
  if (const packed_node_t* element = at(2)) flag = element->as_bool_or(flag);
  if (const packed_node_t* element = at(3)) fourth_value = element->as_int_or(fourth_value);
  // The value is stored unsigned: -1 is written as 4294967295 and cast back to -1 here.
  if (const packed_node_t* element = at(4))
    second_value = static_cast<int32_t>(element->as_uint_or(static_cast<uint32_t>(second_value)));
  if (const packed_node_t* element = at(5)) third_value = element->as_int_or(third_value);
  if (const packed_node_t* element = at(6); element != nullptr && element->array() != nullptr) {
    for (const packed_node_t& id : *element->array()) {
      const uint32_t value = id.as_uint_or(kNone);
      if (value != kNone) id_queue.push_back(static_cast<int32_t>(value));
    }
  }
  if (const packed_node_t* element = at(7)) fifth_value = element->as_int_or(fifth_value);
  if (const packed_node_t* element = at(8); element != nullptr && element->array() != nullptr) {
    for (const packed_node_t& entry : *element->array()) {
      const packed_node_t::array_t* fields = entry.array();
      if (fields == nullptr || fields->empty()) continue;
      const int32_t key = (*fields)[0].as_int_or(0);
      if (key == 0) continue;
      // A repeated key reuses its pair, so fields that a later entry lacks keep the earlier
      // values; a new key starts at {0, 0}.
      std::pair<int32_t, int32_t>& value = pair_map[key];
      if (fields->size() > 1)
        value.first = static_cast<int32_t>((*fields)[1].as_uint_or(static_cast<uint32_t>(value.first)));
      if (fields->size() > 2) value.second = (*fields)[2].as_int_or(value.second);
    }
  }
  if (const packed_node_t* element = at(9); element != nullptr && element->array() != nullptr)
    decode_records(*this, *element->array());
}

// Nested writers live in inner blocks or are declared after their parent, so each is destroyed
// before the parent is used again or destroyed.
void reserves_t::write(tree_writer_t& parent) const {
  tree_array_writer_t writer = tree_array_writer_t::open_nested(parent);
  writer.write_int(first_value);
  if (pairs.empty()) {
    // The null holds the place, so the later values keep their indices; decode() finds no array
    // there and adds nothing.
    writer.write_null();
  } else {
    tree_array_writer_t list = tree_array_writer_t::open_nested(writer);
    // This is the step that decode_pairs() reads from element 0.
    list.write_uint(2);
    for (const auto& [first, second] : pairs) {
      list.write_int(first);
      list.write_uint(static_cast<uint32_t>(second));
    }
  }
  writer.write_bool(flag);
  writer.write_int(fourth_value);
  writer.write_uint(static_cast<uint32_t>(second_value));
  writer.write_int(third_value);
  if (id_queue.empty()) {
    writer.write_null();
  } else {
    tree_array_writer_t queue = tree_array_writer_t::open_nested(writer);
    for (int32_t id : id_queue) queue.write_uint(static_cast<uint32_t>(id));
  }
  writer.write_int(fifth_value);
  if (pair_map.empty()) {
    writer.write_null();
  } else {
    tree_array_writer_t map = tree_array_writer_t::open_nested(writer);
    for (const auto& [key, value] : pair_map) {
      tree_array_writer_t entry = tree_array_writer_t::open_nested(map);
      entry.write_int(key);
      entry.write_uint(static_cast<uint32_t>(value.first));
      entry.write_int(value.second);
    }
  }
  if (records.empty()) {
    writer.write_null();
    return;
  }
  tree_array_writer_t list = tree_array_writer_t::open_nested(writer);
  // Starting at 0, which is no variant's kind, makes the first record write its kind. The map's
  // key order groups equal kinds, so the number is repeated only when the kind changes.
  int32_t written_kind = 0;
  for (const auto& [kind, record] : records) {
    if (!record) continue;
    if (record->kind != written_kind) {
      list.write_int(record->kind);
      written_kind = record->kind;
    }
    tree_array_writer_t fields = tree_array_writer_t::open_nested(list);
    record->write(fields);
  }
}

void reserves_t::remember_position(int32_t cell, int32_t direction) {
  second_value = cell;
  third_value = direction;
  flag = true;
  fourth_value = advanced(fourth_value);
}

// The remembered cell and direction keep their old values, so readers must check the flag before
// using them.
void reserves_t::clear_position_memory() {
  flag = false;
  pair_map.clear();
  fourth_value = advanced(fourth_value);
  fifth_value = advanced(fifth_value);
}

reserves_t& reserves() { return reserves_holder().get(); }
std::unique_ptr<reserves_t> make_reserves() { return std::make_unique<reserves_t>(); }
// The record held before is destroyed, so a reference obtained from reserves() must not be kept
// across this call.
void set_reserves(std::unique_ptr<reserves_t> record) { reserves_holder().set(std::move(record)); }

}  // namespace velkor::data
