#include "battle_records/decimal_names.h"

#include <charconv>
#include <cstddef>
#include <system_error>

namespace velkor::battle {
namespace {

// The name without its leading blanks and sign, and whether the sign was a minus.
std::string_view unsigned_part(std::string_view name, bool& negative) {
  std::size_t at = 0;
  while (at < name.size() && (name[at] == ' ' || (name[at] >= '\t' && name[at] <= '\r'))) ++at;
  negative = false;
  if (at < name.size() && (name[at] == '+' || name[at] == '-')) {
    negative = name[at] == '-';
    ++at;
  }
  return name.substr(at);
}

}  // namespace

std::int32_t decimal_int_name(std::string_view name) {
  bool negative = false;
  const std::string_view digits = unsigned_part(name, negative);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end == digits.data()) return 0;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

double decimal_real_name(std::string_view name) {
  bool negative = false;
  const std::string_view digits = unsigned_part(name, negative);
  // from_chars refuses a sign; a second one ("+-1") is no number, as for atof.
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end == digits.data()) return 0.0;
  return negative ? -value : value;
}

}  // namespace velkor::battle
