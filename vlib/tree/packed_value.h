#pragma once
// The binary value tree: the engine's structured-data encoding (data files, configuration,
// saves). The reader builds only arrays and objects; every scalar stays an undecoded slice of
// the source bytes, read on demand through the packed_value_t accessors. The writer lives in
// vlib/tree/packed_writer.h.
//
// Byte layout. Every value starts with a header byte:
//   bits 0-3  type code (packed_type below)
//   bits 4-6  size code: 0 no payload, 1 one byte, 2 two, 3 four, 4 eight (5-7 never written;
//             skipped as 16, 32 or 64 bytes and never convertible)
//   bit 7     close: ends the innermost open container, then the byte counts as this header
//             (0x80 alone is a plain close; 0x97 is a close followed by a short string)
// Payloads are little-endian. Inline strings (7) and binaries (10) carry a length of the
// size code's width followed by that many bytes. Inside an object, keys (strings) and values
// alternate. A stream may begin with a string table: 0x00, then entries of one length byte
// (1..255) and that many bytes, then 0x00; references (11) index it from 0. Exactly one root
// value follows, an array or an object.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <memory_resource>
#include <type_traits>
#include <utility>
#include <vector>

#include "vlib/text/basic_string.h"

enum packed_type : std::uint8_t {
  packed_unknown = 0,
  packed_null = 1,
  packed_false = 2,
  packed_true = 3,
  packed_int = 4,
  packed_uint = 5,
  packed_real = 6,
  packed_string = 7,
  packed_array = 8,
  packed_object = 9,
  packed_binary = 10,
  packed_string_ref = 11,
};

inline constexpr std::uint8_t packed_close_flag = 0x80;

// The strings of a stream's table, in table order; shared read-only by every node of a tree.
using packed_string_table_t = std::vector<velkor::basic_string_t<char>>;
using packed_string_table_ref = std::shared_ptr<const packed_string_table_t>;

// A conversion result: the value and whether the conversion was a proper one.
template <typename T>
struct packed_result_t {
  T value{};
  bool ok = false;
};

struct packed_byte_range_t {
  const std::uint8_t* first = nullptr;
  const std::uint8_t* last = nullptr;
  bool ok = false;
};

// What every node of one read tree shares: the string table (null when the stream has none)
// and the end of the source range. The reader's storage behind it also holds the tree's arena.
struct packed_tree_base_t {
  const packed_string_table_t* table = nullptr;
  const std::uint8_t* end = nullptr;
};

// One node seen as a scalar. The record is {payload, tree and kind}: kind empty, array, object
// or scalar, whose payload points at its header byte. On a node that is not a scalar every
// accessor gives its absent result. A packed_value_t is the scalar view of a node and lives no
// longer than the node: only a packed_node_t keeps its tree alive.
class packed_value_t {
 public:
  enum : std::uintptr_t { kind_empty = 0, kind_array = 1, kind_object = 2, kind_scalar = 3 };

  packed_value_t() = default;

  bool is_empty() const { return kind() == kind_empty; }
  bool is_array() const { return kind() == kind_array; }
  bool is_object() const { return kind() == kind_object; }
  bool is_scalar() const { return kind() == kind_scalar; }

  // The scalar's header byte and the end of its source range (null when not a scalar).
  const std::uint8_t* position() const { return is_scalar() ? scalar_ : nullptr; }
  const std::uint8_t* end() const { return is_scalar() ? tree()->end : nullptr; }
  const packed_string_table_t* table() const { return tree() != nullptr ? tree()->table : nullptr; }
  // The scalar's type code (packed_type), or -1 when not a scalar.
  int type() const { return is_scalar() && scalar_ < tree()->end ? (*scalar_ & 0x0F) : -1; }

  packed_result_t<bool> as_bool() const;
  packed_result_t<std::int32_t> as_int() const;
  packed_result_t<std::uint32_t> as_uint() const;
  packed_result_t<float> as_float() const;
  std::int64_t int64_value() const;
  std::uint64_t uint64_value() const;
  double double_value() const { return convert<double>().value; }
  bool as_bool_or(bool fallback) const;
  std::int32_t as_int_or(std::int32_t fallback) const;
  std::uint32_t as_uint_or(std::uint32_t fallback) const;
  double as_double_or(double fallback) const;
  // The signed 64-bit reading: integers of either sign (unsigned ones keep their bits), reals,
  // and strings read as decimal numbers. ok is false for every other kind.
  packed_result_t<std::int64_t> as_int64() const;
  std::int64_t as_int64_or(std::int64_t fallback) const;
  packed_result_t<velkor::basic_string_t<char>> as_string() const;
  bool is_string() const;
  packed_byte_range_t binary_range() const;
  // binary_range without ok: {null, null} when absent.
  std::pair<const std::uint8_t*, const std::uint8_t*> as_binary() const;

