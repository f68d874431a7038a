#pragma once
// any::CAny: the game's 16-byte tagged value. Small scalars live in place; strings, arrays,
// tables and boxed values of other types are owned through a pointer and deep-copied.
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace any {

namespace detail {

template <class T>
struct any_body_t;

// The polymorphic base of every box: destroyed through it, copied through clone.
template <>
struct any_body_t<void> {
  virtual ~any_body_t() = default;
  virtual std::unique_ptr<any_body_t<void>> clone() const = 0;
};

template <class T>
struct any_body_t : any_body_t<void> {
  explicit any_body_t(T held) : value(std::move(held)) {}
  std::unique_ptr<any_body_t<void>> clone() const override {
    return std::make_unique<any_body_t<T>>(value);
  }
  T value;
};

}  // namespace detail

class CAny {
 public:
  enum type_t : uint32_t {
    nil_type = 0,
    bool_type = 1,
    int_type = 2,     // signed 64-bit
    uint_type = 3,    // unsigned 64-bit
    float_type = 4,   // 32-bit float
    string_type = 5,
    array_type = 6,
    table_type = 7,
    box_type = 8,
  };
  using array_t = std::vector<CAny>;
  using table_t = std::unordered_map<std::string, CAny>;

  CAny() noexcept { payload_.integer = 0; }
  template <class T>
    requires std::same_as<T, bool>
  CAny(T value) noexcept : type_(bool_type) {
    payload_.integer = 0;
    payload_.boolean = value;
  }
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  CAny(T value) noexcept {
    if constexpr (std::is_signed_v<T>) {
      type_ = int_type;
      payload_.integer = value;
    } else {
      type_ = uint_type;
      payload_.unsigned_integer = value;
    }
  }
  CAny(float value) noexcept : type_(float_type) {
    payload_.integer = 0;
    payload_.real = value;
  }
  // Doubles do not fit the float slot: they are boxed.
  CAny(double value);
  CAny(long double value);
  CAny(const char* text);
  CAny(std::string text);
  CAny(array_t elements);
  CAny(table_t members);

  template <class T>
  static CAny box(T value) {
    CAny result;
    result.type_ = box_type;
    result.payload_.body = std::make_unique<detail::any_body_t<T>>(std::move(value)).release();
    return result;
  }

  CAny(const CAny& other);
  CAny(CAny&& other) noexcept;
  CAny& operator=(const CAny& other);
  CAny& operator=(CAny&& other) noexcept;
  ~CAny() { clear(); }

  void clear() noexcept;

  type_t type() const noexcept { return type_; }
  bool is_nil() const noexcept { return type_ == nil_type; }

  // Payload accessors; each may be called only for its own type.
  bool bool_value() const noexcept { return payload_.boolean; }
  int64_t int_value() const noexcept { return payload_.integer; }
  uint64_t uint_value() const noexcept { return payload_.unsigned_integer; }
  float float_value() const noexcept { return payload_.real; }
  const std::string& string_value() const noexcept { return *payload_.text; }
  const array_t& array() const noexcept { return *payload_.elements; }
  array_t& array() noexcept { return *payload_.elements; }
  const table_t& table() const noexcept { return *payload_.members; }
  table_t& table() noexcept { return *payload_.members; }
  const detail::any_body_t<void>& body() const noexcept { return *payload_.body; }

  // Boxes of exactly double or long double.
  bool holds_double() const noexcept;
  bool holds_long_double() const noexcept;
  double double_value() const noexcept;
  long double long_double_value() const noexcept;

  CAny to_int() const;
  CAny to_float() const;
  CAny to_bool() const;
  CAny to_double() const;

  // The number the matching conversion above gives, read without making the converted value;
  // empty where that conversion keeps the value's own kind.
  std::optional<int64_t> int_form() const noexcept;
  std::optional<float> float_form() const noexcept;
  std::optional<double> double_form() const noexcept;

  // The member under `key` of a table; a shared nil for a missing key or a value that is
  // not a table.
  const CAny& find_key(const std::string& key) const;

 private:
  union payload_t {
    bool boolean;
    int64_t integer;
    uint64_t unsigned_integer;
    float real;
    std::string* text;
    array_t* elements;
    table_t* members;
    detail::any_body_t<void>* body;
  };

  type_t type_ = nil_type;
  payload_t payload_;
};

static_assert(sizeof(CAny) == 16, "CAny is a 32-bit type word and an 8-byte payload");

// The text form used in log lines.
std::ostream& operator<<(std::ostream& stream, const CAny& value);

}  // namespace any
