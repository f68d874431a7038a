/*
 * Implements a value that can be nil, a bool, a number, a string, an array, a table or a boxed
 * object. The tag type_ says which member of payload_ is valid, and for the last four kinds that
 * member is an owned pointer. Copying duplicates what it points to, moving hands it over and
 * leaves nil behind, and clear() frees it. The conversions go through int_form, float_form and
 * double_form, which give nothing for kinds without a number.
 */
#include "vlib/any.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <typeinfo>

#include "vlib/any_type_name.h"

namespace any {

namespace {

// Truncation toward zero as the original's 64-bit conversion does it: NaN and values out of
// range give the "integer indefinite" value instead of undefined behaviour.
int64_t TruncateToInt64(long double value) {
  // The limit itself does not fit but its negative does, hence >= on one side and < on the other.
  // Within range 3.9 gives 3 and -3.9 gives -3.
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (std::isnan(value) || value >= kLimit || value < -kLimit) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// Reads the leading number and ignores what follows: "12abc" gives 12, and text without a number
// gives 0.
double StringToDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// False for NaN and for negative numbers, as well as for 0.49.
bool AtLeastHalf(long double value) { return value >= 0.5L; }

}  // namespace

// A double is stored in a box and not under float_type, so holds_double() has to recognise it
// later.
CAny::CAny(double value) : CAny(box(value)) {}
CAny::CAny(long double value) : CAny(box(value)) {}
// A null pointer becomes an empty string, not nil.
CAny::CAny(const char* text) : CAny(std::string(text ? text : "")) {}

// The payload holds a raw pointer, so release() hands the string's ownership to this object until
// clear() or a move.
CAny::CAny(std::string text) : type_(string_type) {
  payload_.text = std::make_unique<std::string>(std::move(text)).release();
}

CAny::CAny(array_t elements) : type_(array_type) {
  payload_.elements = std::make_unique<array_t>(std::move(elements)).release();
}

CAny::CAny(table_t members) : type_(table_type) {
  payload_.members = std::make_unique<table_t>(std::move(members)).release();
}

CAny::CAny(const CAny& other) : type_(nil_type) {
  payload_.integer = 0;
  switch (other.type_) {
    case string_type:
      payload_.text = std::make_unique<std::string>(*other.payload_.text).release();
      break;
    case array_type: {
      // The unique_ptr frees the partly filled array if copying an element throws. Elements are
      // copied through this same constructor, so nested values are duplicated too.
      auto copy = std::make_unique<array_t>();
      copy->reserve(other.payload_.elements->size());
      for (const CAny& element : *other.payload_.elements) copy->push_back(element);
      payload_.elements = copy.release();
      break;
    }
    case table_type:
      payload_.members = std::make_unique<table_t>(*other.payload_.members).release();
      break;
    case box_type:
      payload_.body = other.payload_.body->clone().release();
      break;
    default:
      payload_ = other.payload_;
      break;
  }
  type_ = other.type_;
}

// The source must become nil, or both objects would delete the same payload.
CAny::CAny(CAny&& other) noexcept : type_(other.type_), payload_(other.payload_) {
  other.type_ = nil_type;
  other.payload_.integer = 0;
}

// The copy is complete before the old value is cleared. If copying throws, this value is
// unchanged, and assigning an element of its own array works.
CAny& CAny::operator=(const CAny& other) {
  if (this != &other) *this = CAny(other);
  return *this;
}

CAny& CAny::operator=(CAny&& other) noexcept {
  // Without this test, clear() would destroy the value that is about to be taken. For the same
  // reason other must not lie inside this object's own array or table.
  if (this != &other) {
    clear();
    type_ = other.type_;
    payload_ = other.payload_;
    other.type_ = nil_type;
    other.payload_.integer = 0;
  }
  return *this;
}

void CAny::clear() noexcept {
  switch (type_) {
    case string_type:
      delete payload_.text;
      break;
    case array_type:
      delete payload_.elements;
      break;
    case table_type:
      delete payload_.members;
      break;
    case box_type:
      delete payload_.body;
      break;
    default:
      break;
  }
  // Resetting to nil makes a second clear() harmless, since no pointer is left to delete.
  type_ = nil_type;
  payload_.integer = 0;
}

// Compares the dynamic type of the body, so only a box of exactly double matches; a boxed long
// double has its own test.
bool CAny::holds_double() const noexcept {
  return type_ == box_type && typeid(*payload_.body) == typeid(detail::any_body_t<double>);
}

bool CAny::holds_long_double() const noexcept {
  return type_ == box_type && typeid(*payload_.body) == typeid(detail::any_body_t<long double>);
}

// The cast is unchecked, so holds_double() must have returned true first.
double CAny::double_value() const noexcept {
  return static_cast<const detail::any_body_t<double>*>(payload_.body)->value;
}

long double CAny::long_double_value() const noexcept {
  return static_cast<const detail::any_body_t<long double>*>(payload_.body)->value;
}

// Gives nothing for nil, arrays, tables and boxes of other types, which lets to_int() tell "no
// number" from 0.
std::optional<int64_t> CAny::int_form() const noexcept {
  switch (type_) {
    case bool_type:
      return payload_.boolean ? 1 : 0;
    case int_type:
      return payload_.integer;
    case uint_type:
      // Values from 2^63 up come out negative: 2^64 - 1 gives -1.
      return static_cast<int64_t>(payload_.unsigned_integer);
    case float_type:
      return TruncateToInt64(payload_.real);
    case string_type:
      // Parses whole decimal digits only, so "1e3" gives 1 here but 1000 in float_form(). Numbers
      // beyond the range stop at the nearest limit.
      return static_cast<int64_t>(std::strtoll(payload_.text->c_str(), nullptr, 10));
    case box_type:
      if (holds_double()) return TruncateToInt64(double_value());
      if (holds_long_double()) return TruncateToInt64(long_double_value());
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<float> CAny::float_form() const noexcept {
  switch (type_) {
    case bool_type:
      return payload_.boolean ? 1.0f : 0.0f;
    case int_type:
      // Integers go through double first, so large ones may be rounded twice on the way to float.
      return static_cast<float>(static_cast<double>(payload_.integer));
    case uint_type:
      return static_cast<float>(static_cast<double>(payload_.unsigned_integer));
    case float_type:
      return payload_.real;
    case string_type:
      return static_cast<float>(StringToDouble(*payload_.text));
    case box_type:
      if (holds_double()) return static_cast<float>(double_value());
      if (holds_long_double()) return static_cast<float>(long_double_value());
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<double> CAny::double_form() const noexcept {
  switch (type_) {
    case bool_type:
      return payload_.boolean ? 1.0 : 0.0;
    case int_type:
      return static_cast<double>(payload_.integer);
    case uint_type:
      return static_cast<double>(payload_.unsigned_integer);
    case float_type:
      return static_cast<double>(payload_.real);
    case string_type:
      return StringToDouble(*payload_.text);
    case box_type:
      if (holds_double()) return double_value();
      if (holds_long_double()) return static_cast<double>(long_double_value());
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// A value without a numeric form is returned as a copy, unchanged, so the result is not certain to
// be an integer. to_float() and to_double() follow the same rule.
CAny CAny::to_int() const {
  if (const std::optional<int64_t> number = int_form()) return CAny(*number);
  return *this;
}

CAny CAny::to_float() const {
  if (const std::optional<float> number = float_form()) return CAny(*number);
  return *this;
}

// Integers are true when not zero, but floats, strings and boxed numbers only from 0.5 up: the
// integer -3 gives true and the float -3 gives false. The text "true" holds no number and gives
// false. Nil, arrays and tables are returned unchanged.
CAny CAny::to_bool() const {
  switch (type_) {
    case int_type:
      return CAny(payload_.integer != 0);
    case uint_type:
      return CAny(payload_.unsigned_integer != 0);
    case float_type:
      return CAny(AtLeastHalf(payload_.real));
    case string_type:
      return CAny(AtLeastHalf(StringToDouble(*payload_.text)));
    case box_type:
      if (holds_double()) return CAny(AtLeastHalf(double_value()));
      if (holds_long_double()) return CAny(AtLeastHalf(long_double_value()));
      return *this;
    default:
      return *this;
  }
}

CAny CAny::to_double() const {
  if (const std::optional<double> number = double_form()) return CAny(*number);
  return *this;
}

const CAny& CAny::find_key(const std::string& key) const {
  // One shared nil answers each failed lookup, so the reference stays valid and lookups can be
  // chained: a missing key gives nil, and searching that gives nil again. Nothing is inserted into
  // the table.
  static const CAny kNil;
  if (type_ != table_type) return kNil;
  auto found = payload_.members->find(key);
  return found == payload_.members->end() ? kNil : found->second;
}

// Prints for reading, not for parsing back: strings have no quotes or escapes, so an array of 1,
// "a" and true gives [1,a,true]. Nested values recurse through this operator.
std::ostream& operator<<(std::ostream& stream, const CAny& value) {
  switch (value.type()) {
    case CAny::nil_type:
      return stream << "unknown";
    case CAny::bool_type:
      return stream << (value.bool_value() ? "true" : "false");
    case CAny::int_type:
      return stream << value.int_value();
    case CAny::uint_type:
      return stream << value.uint_value();
    case CAny::float_type:
      return stream << value.float_value();
    case CAny::string_type:
      return stream << value.string_value();
    case CAny::array_type: {
      stream << '[';
      bool first = true;
      for (const CAny& element : value.array()) {
        if (!first) stream << ',';
        first = false;
        stream << element;
      }
      return stream << ']';
    }
    case CAny::table_type: {
      stream << '{';
      bool first = true;
      for (const auto& [key, member] : value.table()) {
        if (!first) stream << ',';
        first = false;
        stream << key << ':' << member;
      }
      return stream << '}';
    }
    case CAny::box_type:
      if (value.holds_double()) return stream << value.double_value();
      if (value.holds_long_double()) return stream << value.long_double_value();
      // Other boxed types cannot be printed by value here, so the name of their type stands in.
      return stream << '(' << detail::BoxTypeName(value.body()) << ')';
    default:
      return stream << "(UNKNOWN)";
  }
}

}  // namespace any