  // The numeric conversion behind the accessors, for the targets int16_t, int32_t, uint32_t,
  // int64_t, uint64_t, float and double. With raw set, strings (7) and binaries (10) give their
  // length field as an unsigned number instead of their parsed text.
  template <typename T>
  packed_result_t<T> convert(bool raw = false) const {
    if (!is_scalar()) return {};
    // Integers (and with raw, lengths) of one to eight bytes and binary64 reals, the common
    // forms, are read here; the rest as the static form says.
    const std::uint8_t* const limit = tree()->end;
    if (scalar_ < limit) {
      const std::uint8_t header = *scalar_;
      const int size_code = (header >> 4) & 0x07;
      int code = header & 0x0F;
      if (raw && (code == packed_string || code == packed_binary)) code = packed_uint;
      const std::size_t width = size_code >= 1 && size_code <= 4 ? std::size_t{1} << (size_code - 1) : 0;
      if (width != 0 && width < static_cast<std::size_t>(limit - scalar_)) {
        if (code == packed_int || code == packed_uint) {
          std::uint64_t bits = 0;
          for (std::size_t i = 0; i < width; ++i) bits |= std::uint64_t{scalar_[1 + i]} << (8 * i);
          if (code == packed_int && width < 8) {
            const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
            return {static_cast<T>(static_cast<std::int64_t>((bits ^ sign) - sign)), true};
          }
          return {code == packed_int ? static_cast<T>(static_cast<std::int64_t>(bits)) : static_cast<T>(bits), true};
        }
        if constexpr (std::is_same_v<T, double>) {
          if (code == packed_real && size_code == 4) {
            std::uint64_t bits = 0;
            for (std::size_t i = 0; i < 8; ++i) bits |= std::uint64_t{scalar_[1 + i]} << (8 * i);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return {value, true};
          }
        }
      }
    }
    return convert<T>(scalar_, end(), table(), raw);
  }
  template <typename T>
  static packed_result_t<T> convert(const std::uint8_t* position, const std::uint8_t* end,
                                    const packed_string_table_t* table, bool raw = false);

  // Advances past one header and its payload (a container's header alone); never past end.
  static void skip(const std::uint8_t*& position, const std::uint8_t* end,
                   const packed_string_table_t* table);
  // The text form of the scalar whose header is at position (keys, as_string).
  static packed_result_t<velkor::basic_string_t<char>> to_text(
      const std::uint8_t* position, const std::uint8_t* end, const packed_string_table_t* table);

 protected:
  packed_value_t(const packed_value_t&) = default;
  packed_value_t& operator=(const packed_value_t&) = default;

  // tag_ holds the tree's address with the kind in bits 0-1 and, in bit 2, whether this node
  // holds a counted reference on the tree (nodes inside a tree's own containers do not).
  static constexpr std::uintptr_t kind_mask = 3;
  static constexpr std::uintptr_t counted_flag = 4;
  static constexpr std::uintptr_t tag_bits = 7;

  std::uintptr_t kind() const { return tag_ & kind_mask; }
  const packed_tree_base_t* tree() const { return reinterpret_cast<const packed_tree_base_t*>(tag_ & ~tag_bits); }

  union {
    const void* payload_ = nullptr;
    const std::uint8_t* scalar_;
  };
  std::uintptr_t tag_ = kind_empty;
};

class packed_members_t;

// One tree node. A node owns its container: copying deep-copies it, destruction frees it.
// Scalars point into the source bytes, which must outlive every node read from them.
class packed_node_t : public packed_value_t {
 public:
  using array_t = std::pmr::vector<packed_node_t>;
  using object_t = packed_members_t;

  // Nesting deeper than this is refused as damaged data, so that no walk of a tree (copy,
  // destruction, dump) recurses without bound.
  static constexpr std::size_t max_depth = 512;

  packed_node_t() = default;
  packed_node_t(const packed_node_t& other);
  packed_node_t(packed_node_t&& other) noexcept : packed_value_t() {
    payload_ = other.payload_;
    tag_ = other.tag_;
    other.payload_ = nullptr;
    other.tag_ = kind_empty;
  }
  packed_node_t& operator=(const packed_node_t& other);
  packed_node_t& operator=(packed_node_t&& other) noexcept;
  // Nodes inside a tree's containers own nothing; only counted ones have anything to release.
  ~packed_node_t() {
    if (tag_ & counted_flag) release();
  }

