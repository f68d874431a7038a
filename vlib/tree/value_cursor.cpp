/*
 * Steps through a borrowed array and converts one value per read, so a fixed sequence of calls
 * decodes a row of mixed kinds. The typed reads all go through next(), which advances before any
 * conversion is tried, so a bad value costs only its own slot and later reads stay lined up.
 */
#include "vlib/tree/value_cursor.h"

namespace velkor {

const packed_node_t* value_cursor_t::next() {
  // A null array counts as empty. The position stops at the end, so further calls keep giving
  // null.
  if (items_ == nullptr || next_ >= items_->size()) return nullptr;
  return &(*items_)[next_++];
}

std::int32_t value_cursor_t::read_int(std::int32_t fallback) {
  const packed_node_t* value = next();
  return value != nullptr ? value->as_int_or(fallback) : fallback;
}

std::uint32_t value_cursor_t::read_uint(std::uint32_t fallback) {
  const packed_node_t* value = next();
  return value != nullptr ? value->as_uint_or(fallback) : fallback;
}

double value_cursor_t::read_double(double fallback) {
  const packed_node_t* value = next();
  return value != nullptr ? value->as_double_or(fallback) : fallback;
}

float value_cursor_t::read_float(float fallback) {
  const packed_node_t* value = next();
  if (value == nullptr) return fallback;
  const packed_result_t<float> result = value->as_float();
  return result.ok ? result.value : fallback;
}

bool value_cursor_t::read_bool(bool fallback) {
  const packed_node_t* value = next();
  return value != nullptr ? value->as_bool_or(fallback) : fallback;
}

velkor::string_t value_cursor_t::read_string_only() {
  const packed_node_t* value = next();
  // The kind is tested first because as_string also gives text for other scalars, which
  // scalar_text relies on.
  if (value == nullptr || !value->is_string()) return {};
  return value->as_string().value;
}

velkor::string_t value_cursor_t::read_text() {
  const packed_node_t* value = next();
  return value != nullptr ? scalar_text(*value).value : velkor::string_t();
}

packed_result_t<velkor::string_t> scalar_text(const packed_node_t& value) {
  packed_result_t<velkor::string_t> text = value.as_string();
  // Cleared because read_text hands out the value without looking at ok.
  if (!text.ok) text.value = {};
  return text;
}

}  // namespace velkor
