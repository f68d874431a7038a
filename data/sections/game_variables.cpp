/*
 * Keeps the numbered variables in three dense stores, for integers, reals and strings, where an
 * index past the end reads as 0 or empty. The setters compare before they write, so an unchanged
 * value does not touch its section, and clearing the last entry also trims the empty ones before
 * it. Some integer variables feed the player's passives, so writing them also advances a change
 * count and drops the cached passive values.
 */
#include "data/sections/game_variables.h"

#include <cstring>

#include "data/sections/game_sections.h"
#include "data/passives/passive_caches.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {

namespace {

std::int32_t passive_change_count = 0;

// Room for the index plus a few more, so that scripts filling variables upwards grow the
// store in steps.
template <class Value>
void grow_to(std::vector<Value>& store, std::uint32_t index) {
  // Index 30 on a store with no room reserves 40 entries, so the next ten indexes need no new
  // allocation.
  if (index >= store.capacity()) store.reserve(static_cast<std::size_t>(index) + 10);
  // Stops one short of the index, because the caller's push_back puts the value there: a store of
  // 3 set at 30 gets zeros at 3 to 29. The index must not be below the current size, or this would
  // cut entries off.
  store.resize(index);
}

// Expects a value that differs from the current one. The callers' comparison keeps a zero past the
// end from arriving here, where it would be appended.
template <class Value, class IsZero>
void set_number(std::vector<Value>& store, std::uint32_t index, Value value, IsZero is_zero) {
  if (index < store.size()) {
    if (!is_zero(value) || index + 1 != store.size()) {
      store[index] = value;
      return;
    }
    // Zeroing the last entry shortens the store: in [4, 0, 0, 7] clearing index 3 leaves [4]. A
    // zero further in is just stored, since later indexes must keep their places.
    store.pop_back();
    while (!store.empty() && is_zero(store.back())) store.pop_back();
    return;
  }
  grow_to(store, index);
  store.push_back(value);
}

}  // namespace

void int_store_codec::decode(std::vector<std::int32_t>& store, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  store.reserve(elements->size());
  // Appends, so the store must be empty beforehand. The nulls written for zeros come back as 0
  // through the default.
  for (const packed_node_t& element : *elements) store.push_back(element.as_int_or(0));
}

std::vector<std::uint8_t> int_store_codec::encode(const std::vector<std::int32_t>& store) {
  std::vector<std::uint8_t> out;
  encode_into(store, out);
  return out;
}

void int_store_codec::encode_into(const std::vector<std::int32_t>& store, std::vector<std::uint8_t>& out) {
  tree_array_writer_t writer;
  for (const std::int32_t value : store) {
    if (value == 0) {
      writer.write_null();
    } else {
      writer.write_int(value);
    }
  }
  out.clear();
  writer.finish_append(out);
}

void real_store_codec::decode(std::vector<double>& store, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  store.reserve(elements->size());
  for (const packed_node_t& element : *elements) store.push_back(element.as_double_or(0.0));
}

std::vector<std::uint8_t> real_store_codec::encode(const std::vector<double>& store) {
  tree_array_writer_t writer;
  for (const double value : store) {
    // Negative zero also compares equal to 0.0, so it is written as null and read back as plain
    // zero.
    if (value == 0.0) {
      writer.write_null();
    } else {
      writer.write_real_at(&value);
    }
  }
  return writer.finish();
}

void string_store_codec::decode(std::vector<string_t>& store, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  store.reserve(elements->size());
  for (const packed_node_t& element : *elements) {
    packed_result_t<string_t> text = element.as_string();
    // Text that cannot be read still takes its place as an empty string; skipping it would shift
    // every later index.
    store.push_back(text.ok ? std::move(text.value) : string_t());
  }
}

std::vector<std::uint8_t> string_store_codec::encode(const std::vector<string_t>& store) {
  tree_array_writer_t writer;
  for (const string_t& text : store) writer.put_string(text);
  return writer.finish();
}

int_store_section_t& ivalue_section() {
  static int_store_section_t section;
  return section;
}
real_store_section_t& fvalue_section() {
  static real_store_section_t section;
  return section;
}
string_store_section_t& svalue_section() {
  static string_store_section_t section;
  return section;
}

