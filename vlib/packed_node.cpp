// Tree nodes of the binary value tree: their ownership of containers, and the reader that turns
// a byte range into arrays and objects whose scalars stay slices of the source bytes.
#include <algorithm>
#include <array>
#include <string>
#include <cstring>
#include <memory_resource>
#include <string_view>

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

// packed_value_t::skip for the reader's walks, kept inline: one header and its payload (a
// string's or binary's length field counted when it lies in range), never past end.
inline void skip_value(const std::uint8_t*& position, const std::uint8_t* end) {
  if (position >= end) return;
  const std::uint8_t header = *position;
  const int type = header & 0x0F;
  const int size_code = (header >> 4) & 0x07;
  const std::uint64_t available = static_cast<std::uint64_t>(end - position);
  const std::uint64_t width = size_code == 0 ? 0 : std::uint64_t{1} << (size_code - 1);
  std::uint64_t step = 1 + width;
  if (type == packed_string || type == packed_binary) {
    std::uint64_t length = 0;
    if (size_code != 0 && size_code <= 4 && width < available) {
      for (std::uint64_t i = 0; i < width; ++i) length |= std::uint64_t{position[1 + i]} << (8 * i);
    }
    step = length < available ? step + length : available;
  }
  position = step < available ? position + step : end;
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
  if (other.is_array()) payload_ = new array_t(*other.array(), std::pmr::new_delete_resource());
  if (other.is_object()) payload_ = new object_t(*other.object());
}

packed_node_t::packed_node_t(packed_node_t&& other) noexcept : packed_value_t(std::move(other)) {
  other.payload_ = nullptr;
  other.kind_ = kind_empty;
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
  if (array_t* items = mutable_array()) {
    if (items->get_allocator().resource() == std::pmr::new_delete_resource()) {
      delete items;
    } else {
      items->~array_t();  // its memory goes with the arena
    }
  }
  if (object_t* members = mutable_object()) {
    if (members->resource() == std::pmr::new_delete_resource()) {
      delete members;
    } else {
      members->~object_t();
    }
  }
  payload_ = nullptr;
  kind_ = kind_empty;
  table_.reset();
}

packed_node_t packed_node_t::make_array(packed_string_table_ref table, std::pmr::memory_resource* arena) {
  packed_node_t node;
  node.payload_ = new (arena->allocate(sizeof(array_t), alignof(array_t))) array_t(arena);
  node.kind_ = kind_array;
  node.table_ = std::move(table);
  return node;
}

packed_node_t packed_node_t::make_object(packed_string_table_ref table, std::pmr::memory_resource* arena) {
  packed_node_t node;
  node.payload_ = new (arena->allocate(sizeof(object_t), alignof(object_t))) object_t(arena);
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

// ---- object members ----

namespace {

bool same_key(const basic_string_t<char>& left, const basic_string_t<char>& right) {
  return left.c_str() == right.c_str() || left == right;  // one shared block, or equal texts
}

}  // namespace

std::size_t packed_members_t::find_index(const basic_string_t<char>& key, std::uint32_t hash) const {
  if (index_.empty()) {
    for (std::size_t i = 0; i < hashes_.size(); ++i)
      if (hashes_[i] == hash && same_key(key, members_[i].first)) return i;
    return members_.size();
  }
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = index_[slot];
    if (entry == 0) return members_.size();
    if (hashes_[entry - 1] == hash && same_key(key, members_[entry - 1].first)) return entry - 1;
  }
}

packed_members_t::const_iterator packed_members_t::find(const basic_string_t<char>& key) const {
  return members_.begin() + static_cast<std::ptrdiff_t>(find_index(key, key.hash()));
}

std::pair<packed_node_t*, bool> packed_members_t::try_emplace(basic_string_t<char>&& key, std::uint32_t hash,
                                                              packed_node_t&& node) {
  const std::size_t found = find_index(key, hash);
  if (found != members_.size()) return {&members_[found].second, false};
  members_.emplace_back(std::move(key), std::move(node));
  hashes_.push_back(hash);
  if (members_.size() >= indexed_from) {
    if (members_.size() * 2 > index_.size()) {
      rebuild_index();
    } else {
      const std::size_t mask = index_.size() - 1;
      std::size_t slot = hash & mask;
      while (index_[slot] != 0) slot = (slot + 1) & mask;
      index_[slot] = static_cast<std::uint32_t>(members_.size());
    }
  }
  return {&members_.back().second, true};
}