  // The container, or null when the node is not one.
  const array_t* array() const { return is_array() ? static_cast<const array_t*>(payload_) : nullptr; }
  const object_t* object() const {
    return is_object() ? static_cast<const object_t*>(payload_) : nullptr;
  }
  // The member under key, or null (also when the node is not an object).
  const packed_node_t* find(const velkor::basic_string_t<char>& key) const;
  // The member under key when it is an array, else null.
  const packed_node_t* find_array_member(const velkor::basic_string_t<char>& key) const;
  // The member's binary payload; {null, null} when it is absent or not binary.
  std::pair<const std::uint8_t*, const std::uint8_t*> find_binary_member(
      const velkor::basic_string_t<char>& key) const;

  // Decodes the string table and the root from [position, end). Returns the empty node when
  // there is no array or object root. position ends just past the last byte consumed.
  // lower_keys: object keys are lower-cased (code page 932). complete (optional): set to true
  // when the root's close was read, false when the data ended early or was refused. Damage is
  // logged once per read.
  static packed_node_t read(const std::uint8_t*& position, const std::uint8_t* end,
                            bool lower_keys, bool* complete = nullptr);
  // The table at position (null when the byte there is not 0x00, or position is null or at end).
  static packed_string_table_ref read_string_table(const std::uint8_t*& position,
                                                   const std::uint8_t* end);

  // Writes the node as JSON-like text (keys and strings unescaped, in code page 932).
  void dump(std::ostream& stream) const;

  // The blocks of trees that are gone are kept (up to 64 MiB) for the next read, which then
  // touches no fresh memory; this frees them.
  static void release_kept_blocks();

 private:
  friend class packed_tree_reader;

  // Containers made by the reader live in the tree's arena and are never destroyed one by one;
  // the nodes inside them hold no counted reference. Copies live on the heap and count.
  static packed_node_t make_container(const packed_tree_base_t* tree, std::uintptr_t kind,
                                      std::pmr::memory_resource* arena);
  static packed_node_t make_scalar(const std::uint8_t* position, const packed_tree_base_t* tree);
  array_t* mutable_array() { return is_array() ? static_cast<array_t*>(const_cast<void*>(payload_)) : nullptr; }
  object_t* mutable_object() {
    return is_object() ? static_cast<object_t*>(const_cast<void*>(payload_)) : nullptr;
  }
  void release() noexcept;
};

// An object's members in the order they were first inserted, each key once. Keys match as the
// string's hash and equality say; objects past a few members keep an open-addressing index.
class packed_members_t {
 public:
  using value_type = std::pair<velkor::basic_string_t<char>, packed_node_t>;
  using const_iterator = std::pmr::vector<value_type>::const_iterator;
  using iterator = const_iterator;

  explicit packed_members_t(std::pmr::memory_resource* resource = std::pmr::new_delete_resource())
      : members_(resource) {}
  // A copy lives on the heap, whatever the original's resource.
  packed_members_t(const packed_members_t& other);
  packed_members_t& operator=(const packed_members_t&) = delete;
  ~packed_members_t();

  std::pmr::memory_resource* resource() const { return members_.get_allocator().resource(); }

  std::size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  const_iterator begin() const { return members_.begin(); }
  const_iterator end() const { return members_.end(); }
  const_iterator find(const velkor::basic_string_t<char>& key) const;
  std::size_t count(const velkor::basic_string_t<char>& key) const { return find(key) != end(); }

  void reserve(std::size_t count);
  // Adds the member unless its key is present; gives the member under the key and whether it
  // was added. A present member is left as it is.
  std::pair<packed_node_t*, bool> try_emplace(velkor::basic_string_t<char>&& key, packed_node_t&& node) {
    const std::uint32_t hash = key.hash();
    return try_emplace(std::move(key), hash, std::move(node));
  }
  // The same with the key's hash() already known.
  std::pair<packed_node_t*, bool> try_emplace(velkor::basic_string_t<char>&& key, std::uint32_t hash,
                                              packed_node_t&& node);

 private:
  friend class packed_tree_reader;
  static constexpr std::size_t indexed_from = 16;

  // try_emplace for members in a tree's arena: the member's key shares key's block without
  // counting it, since the tree holds key for as long as the member exists. Only for keys
  // that are one string per text across the object.
  std::pair<packed_node_t*, bool> try_emplace_uncounted(const velkor::basic_string_t<char>& key,
                                                        std::uint32_t hash, packed_node_t&& node);
  template <typename Emplace>
  std::pair<packed_node_t*, bool> insert_new(std::size_t found, std::uint32_t hash, Emplace&& emplace);
  std::size_t find_index(const velkor::basic_string_t<char>& key, std::uint32_t hash) const;
  void rebuild_index(std::size_t count);

  std::pmr::vector<value_type> members_;
  std::size_t index_slots() const { return index_ != nullptr ? index_[-1] : 0; }

  // Slots hold a member's position + 1 (0 is free), placed by the key's hash(), with their
  // count just before them; from the members' resource, null while the object is small.
  std::uint32_t* index_ = nullptr;
};
