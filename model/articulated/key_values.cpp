/*
 * Turns a key's loosely typed value into the one type a pose field takes. The readers that convert
 * check the type that comes back, so a failed conversion shows up as a different type and ends as
 * nullopt instead of an invented number.
 */
#include "model/articulated/key_values.h"

#include <cstdio>

namespace articulated {

std::optional<float> ReadReal(const any::CAny& value) {
  if (value.type() == any::CAny::float_type) return value.float_value();
  const any::CAny converted = value.to_float();
  if (converted.type() != any::CAny::float_type) return std::nullopt;
  return converted.float_value();
}

// There is no shortcut for a value that is already boolean; it passes through to_bool like the
// rest.
std::optional<bool> ReadBool(const any::CAny& value) {
  const any::CAny converted = value.to_bool();
  if (converted.type() != any::CAny::bool_type) return std::nullopt;
  return converted.bool_value();
}

std::optional<long long> ReadInteger(const any::CAny& value) {
  if (value.type() == any::CAny::int_type) return value.int_value();
  const any::CAny converted = value.to_int();
  if (converted.type() != any::CAny::int_type) return std::nullopt;
  return converted.int_value();
}

std::optional<std::string> ReadText(const any::CAny& value) {
  switch (value.type()) {
    case any::CAny::string_type:
      return value.string_value();
    case any::CAny::bool_type:
      return std::string(value.bool_value() ? "true" : "false");
    case any::CAny::int_type:
      return std::to_string(value.int_value());
    case any::CAny::uint_type:
      return std::to_string(value.uint_value());
    case any::CAny::float_type: {
      char text[64];
      // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1234567 gives
      // "1.23457e+06".
      std::snprintf(text, sizeof text, "%g", static_cast<double>(value.float_value()));
      return std::string(text);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace articulated