void packed_members_t::rebuild_index() {
  std::size_t slots = 64;
  while (slots < members_.size() * 4) slots *= 2;
  index_.assign(slots, 0);
  const std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    std::size_t slot = hashes_[i] & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

// ---- reading ----

// String table layout: 0x00 marker, entries {u8 length 1..255, bytes}, 0x00 terminator.
packed_string_table_ref packed_node_t::read_string_table(const std::uint8_t*& position,
                                                         const std::uint8_t* end) {
  if (position == nullptr || position >= end || *position != 0x00) return nullptr;
  auto table = std::make_shared<packed_string_table_t>();
  ++position;
  std::size_t entries = 0;
  const std::size_t bytes = static_cast<std::size_t>(end - position);
  for (std::size_t at = 0; at < bytes && position[at] != 0; at += 1 + position[at]) ++entries;
  table->reserve(entries);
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

namespace {

// The containers of one read tree, carved from blocks that are all freed together. Blocks stay
// small enough for the heap to reuse them from one read to the next.
class tree_arena_t final : public std::pmr::memory_resource {
 public:
  tree_arena_t() = default;
  tree_arena_t(const tree_arena_t&) = delete;
  tree_arena_t& operator=(const tree_arena_t&) = delete;
  ~tree_arena_t() override {
    while (blocks_ != nullptr) {
      block_t* next = blocks_->next;
      ::operator delete(blocks_);
      blocks_ = next;
    }
  }

 private:
  static constexpr std::size_t block_bytes = 64 * 1024;
  struct block_t {
    block_t* next;
  };

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    std::size_t start = (used_ + alignment - 1) & ~(alignment - 1);
    if (blocks_ == nullptr || start + bytes > capacity_) {
      const std::size_t header = (sizeof(block_t) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
      const std::size_t size = std::max(block_bytes, header + bytes + alignment);
      auto* block = static_cast<block_t*>(::operator new(size));
      block->next = blocks_;
      blocks_ = block;
      capacity_ = size;
      start = (header + alignment - 1) & ~(alignment - 1);
    }
    used_ = start + bytes;
    return reinterpret_cast<char*>(blocks_) + start;
  }
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  block_t* blocks_ = nullptr;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

// What every node of a read tree shares: the string table and the arena of its containers.
struct tree_storage_t {
  explicit tree_storage_t(packed_string_table_ref table) : table(std::move(table)) {}
  packed_string_table_ref table;
  tree_arena_t arena;
};

}  // namespace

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
    table_ = table.get();
    count_members();
    auto storage = std::make_shared<tree_storage_t>(table);
    arena_ = &storage->arena;
    table = packed_string_table_ref(storage, table.get());
    result.table_ = table;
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

  // The raw text of a key that is an inline string or a table entry; other keys have none.
  bool key_bytes(std::string_view& bytes) const {
    const std::uint8_t header = *position_;
    const int type = header & 0x0F;
    const int size_code = (header >> 4) & 0x07;
    if (size_code == 0 || size_code > 4) return false;
    const std::size_t width = std::size_t{1} << (size_code - 1);
    if (width >= static_cast<std::size_t>(end_ - position_)) return false;
    std::uint64_t field = 0;
    for (std::size_t i = 0; i < width; ++i) field |= std::uint64_t{position_[1 + i]} << (8 * i);
    if (type == packed_string) {
      const std::uint8_t* text = position_ + 1 + width;
      if (field > static_cast<std::uint64_t>(end_ - text)) return false;
      bytes = std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(field));
      return true;
    }
    if (type == packed_string_ref && size_code <= 3 && table_ != nullptr && field < table_->size()) {
      bytes = (*table_)[static_cast<std::size_t>(field)].view();
      return true;
    }
    return false;
  }

  // Keys repeat across the members of a tree: each key text is made once and shared while it
  // stays in a small direct-mapped cache, so a member usually costs no string of its own. Table
  // entries are shared already unless they are lower-cased. Sets key_hash_.
  basic_string_t<char> read_key() {
    std::string_view bytes;
    const bool shared_already = !lower_keys_ && (*position_ & 0x0F) == packed_string_ref;
    if (!shared_already && key_bytes(bytes) && bytes.size() <= max_cached_key) {
      std::uint32_t slot_hash = 0x811C9DC5u;
      for (const char c : bytes) slot_hash = (slot_hash ^ static_cast<std::uint8_t>(c)) * 0x01000193u;
      cached_key_t& cached = keys_[slot_hash % keys_.size()];
      if (cached.key.empty() || cached.key.length() != static_cast<int>(bytes.size()) ||
          (lower_keys_ ? cached.source != bytes : cached.key.view() != bytes)) {
        basic_string_t<char> key(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()));
        if (lower_keys_) key = lowered_copy(key);
        cached.key = std::move(key);
        cached.hash = cached.key.hash();
        if (lower_keys_) cached.source.assign(bytes);
      }
      key_hash_ = cached.hash;
      return cached.key;
    }
    basic_string_t<char> key = read_uncached_key();
    key_hash_ = key.hash();
    return key;
  }

  basic_string_t<char> read_uncached_key() {
    auto text = packed_value_t::to_text(position_, end_, table_);
    if (!text.ok && !bad_key_logged_) {
      bad_key_logged_ = true;
      LogPrintf("packed_node_t::read: error. the key at offset %td is not text", offset());
    }
    return lower_keys_ ? lowered_copy(text.value) : text.value;
  }

  // A first pass over the headers alone counts each container's members in opening order, so
  // that the walk sizes every vector once instead of growing it. The counts are only a hint.
  void count_members() {
    const std::uint8_t* position = position_;
    std::vector<std::pair<std::size_t, bool>> open;  // count slot, is an object
    while (position < end_) {
      std::uint8_t header = *position;
      if (header & packed_close_flag) {
        if (open.empty()) return;
        open.pop_back();
        if (open.empty()) return;
        if ((header & 0x0F) == 0) {
          skip_value(position, end_);
          continue;
        }
      }
      if (!open.empty() && open.back().second) {
        skip_value(position, end_);
        if (position >= end_) return;
        header = *position;
      }
      if (!open.empty()) ++counts_[open.back().first];
      const int type = header & 0x0F;
      if (type == packed_array || type == packed_object) {
        if (open.size() >= packed_node_t::max_depth) return;
        open.emplace_back(counts_.size(), type == packed_object);
        counts_.push_back(0);
      } else if (open.empty()) {
        return;
      }
      skip_value(position, end_);
    }
  }

  void reserve_members(packed_node_t* node) {
    if (next_count_ >= counts_.size()) return;
    const std::uint32_t count = counts_[next_count_++];
    if (auto* items = node->mutable_array(); items != nullptr && items->empty()) items->reserve(count);
    if (auto* members = node->mutable_object(); members != nullptr && members->empty()) members->reserve(count);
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
          skip_value(position_, end_);
          return true;
        }
        select(open_.back());
        if ((header & 0x0F) == 0) {
          skip_value(position_, end_);
          continue;
        }
      }
      if (object_ != nullptr) {
        key = read_key();
        skip_value(position_, end_);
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
        packed_node_t node = type == packed_array ? packed_node_t::make_array(table, arena_)
                                                  : packed_node_t::make_object(table, arena_);
        packed_node_t* placed = place_container(result, std::move(key), std::move(node));
        if (placed == nullptr) return false;
        reserve_members(placed);
        open_.push_back(placed);
        select(placed);
      } else {
        packed_node_t node = packed_node_t::make_scalar(position_, end_, table);
        if (object_ != nullptr) {
          object_->try_emplace(std::move(key), key_hash_, std::move(node));  // a repeated key keeps its first value
        } else if (array_ != nullptr) {
          array_->push_back(std::move(node));
        } else {
          return false;  // a scalar where no container is open
        }
      }
      key = basic_string_t<char>();
      skip_value(position_, end_);
    }
    return false;
  }

  // Where a new container lives: under the key, at the end of the array, or as the root. A key
  // repeated in an object gives the member already there, which then takes the new members.
  packed_node_t* place_container(packed_node_t& result, basic_string_t<char>&& key, packed_node_t&& node) {
    if (object_ != nullptr) return object_->try_emplace(std::move(key), key_hash_, std::move(node)).first;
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
  static constexpr std::size_t max_cached_key = 64;
  struct cached_key_t {
    basic_string_t<char> key;
    std::uint32_t hash = 0;
    std::string source;  // the text before lower-casing, when keys are lower-cased
  };
  std::array<cached_key_t, 256> keys_;
  std::uint32_t key_hash_ = 0;
  std::vector<std::uint32_t> counts_;
  std::size_t next_count_ = 0;
  std::pmr::memory_resource* arena_ = nullptr;
};

packed_node_t packed_node_t::read(const std::uint8_t*& position, const std::uint8_t* end,
                                  bool lower_keys, bool* complete) {
  if (complete != nullptr) *complete = false;
  return packed_tree_reader(position, end, lower_keys).run(complete);
}
