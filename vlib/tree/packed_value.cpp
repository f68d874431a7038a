// Decoding one scalar of a value tree: skipping it, its text form, and the numeric and boolean
// conversions. Every field is checked against the end of the source range before it is read;
// a field that would cross it reads as 0 and the conversion is not ok.
#include "vlib/tree/packed_value.h"

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <type_traits>

#include "vlib/log.h"

namespace {

using velkor::basic_string_t;

// The low four bits of a header are the type and the next three the size code; the top bit is
// ignored by both helpers. A header of 0x34 is type 4 with size code 3, so a four-byte field
// follows it.
int type_of(std::uint8_t header) { return header & 0x0F; }
int size_code_of(std::uint8_t header) { return (header >> 4) & 0x07; }

// Payload bytes of a size code: 0, 1, 2, 4, 8, and 16, 32, 64 for the codes never written.
std::size_t width_of(int size_code) { return size_code == 0 ? 0 : std::size_t{1} << (size_code - 1); }

// Whether the header at position and its field of the size code's width lie before end.
bool field_in_bounds(const std::uint8_t* position, const std::uint8_t* end, int size_code) {
  // The comparison is strict because the header itself takes one byte: a four-byte field needs at
  // least five bytes from position. Position must not lie beyond end, or the difference would turn
  // into a huge unsigned number.
  return width_of(size_code) < static_cast<std::size_t>(end - position);
}

// Least significant byte first, so 0x34 0x12 reads as 0x1234 on any host. Width 0 yields 0 through
// the default loop. Callers must rule out size codes above 4 first, since a width over 8 would
// shift past 64 bits.
std::uint64_t read_le(const std::uint8_t* bytes, std::size_t width) {
  switch (width) {
    case 1:
      return bytes[0];
    case 2:
      return bytes[0] | std::uint64_t{bytes[1]} << 8;
    case 4:
      return bytes[0] | std::uint64_t{bytes[1]} << 8 | std::uint64_t{bytes[2]} << 16 | std::uint64_t{bytes[3]} << 24;
    default: {
      std::uint64_t value = 0;
      for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
      return value;
    }
  }
}

// Flipping the sign bit and subtracting it again extends the sign without a branch: for one byte,
// 0xFF becomes 0x7F and then -1, while 0x05 becomes 0x85 and then 5. Width 0 must be handled by
// the caller, because the shift count would be negative.
std::int64_t sign_extend(std::uint64_t value, std::size_t width) {
  if (width >= 8) return static_cast<std::int64_t>(value);
  const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
  return static_cast<std::int64_t>((value ^ sign) - sign);
}

float read_binary32(const std::uint8_t* bytes) {
  const auto bits = static_cast<std::uint32_t>(read_le(bytes, 4));
  float value;
  // Copying the bit pattern avoids reading through a pointer of the wrong type or alignment.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double read_binary64(const std::uint8_t* bytes) {
  const std::uint64_t bits = read_le(bytes, 8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Real to integer with the x86 truncating conversions' results where C++ leaves it undefined:
// out of range (and NaN) gives the "integer indefinite" value of the conversion's width.
template <typename T>
T real_to_integer(double value) {
  // Powers of two are exact as doubles, whereas INT64_MAX is not, so the ranges below are tested
  // with "less than 2^63".
  constexpr double two63 = 9223372036854775808.0;
  constexpr double two64 = 18446744073709551616.0;
  const double truncated = std::trunc(value);
  if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
    // NaN fails both comparisons, so the negated test catches it together with the out-of-range
    // values. A 16-bit target takes the low bits of the 32-bit result: 70000.0 gives 4464, and the
    // out-of-range value gives 0.
    if (!(truncated >= -2147483648.0 && truncated < 2147483648.0)) return static_cast<T>(INT32_MIN);
    return static_cast<T>(static_cast<std::int32_t>(truncated));
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    // Values from 2^63 up do not fit the signed conversion and are converted directly. Everything
    // lower goes through int64_t, so -1.0 becomes the largest uint64_t.
    if (truncated >= two63 && truncated < two64) return static_cast<std::uint64_t>(truncated);
    if (!(truncated >= -two63 && truncated < two63)) return std::uint64_t{1} << 63;
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated));
  } else {  // int64_t, and uint32_t through a 64-bit conversion
    // For uint32_t the low half of the 64-bit result is kept: -1.0 gives 4294967295, and an
    // out-of-range value gives 0.
    if (!(truncated >= -two63 && truncated < two63)) return static_cast<T>(INT64_MIN);
    return static_cast<T>(static_cast<std::int64_t>(truncated));
  }
}