std::vector<std::int32_t>& ivalues() { return ivalue_section().get(); }
std::vector<double>& fvalues() { return fvalue_section().get(); }
std::vector<string_t>& svalues() { return svalue_section().get(); }

std::int32_t get_signed(std::uint32_t index) {
  const std::vector<std::int32_t>& store = ivalues();
  return index < store.size() ? store[index] : 0;
}

double get_real(std::uint32_t index) {
  const std::vector<double>& store = fvalues();
  return index < store.size() ? store[index] : 0.0;
}

const string_t& get_svalue(std::uint32_t index) {
  // Gives the returned reference something lasting to point at. A reference into the store itself
  // can dangle after a later write, so a caller that keeps the text must copy it.
  static const string_t empty;
  const std::vector<string_t>& store = svalues();
  return index < store.size() ? store[index] : empty;
}

void set_ivalue(std::uint32_t index, std::int32_t value) {
  if (get_signed(index) == value) return;
  // Keeps a huge index from growing the store up to it. The write is dropped silently.
  if (index >= kVariableIndexLimit) return;
  set_number(ivalue_section().modify(), index, value, [](std::int32_t v) { return v == 0; });
  // Comes after the store, so passives worked out again from here on see the new value.
  if (index == 0 || index == 15 || index == 16) invalidate_player_passives();
}

void set_real(std::uint32_t index, double value) {
  // A NaN equals nothing, so writing one goes through each time, even over another NaN.
  if (get_real(index) == value) return;
  if (index >= kVariableIndexLimit) return;
  set_number(fvalue_section().modify(), index, value, [](double v) { return v == 0.0; });
}

void set_string(std::uint32_t index, const char* text, std::size_t length) {
  if (text != nullptr && length != 0) {
    const string_t& current = get_svalue(index);
    // Length and bytes are compared, so texts with zero bytes inside are told apart correctly.
    if (static_cast<std::size_t>(current.length()) == length &&
        std::memcmp(current.c_str(), text, length) == 0) {
      return;
    }
    if (index >= kVariableIndexLimit) return;
    string_t value(text, static_cast<std::ptrdiff_t>(length));
    set_svalue(svalue_section().modify(), index, std::move(value));
    return;
  }
  // Null or zero-length text means clearing. An index past the end reads as empty and returns
  // here, so no limit check is needed.
  if (get_svalue(index).empty()) return;
  set_svalue(svalue_section().modify(), index, string_t());
}

// Does its own checks for empty text and the index limit, so it does not rely on set_string having
// compared first.
void set_svalue(std::vector<string_t>& store, std::uint32_t index, string_t&& value) {
  if (index < store.size()) {
    if (value.empty() && index + 1 == store.size()) {
      store.pop_back();
      while (!store.empty() && store.back().empty()) store.pop_back();
      return;
    }
    // The caller may pass the entry itself, and moving a string onto itself could lose its text.
    if (&store[index] != &value) store[index] = std::move(value);
    return;
  }
  if (value.empty() || index >= kVariableIndexLimit) return;
  grow_to(store, index);
  store.push_back(std::move(value));
}

std::int32_t player_passives_change_count() { return passive_change_count; }

void invalidate_player_passives() {
  // The sum is unsigned because signed overflow is undefined. After the wrap the count climbs from
  // the negative side, and the step from -1 to 0 gives 1 instead, so 0 is seen only before the
  // first invalidation.
  const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(passive_change_count) + 1u);
  passive_change_count = next == 0 ? 1 : next;
  drop_passive_caches();
  // An undecoded record works its derived values out afresh when it is decoded.
  player_status_t* status = player_status_holder().find();
  // 0, -1 and 0 are the values that are set below. Testing for them first keeps repeated
  // invalidations from marking the record changed again.
  if (status != nullptr && status->decoded() &&
      (status->vision != 0 || status->kind16_mask != -1 || status->kind58_id != 0)) {
    status->vision = 0;
    status->kind16_mask = -1;
    status->kind58_id = 0;
    status->mark_changed();
  }
}

}  // namespace velkor::data
