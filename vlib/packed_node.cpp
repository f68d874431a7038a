// Tree nodes of the binary value tree: their ownership of containers, and the reader that turns
// a byte range into arrays and objects whose scalars stay slices of the source bytes.
#include <cstring>

#include "vlib/log.h"
#include "vlib/cp932_lead_byte.h"
#include "vlib/packed_value.h"

namespace {

using velkor::basic_string_t;

// The lower-case form of one double-byte character of code page 932 (full-width Latin, Greek
// and Cyrillic capitals); other characters are returned unchanged.
unsigned lower_cp932_pair(unsigned code) {
  if (code >= 0x8260 && code <= 0x8279) return code + 0x21;
  if (code >= 0x839F && code <= 0x83B6) return code + 0x20;
  if (code >= 0x8440 && code <= 0x8460) {
    const unsigned lower = 0x8470 + (code - 0x8440);
    return lower >= 0x847F ? lower + 1 : lower;  // trail byte 0x7F does not exist
  }
  return code;
}

// Lower-cases text in place as the multibyte runtime does for code page 932: single-byte
// letters, and double-byte characters by the code page's own mapping, never splitting a pair.
void lower_cp932(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (IsCp932LeadByte(byte) && i + 1 < length) {
      const unsigned code = lower_cp932_pair(byte << 8 | static_cast<std::uint8_t>(text[i + 1]));
      text[i] = static_cast<char>(code >> 8);
      text[i + 1] = static_cast<char>(code & 0xFF);
      i += 2;
    } else {
      if (byte >= 'A' && byte <= 'Z') text[i] = static_cast<char>(byte + ('a' - 'A'));
      ++i;
    }
  }
}

basic_string_t<char> lowered_copy(const basic_string_t<char>& key) {
  if (key.empty()) return key;
  basic_string_t<char> copy;
  char* text = copy.allocate(key.length());
  std::memcpy(text, key.c_str(), static_cast<std::size_t>(key.length()));
  lower_cp932(text, static_cast<std::size_t>(key.length()));
  return copy;
}

}  // namespace

// ---- ownership ----

packed_node_t::packed_node_t(const packed_node_t& other) : packed_value_t(other) {
  if (other.is_array()) payload_ = new array_t(*other.array());
  if (other.is_object()) payload_ = new object_t(*other.object());
}

packed_node_t::packed_node_t(packed_node_t&& other) noexcept : packed_value_t(other) {
  other.payload_ = nullptr;
  other.kind_ = kind_empty;
  other.table_.reset();
}

packed_node_t& packed_node_t::operator=(const packed_node_t& other) {
  if (this != &other) *this = packed_node_t(other);
  return *this;
}

packed_node_t& packed_node_t::operator=(packed_node_t&& other) noexcept {
  if (this != &other) {
    release();
    payload_ = other.payload_;
    kind_ = other.kind_;
    table_ = std::move(other.table_);
    other.payload_ = nullptr;
    other.kind_ = kind_empty;
  }
  return *this;
}

packed_node_t::~packed_node_t() { release(); }

void packed_node_t::release() noexcept {
  if (is_array()) delete mutable_array();
  if (is_object()) delete mutable_object();
  payload_ = nullptr;
  kind_ = kind_empty;
  table_.reset();
}

packed_node_t packed_node_t::make_array(packed_string_table_ref table) {
  auto items = std::make_unique<array_t>();
  packed_node_t node;
  node.payload_ = items.release();
  node.kind_ = kind_array;
  node.table_ = std::move(table);
  return node;
}

packed_node_t packed_node_t::make_object(packed_string_table_ref table) {
  auto members = std::make_unique<object_t>();
  packed_node_t node;
  node.payload_ = members.release();
  node.kind_ = kind_object;
  node.table_ = std::move(table);
  return node;
}

packed_node_t packed_node_t::make_scalar(const std::uint8_t* position, const std::uint8_t* end,
                                         packed_string_table_ref table) {
  packed_node_t node;
  node.payload_ = position;
  node.kind_ = reinterpret_cast<std::uintptr_t>(end);
  node.table_ = std::move(table);
  return node;
}

const packed_node_t* packed_node_t::find(const basic_string_t<char>& key) const {
  const object_t* members = object();
  if (members == nullptr) return nullptr;
  const auto found = members->find(key);
  return found == members->end() ? nullptr : &found->second;
}

const packed_node_t* packed_node_t::find_array_member(const basic_string_t<char>& key) const {
  const packed_node_t* member = find(key);
  return member != nullptr && member->is_array() ? member : nullptr;
}

std::pair<const std::uint8_t*, const std::uint8_t*> packed_node_t::find_binary_member(
    const basic_string_t<char>& key) const {
  const packed_node_t* member = find(key);
  return member != nullptr ? member->as_binary() : std::pair<const std::uint8_t*, const std::uint8_t*>{};
}

// ---- reading ----

// String table layout: 0x00 marker, entries {u8 length 1..255, bytes}, 0x00 terminator.
packed_string_table_ref packed_node_t::read_string_table(const std::uint8_t*& position,
                                                         const std::uint8_t* end) {
  if (position == nullptr || position >= end || *position != 0x00) return nullptr;
  auto table = std::make_shared<packed_string_table_t>();
  ++position;
  while (position < end) {
    const std::size_t length = *position;
    if (length == 0) break;
    const std::size_t available = static_cast<std::size_t>(end - position) - 1;
    if (length > available) {
      LogPrintf("packed_node_t::read_string_table: error. entry %zu needs %zu bytes, %zu left",
                table->size(), length, available);
      position = end;
      return table;
    }
    table->emplace_back(reinterpret_cast<const char*>(position + 1), static_cast<std::ptrdiff_t>(length));
    position += 1 + length;
  }
  if (position < end) ++position;
  return table;
}