// Anything beyond FLT_MAX becomes infinity, even a double so close to it that rounding would have
// brought it back. NaN fails both tests and passes through the cast.
float double_to_float(double value) {
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

template <typename T>
T from_real(double value) {
  if constexpr (std::is_same_v<T, float>) {
    return double_to_float(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return value;
  } else {
    return real_to_integer<T>(value);
  }
}

template <typename T>
T from_signed(std::int64_t value) {
  return static_cast<T>(value);  // integers keep the low bits
}

// Narrowing keeps the low bits here too, so 0xFFFF read into an int16_t is -1; a floating-point
// target gets the nearest value it can hold.
template <typename T>
T from_unsigned(std::uint64_t value) {
  return static_cast<T>(value);
}

// atoi / _atoi64: leading white space, an optional sign, decimal digits up to the first
// non-digit; an overflow saturates at the limits of the result's width.
std::int64_t parse_integer(const char* text, bool wide) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  // One sign at most is consumed, so "+-5" stops at the second sign and gives 0.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // The limit applies to the magnitude, which may be one larger for a negative number: 2147483648
  // against 2147483647 in the narrow case.
  const std::uint64_t limit = wide ? (negative ? std::uint64_t{1} << 63 : INT64_MAX)
                                   : (negative ? std::uint64_t{1} << 31 : INT32_MAX);
  std::uint64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = magnitude * 10 + static_cast<unsigned>(*text - '0');
    if (magnitude > limit) {
      magnitude = limit;
      break;
    }
  }
  // The negation is done in unsigned arithmetic, where the magnitude 2^63 can be negated without
  // signed overflow.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// atof in the "C" locale, whatever locale the process has set.
double parse_real(const char* text) {
  // Created once on first use and kept for the life of the process. Under a locale with a decimal
  // comma, plain strtod would stop at the point and read "1.5" as 1.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale ? strtod_l(text, nullptr, c_locale) : std::strtod(text, nullptr);
}

template <typename T>
T from_text(const basic_string_t<char>& text) {
  if constexpr (std::is_floating_point_v<T>) {
    return from_real<T>(parse_real(text.c_str()));
  } else {
    // Only eight-byte targets parse at 64 bits. A uint32_t therefore saturates at the signed
    // limit, "4000000000" giving 2147483647, while "-1" wraps to 4294967295. An int16_t keeps the
    // low half of the 32-bit result.
    constexpr bool wide = sizeof(T) == 8;
    return static_cast<T>(parse_integer(text.c_str(), wide));
  }
}

// The attribute lets the compiler check the arguments against the format string.
basic_string_t<char> formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
basic_string_t<char> formatted(const char* format, ...) {
  char buffer[64];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length <= 0) return {};
  // vsnprintf returns the length the full text would have needed, so it is capped at the 63
  // characters the buffer can hold.
  return basic_string_t<char>(buffer, std::min<std::ptrdiff_t>(length, sizeof buffer - 1));
}

// A real as a standard output stream writes it by default: %g with six significant digits.
basic_string_t<char> real_text(double value) { return formatted("%g", value); }

}  // namespace

// Shared decoder behind the numeric accessors. The value and ok are separate answers: text yields
// its parsed number with ok false, and a missing or malformed field leaves the default result.
template <typename T>
packed_result_t<T> packed_value_t::convert(const std::uint8_t* position, const std::uint8_t* end,
                                           const packed_string_table_t* table, bool raw) {
  packed_result_t<T> result;
  if (position == nullptr || position >= end) return result;
  const std::uint8_t header = *position;
  int type = type_of(header);
  const int size_code = size_code_of(header);
  // In raw mode the length field of a string or binary is read as if it were an unsigned integer.
  // skip, to_text and binary_range get payload lengths this way.
  if (raw && (type == packed_string || type == packed_binary)) type = packed_uint;

  switch (type) {
    case packed_int:
    case packed_uint: {
      // Size code 0 stores zero in the header alone, with no field after it.
      if (size_code == 0) return {T{}, true};
      // Codes 5 to 7 must be refused before read_le, whose result is limited to eight bytes.
      if (size_code > 4 || !field_in_bounds(position, end, size_code)) return result;
      const std::size_t width = width_of(size_code);
      const std::uint64_t bits = read_le(position + 1, width);
      // The bytes are the same for both types and only the type decides their meaning: a single
      // 0xFF is -1 as packed_int and 255 as packed_uint.
      result.value = type == packed_int ? from_signed<T>(sign_extend(bits, width)) : from_unsigned<T>(bits);
      result.ok = true;
      return result;
    }
    case packed_real:
      if (size_code == 0) return {T{}, true};
      if ((size_code != 3 && size_code != 4) || !field_in_bounds(position, end, size_code)) return result;
      result.value = from_real<T>(size_code == 3 ? read_binary32(position + 1) : read_binary64(position + 1));
      result.ok = true;
      return result;
    case packed_string:
    case packed_string_ref: {
      // Going through to_text lets inline strings and string-table references share one parser.
      const auto text = to_text(position, end, table);
      if (text.ok) result.value = from_text<T>(text.value);
      return result;  // a number stored as text is never a proper conversion
    }
    default:
      return result;
  }
}

// The template body lives in this source file, so other sources can link only the types
// instantiated here; a new target type needs its own line.
template packed_result_t<std::int16_t> packed_value_t::convert<std::int16_t>(
    const std::uint8_t*, const std::uint8_t*, const packed_string_table_t*, bool);
template packed_result_t<std::int32_t> packed_value_t::convert<std::int32_t>(
    const std::uint8_t*, const std::uint8_t*, const packed_string_table_t*, bool);
template packed_result_t<std::uint32_t> packed_value_t::convert<std::uint32_t>(
    const std::uint8_t*, const std::uint8_t*, const packed_string_table_t*, bool);
template packed_result_t<std::int64_t> packed_value_t::convert<std::int64_t>(
    const std::uint8_t*, const std::uint8_t*, const packed_string_table_t*, bool);
template packed_result_t<std::uint64_t> packed_value_t::convert<std::uint64_t>(
    const std::uint8_t*, const std::uint8_t*, const packed_string_table_t*, bool);
template packed_result_t<float> packed_value_t::convert<float>(
    const std::uint8_t*, const std::uint8_t*, const packed_string_table_t*, bool);
template packed_result_t<double> packed_value_t::convert<double>(
    const std::uint8_t*, const std::uint8_t*, const packed_string_table_t*, bool);

// Moves position past one scalar and never beyond end. A string with a one-byte length of 3 takes
// 1 + 1 + 3 = 5 bytes. A string reference takes only its header and index, because its text is in
// the table.
void packed_value_t::skip(const std::uint8_t*& position, const std::uint8_t* end,
                          const packed_string_table_t* table) {
  if (position == nullptr || position >= end) return;
  const std::uint8_t header = *position;
  const int type = type_of(header);
  const std::uint64_t available = static_cast<std::uint64_t>(end - position);
  std::uint64_t step = 1 + width_of(size_code_of(header));
  if (type == packed_string || type == packed_binary) {
    const std::uint64_t length = convert<std::uint64_t>(position, end, table, true).value;
    // Comparing the length with what is available before adding keeps a huge stored length from
    // wrapping the sum. A length field that crosses end reads as 0, and the final clamp then stops
    // at end.
    step = length < available ? step + length : available;
  }
  position = step < available ? position + step : end;
}