// Walks headers iteratively with an explicit stack of open containers, so nesting costs no
// native stack; the stack holds pointers into vectors and maps, which stay valid because a
// container is only appended to while it is the innermost open one.
class packed_tree_reader {
 public:
  packed_tree_reader(const std::uint8_t*& position, const std::uint8_t* end, bool lower_keys)
      : position_(position), begin_(position), end_(end), lower_keys_(lower_keys) {}

  packed_node_t run(bool* complete) {
    packed_node_t result;
    packed_string_table_ref table = packed_node_t::read_string_table(position_, end_);
    if (position_ == nullptr || position_ >= end_) {
      LogPrintf("packed_node_t::read: error. no root value (%td bytes)", end_ - begin_);
      return result;
    }
    result.table_ = table;
    table_ = table.get();
    const bool closed = walk(result, table);
    if (refused_) result = packed_node_t();
    if (!closed && !refused_) {
      if (result.is_empty()) {
        LogPrintf("packed_node_t::read: error. no array or object root at offset %td", offset());
      } else if (position_ >= end_) {
        LogPrintf("packed_node_t::read: error. the data ends inside %zu open container(s) (%td bytes)",
                  open_.size(), end_ - begin_);
      } else {
        LogPrintf("packed_node_t::read: error. unexpected value at offset %td", offset());
      }
    }
    if (complete != nullptr) *complete = closed;
    return result;
  }

 private:
  std::ptrdiff_t offset() const { return position_ - begin_; }

  // Makes node the innermost open container.
  void select(packed_node_t* node) {
    array_ = node->mutable_array();
    object_ = node->mutable_object();
  }

  basic_string_t<char> read_key() {
    auto text = packed_value_t::to_text(position_, end_, table_);
    if (!text.ok && !bad_key_logged_) {
      bad_key_logged_ = true;
      LogPrintf("packed_node_t::read: error. the key at offset %td is not text", offset());
    }
    return lower_keys_ ? lowered_copy(text.value) : text.value;
  }

  // Returns true when the root's close was read.
  bool walk(packed_node_t& result, const packed_string_table_ref& table) {
    basic_string_t<char> key;
    while (position_ < end_) {
      std::uint8_t header = *position_;
      if (header & packed_close_flag) {
        if (open_.empty()) return false;
        open_.pop_back();
        if (open_.empty()) {
          packed_value_t::skip(position_, end_, table_);
          return true;
        }
        select(open_.back());
        if ((header & 0x0F) == 0) {
          packed_value_t::skip(position_, end_, table_);
          continue;
        }
      }
      if (object_ != nullptr) {
        key = read_key();
        packed_value_t::skip(position_, end_, table_);
        if (position_ >= end_) return false;
        header = *position_;
      }

      const int type = header & 0x0F;
      if (type == packed_array || type == packed_object) {
        if (open_.size() >= packed_node_t::max_depth) {
          LogPrintf("packed_node_t::read: error. nesting deeper than %zu at offset %td",
                    packed_node_t::max_depth, offset());
          refused_ = true;
          return false;
        }
        packed_node_t node = type == packed_array ? packed_node_t::make_array(table)
                                                  : packed_node_t::make_object(table);
        packed_node_t* placed = place_container(result, std::move(key), std::move(node));
        if (placed == nullptr) return false;
        open_.push_back(placed);
        select(placed);
      } else {
        packed_node_t node = packed_node_t::make_scalar(position_, end_, table);
        if (object_ != nullptr) {
          object_->try_emplace(std::move(key), std::move(node));  // a repeated key keeps its first value
        } else if (array_ != nullptr) {
          array_->push_back(std::move(node));
        } else {
          return false;  // a scalar where no container is open
        }
      }
      key = basic_string_t<char>();
      packed_value_t::skip(position_, end_, table_);
    }
    return false;
  }

  // Where a new container lives: under the key, at the end of the array, or as the root. A key
  // repeated in an object gives the member already there, which then takes the new members.
  packed_node_t* place_container(packed_node_t& result, basic_string_t<char>&& key, packed_node_t&& node) {
    if (object_ != nullptr) return &object_->try_emplace(std::move(key), std::move(node)).first->second;
    if (array_ != nullptr) return &array_->emplace_back(std::move(node));
    if (!result.is_empty()) return nullptr;  // a second root value
    const packed_string_table_ref table = result.table_;
    result = std::move(node);
    result.table_ = table;
    return &result;
  }

  const std::uint8_t*& position_;
  const std::uint8_t* const begin_;
  const std::uint8_t* const end_;
  const bool lower_keys_;
  const packed_string_table_t* table_ = nullptr;
  std::vector<packed_node_t*> open_;
  packed_node_t::array_t* array_ = nullptr;
  packed_node_t::object_t* object_ = nullptr;
  bool refused_ = false;
  bool bad_key_logged_ = false;
};

packed_node_t packed_node_t::read(const std::uint8_t*& position, const std::uint8_t* end,
                                  bool lower_keys, bool* complete) {
  if (complete != nullptr) *complete = false;
  return packed_tree_reader(position, end, lower_keys).run(complete);
}