// The text may be usable for display even when ok is false: containers, binaries and unknown types
// return a placeholder that way. Callers that need the real content must check ok.
packed_result_t<basic_string_t<char>> packed_value_t::to_text(const std::uint8_t* position,
                                                             const std::uint8_t* end,
                                                             const packed_string_table_t* table) {
  packed_result_t<basic_string_t<char>> result;
  if (position == nullptr || position >= end) return result;
  const std::uint8_t header = *position;
  const int size_code = size_code_of(header);
  const bool in_bounds = field_in_bounds(position, end, size_code);
  const std::size_t width = width_of(size_code);
  // The field is 0 when it crosses end or its size code is above 4, so the cases below can format
  // it without reading out of range. A truncated integer thus comes out as "0" with in_bounds,
  // false, as its ok.
  const std::uint64_t field = in_bounds && size_code <= 4 ? read_le(position + 1, width) : 0;

  switch (type_of(header)) {
    case packed_null:
      return {"null", true};
    case packed_false:
      return {"false", true};
    case packed_true:
      return {"true", true};
    case packed_int:
      if (size_code == 0) return {"0", true};
      if (size_code > 4) return result;
      // Fields of up to four bytes fit an int once sign-extended: a one-byte 0xFE prints as -2. An
      // eight-byte field already has its sign in place and is only reinterpreted.
      if (size_code < 4) return {formatted("%d", static_cast<int>(sign_extend(field, width))), in_bounds};
      return {formatted("%lld", static_cast<long long>(field)), in_bounds};
    case packed_uint:
      if (size_code == 0) return {"0", true};
      if (size_code > 4) return result;
      if (size_code < 4) return {formatted("%u", static_cast<unsigned>(field)), in_bounds};
      return {formatted("%llu", static_cast<unsigned long long>(field)), in_bounds};
    case packed_real:
      if (size_code == 0) return {"0", true};
      if (size_code == 3) return {real_text(in_bounds ? read_binary32(position + 1) : 0.0f), in_bounds};
      if (size_code == 4) return {real_text(in_bounds ? read_binary64(position + 1) : 0.0), in_bounds};
      return result;
    case packed_string: {
      if (size_code == 0) return {{}, true};
      if (!in_bounds || size_code > 4) return result;
      const std::uint8_t* text = position + 1 + width;
      // The length is compared with the bytes remaining instead of being added to the pointer, so
      // an oversized value cannot wrap past the check.
      if (field > static_cast<std::uint64_t>(end - text)) return result;
      return {basic_string_t<char>(reinterpret_cast<const char*>(text), static_cast<std::ptrdiff_t>(field)),
              true};
    }
    case packed_array:
      return {"(array?)", false};
    case packed_object:
      return {"(object?)", false};
    case packed_binary: {
      const std::uint64_t length = convert<std::uint64_t>(position, end, table, true).value;
      return {formatted("binary(size:%llu)", static_cast<unsigned long long>(length)), false};
    }
    case packed_string_ref: {
      // Index widths beyond four bytes are never written; they name entry 0 but are not proper.
      const bool proper = size_code <= 3 && in_bounds;
      // Size code 0 has no index bytes and properly names entry 0.
      const std::uint64_t index = size_code <= 3 ? field : 0;
      if (table == nullptr || index >= table->size()) {
        LogPrintf("packed_value_t::to_text: error. string-table index %llu is out of range (%zu entries)",
                  static_cast<unsigned long long>(index), table ? table->size() : std::size_t{0});
        return result;
      }
      return {(*table)[index], proper};
    }
    default:
      return {"unknown", false};
  }
}

// Numbers are true when nonzero. Text and binary data are not parsed: their value only says
// whether the header has a size code, and ok stays false, so the string "false" yields true but
// not ok.
packed_result_t<bool> packed_value_t::as_bool() const {
  packed_result_t<bool> result;
  const std::uint8_t* header = position();
  const std::uint8_t* limit = end();
  if (header == nullptr || header >= limit) return result;
  const int size_code = size_code_of(*header);
  switch (type_of(*header)) {
    case packed_false:
      return {false, true};
    case packed_true:
      return {true, true};
    case packed_int:
    case packed_uint:
      if (size_code == 0) return {false, true};
      if (size_code > 4 || !field_in_bounds(header, limit, size_code)) return result;
      // A zero test does not depend on the sign, so the bits need no extension.
      return {read_le(header + 1, width_of(size_code)) != 0, true};
    case packed_real:
      if (size_code == 0) return {false, true};
      if ((size_code != 3 && size_code != 4) || !field_in_bounds(header, limit, size_code)) return result;
      // Negative zero compares equal to 0.0 and is false, while NaN is true.
      return {(size_code == 3 ? read_binary32(header + 1) : read_binary64(header + 1)) != 0.0, true};
    case packed_string:
    case packed_binary:
      return {size_code != 0, false};
    case packed_string_ref:
      return {true, false};
    default:
      return result;
  }
}

packed_result_t<std::int32_t> packed_value_t::as_int() const { return convert<std::int32_t>(); }
packed_result_t<std::uint32_t> packed_value_t::as_uint() const { return convert<std::uint32_t>(); }
packed_result_t<float> packed_value_t::as_float() const { return convert<float>(); }
// The ok flag is dropped here and in uint64_value, so a stored 0 cannot be told from a failed
// conversion.
std::int64_t packed_value_t::int64_value() const { return convert<std::int64_t>().value; }
std::uint64_t packed_value_t::uint64_value() const { return convert<std::uint64_t>().value; }

// Text gets the fallback as well, because as_bool never reports ok for it.
bool packed_value_t::as_bool_or(bool fallback) const {
  const auto result = as_bool();
  return result.ok ? result.value : fallback;
}
// A number stored as text is not ok in convert, so "12" returns the fallback here, unlike in
// as_int64_or.
std::int32_t packed_value_t::as_int_or(std::int32_t fallback) const {
  const auto result = as_int();
  return result.ok ? result.value : fallback;
}
std::uint32_t packed_value_t::as_uint_or(std::uint32_t fallback) const {
  const auto result = as_uint();
  return result.ok ? result.value : fallback;
}
// Accepts text where as_int does not: if the string itself can be decoded, its parsed value counts
// as ok. "12" gives 12, and "abc" gives 0, also with ok true.
packed_result_t<std::int64_t> packed_value_t::as_int64() const {
  packed_result_t<std::int64_t> value = convert<std::int64_t>();
  if (!value.ok && is_string() && to_text(scalar_, end(), table()).ok) value.ok = true;
  return value;
}

std::int64_t packed_value_t::as_int64_or(std::int64_t fallback) const {
  const packed_result_t<std::int64_t> value = as_int64();
  return value.ok ? value.value : fallback;
}

// Uses convert directly without the text exception of as_int64, so a string holding "1.5" gives
// the fallback.
double packed_value_t::as_double_or(double fallback) const {
  const auto result = convert<double>();
  return result.ok ? result.value : fallback;
}

packed_result_t<basic_string_t<char>> packed_value_t::as_string() const {
  // Containers are turned away before scalar_ is used.
  if (!is_scalar()) return {};
  return to_text(scalar_, end(), table());
}

bool packed_value_t::is_string() const {
  const int code = type();
  return code == packed_string || code == packed_string_ref;
}

// The result points into the source bytes and copies nothing, so it is usable only while that
// buffer lives. The ok flag separates an empty binary from a failed read.
packed_byte_range_t packed_value_t::binary_range() const {
  packed_byte_range_t result;
  const std::uint8_t* header = position();
  const std::uint8_t* limit = end();
  if (header == nullptr || header >= limit || type_of(*header) != packed_binary) return result;
  const int size_code = size_code_of(*header);
  if (size_code == 0) {
    result.ok = true;
    return result;
  }
  const auto length = convert<std::uint64_t>(header, limit, table(), true);
  if (!length.ok) return result;
  const std::uint8_t* data = header + 1 + width_of(size_code);
  // The field check inside convert guarantees that data is not past limit, which keeps this
  // difference from going negative.
  if (length.value > static_cast<std::uint64_t>(limit - data)) return result;
  return {data, data + length.value, true};
}

// Drops ok, so a malformed value and a binary with size code 0 return the same pair; use
// binary_range where the difference matters.
std::pair<const std::uint8_t*, const std::uint8_t*> packed_value_t::as_binary() const {
  const packed_byte_range_t range = binary_range();
  return {range.first, range.last};
}
