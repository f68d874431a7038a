// Tree nodes of the binary value tree: their ownership of containers, and the reader that turns
// a byte range into arrays and objects whose scalars stay slices of the source bytes.
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <tuple>
#include <string>
#include <cstring>
#include <memory_resource>
#include <mutex>
#include <string_view>

#include "vlib/log.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/tree/packed_value.h"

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

// Per header byte: the header and its fixed field (1 + width), and the width of a string's or
// binary's length field that adds a payload (0 when there is none).
struct header_steps_t {
  std::uint8_t step[256];
  std::uint8_t length_width[256];
};

constexpr header_steps_t make_header_steps() {
  header_steps_t steps{};
  for (int header = 0; header < 256; ++header) {
    const int type = header & 0x0F;
    const int size_code = (header >> 4) & 0x07;
    const int width = size_code == 0 ? 0 : 1 << (size_code - 1);
    steps.step[header] = static_cast<std::uint8_t>(1 + width);
    const bool sized = type == packed_string || type == packed_binary;
    steps.length_width[header] = static_cast<std::uint8_t>(sized && size_code != 0 && size_code <= 4 ? width : 0);
  }
  return steps;
}

constexpr header_steps_t header_steps = make_header_steps();

inline std::uint64_t read_length(const std::uint8_t* field, std::size_t width) {
  switch (width) {
    case 1:
      return field[0];
    case 2:
      return field[0] | std::uint64_t{field[1]} << 8;
    case 4:
      return field[0] | std::uint64_t{field[1]} << 8 | std::uint64_t{field[2]} << 16 | std::uint64_t{field[3]} << 24;
    default: {
      std::uint64_t length = 0;
      for (std::size_t i = 0; i < width; ++i) length |= std::uint64_t{field[i]} << (8 * i);
      return length;
    }
  }
}

// packed_value_t::skip for the reader's walks, kept inline: one header and its payload (a
// string's or binary's length field counted when it lies in range), never past end.
inline void skip_value(const std::uint8_t*& position, const std::uint8_t* end) {
  if (position >= end) return;
  const std::uint8_t header = *position;
  const std::uint64_t available = static_cast<std::uint64_t>(end - position);
  std::uint64_t step = header_steps.step[header];
  if (const std::size_t width = header_steps.length_width[header]; width != 0) {
    const std::uint64_t length = width < available ? read_length(position + 1, width) : 0;
    step = length < available ? step + length : available;
  }
  position = step < available ? position + step : end;
}

}  // namespace

// ---- the tree's storage ----

namespace {

// Blocks of trees that are gone, kept for the next read: a tree's first touch of fresh pages
// costs more than its reading, and the C library hands freed blocks back to the system.
// Bounded, so that a large tree read once does not keep its memory for the process.
class arena_block_cache_t {
 public:
  static constexpr std::size_t max_blocks = 1024;  // 64 MiB of 64 KiB blocks

  static arena_block_cache_t& instance() {
    static arena_block_cache_t* cache = new arena_block_cache_t();  // used by trees freed at exit
    return *cache;
  }

  void* take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return nullptr;
    void* block = free_.back();
    free_.pop_back();
    return block;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (void* block : free_) ::operator delete(block);
    free_.clear();
  }
  // False when the cache is full: the caller frees the block.
  bool keep(void* block) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.size() >= max_blocks) return false;
    if (free_.capacity() == 0) free_.reserve(max_blocks);
    free_.push_back(block);
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<void*> free_;
};

// The containers of one read tree, carved from blocks that are all freed together, into the
// block cache when they have the standard size.
class tree_arena_t final : public std::pmr::memory_resource {
 public:
  tree_arena_t() = default;
  tree_arena_t(const tree_arena_t&) = delete;
  tree_arena_t& operator=(const tree_arena_t&) = delete;
  ~tree_arena_t() override {
    arena_block_cache_t& cache = arena_block_cache_t::instance();
    while (blocks_ != nullptr) {
      block_t* next = blocks_->next;
      if (blocks_->size != block_bytes + header_bytes || !cache.keep(blocks_)) ::operator delete(blocks_);
      blocks_ = next;
    }
  }

 private:
  static constexpr std::size_t block_bytes = 64 * 1024 - 64;  // with the header, within 64 KiB
  struct block_t {
    block_t* next;
    std::size_t size;
  };
  static constexpr std::size_t header_bytes =
      (sizeof(block_t) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

  void add_block(std::size_t bytes) {
    const std::size_t size = header_bytes + bytes;
    void* memory = bytes == block_bytes ? arena_block_cache_t::instance().take() : nullptr;
    if (memory == nullptr) memory = ::operator new(size);
    auto* block = static_cast<block_t*>(memory);
    block->next = blocks_;
    block->size = size;
    blocks_ = block;
    capacity_ = size;
    used_ = header_bytes;
  }

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    std::size_t start = (used_ + alignment - 1) & ~(alignment - 1);
    if (blocks_ == nullptr || start + bytes > capacity_) {
      add_block(std::max(block_bytes, bytes + alignment));
      start = (used_ + alignment - 1) & ~(alignment - 1);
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

// Everything one read tree owns, kept alive by the counted references of the nodes outside its
// arena (the root and copies).
struct tree_storage_t final : packed_tree_base_t {
  std::atomic<std::size_t> references{0};
  packed_string_table_t table_entries;
  // One counted handle on each key block that arena members share uncounted (table entries
  // serve as their own).
  std::deque<basic_string_t<char>> keys;
  tree_arena_t arena;
};

tree_storage_t* storage_of(const packed_tree_base_t* tree) {
  return static_cast<tree_storage_t*>(const_cast<packed_tree_base_t*>(tree));
}

void retain_tree(const packed_tree_base_t* tree) noexcept {
  if (tree != nullptr) storage_of(tree)->references.fetch_add(1, std::memory_order_relaxed);
}

void release_tree(const packed_tree_base_t* tree) noexcept {
  if (tree != nullptr && storage_of(tree)->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete storage_of(tree);
}

}  // namespace

namespace velkor {

class uncounted_string_alias {
 public:
  static void share(basic_string_t<char>& alias, const basic_string_t<char>& owner) noexcept {
    alias.block_ = owner.block_;
  }
  static bool same_block(const basic_string_t<char>& left, const basic_string_t<char>& right) noexcept {
    return left.block_ == right.block_;
  }
};

}  // namespace velkor

// ---- ownership ----

void packed_node_t::release_kept_blocks() { arena_block_cache_t::instance().release(); }

packed_node_t::packed_node_t(const packed_node_t& other) : packed_value_t() {
  if (other.is_array()) payload_ = new array_t(*other.array(), std::pmr::new_delete_resource());
  else if (other.is_object()) payload_ = new object_t(*other.object());
  else payload_ = other.payload_;
  tag_ = other.tag_ & ~counted_flag;
  if (tree() != nullptr) {
    retain_tree(tree());
    tag_ |= counted_flag;
  }
}

packed_node_t& packed_node_t::operator=(const packed_node_t& other) {
  if (this != &other) *this = packed_node_t(other);
  return *this;
}

packed_node_t& packed_node_t::operator=(packed_node_t&& other) noexcept {
  if (this != &other) {
    release();
    payload_ = other.payload_;
    tag_ = other.tag_;
    other.payload_ = nullptr;
    other.tag_ = kind_empty;
  }
  return *this;
}

void packed_node_t::release() noexcept {
  if (tag_ & counted_flag) {
    // The root's container lives in the arena and goes with it; copies' containers are ours.
    if (array_t* items = mutable_array(); items != nullptr && items->get_allocator().resource() == std::pmr::new_delete_resource())
      delete items;
    if (object_t* members = mutable_object(); members != nullptr && members->resource() == std::pmr::new_delete_resource())
      delete members;
    release_tree(tree());
  }
  payload_ = nullptr;
  tag_ = kind_empty;
}

packed_node_t packed_node_t::make_container(const packed_tree_base_t* tree, std::uintptr_t kind,
                                            std::pmr::memory_resource* arena) {
  packed_node_t node;
  if (kind == kind_array) {
    node.payload_ = new (arena->allocate(sizeof(array_t), alignof(array_t))) array_t(arena);
  } else {
    node.payload_ = new (arena->allocate(sizeof(object_t), alignof(object_t))) object_t(arena);
  }
  node.tag_ = reinterpret_cast<std::uintptr_t>(tree) | kind;
  return node;
}

packed_node_t packed_node_t::make_scalar(const std::uint8_t* position, const packed_tree_base_t* tree) {
  packed_node_t node;
  node.payload_ = position;
  node.tag_ = reinterpret_cast<std::uintptr_t>(tree) | kind_scalar;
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

packed_members_t::packed_members_t(const packed_members_t& other)
    : members_(other.members_, std::pmr::new_delete_resource()) {
  if (other.index_ != nullptr) rebuild_index(other.index_slots() / 4);
}

packed_members_t::~packed_members_t() {
  if (index_ != nullptr) resource()->deallocate(index_ - 1, (index_slots() + 1) * sizeof(std::uint32_t), alignof(std::uint32_t));
}

std::size_t packed_members_t::find_index(const basic_string_t<char>& key, std::uint32_t hash) const {
  if (index_ == nullptr) {
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (members_[i].first.hash() == hash && same_key(key, members_[i].first)) return i;
    return members_.size();
  }
  const std::size_t mask = index_slots() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = index_[slot];
    if (entry == 0) return members_.size();
    const basic_string_t<char>& candidate = members_[entry - 1].first;
    if (candidate.hash() == hash && same_key(key, candidate)) return entry - 1;
  }
}

packed_members_t::const_iterator packed_members_t::find(const basic_string_t<char>& key) const {
  return members_.begin() + static_cast<std::ptrdiff_t>(find_index(key, key.hash()));
}

void packed_members_t::reserve(std::size_t count) {
  members_.reserve(count);
  if (count >= indexed_from && index_ == nullptr) rebuild_index(count);
}

template <typename Emplace>
std::pair<packed_node_t*, bool> packed_members_t::insert_new(std::size_t found, std::uint32_t hash, Emplace&& emplace) {
  if (found != members_.size()) return {&members_[found].second, false};
  emplace();
  if (index_ != nullptr) {
    if (members_.size() * 2 > index_slots()) {
      rebuild_index(members_.size());
    } else {
      const std::size_t mask = index_slots() - 1;
      std::size_t slot = hash & mask;
      while (index_[slot] != 0) slot = (slot + 1) & mask;
      index_[slot] = static_cast<std::uint32_t>(members_.size());
    }
  } else if (members_.size() >= indexed_from) {
    rebuild_index(members_.size());
  }
  return {&members_.back().second, true};
}

std::pair<packed_node_t*, bool> packed_members_t::try_emplace(basic_string_t<char>&& key, std::uint32_t hash,
                                                              packed_node_t&& node) {
  return insert_new(find_index(key, hash), hash, [&] { members_.emplace_back(std::move(key), std::move(node)); });
}

// The reader gives every key text of a tree one string, so a repeated key is the same block.
std::pair<packed_node_t*, bool> packed_members_t::try_emplace_uncounted(const basic_string_t<char>& key,
                                                                        std::uint32_t hash, packed_node_t&& node) {
  using velkor::uncounted_string_alias;
  std::size_t found = members_.size();
  if (index_ == nullptr) {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (uncounted_string_alias::same_block(members_[i].first, key)) {
        found = i;
        break;
      }
    }
  } else {
    const std::size_t mask = index_slots() - 1;
    for (std::size_t slot = hash & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
      if (uncounted_string_alias::same_block(members_[index_[slot] - 1].first, key)) {
        found = index_[slot] - 1;
        break;
      }
    }
  }
  return insert_new(found, hash, [&] {
    value_type& member = members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(),
                                               std::forward_as_tuple(std::move(node)));
    uncounted_string_alias::share(member.first, key);
  });
}

// Sized for at least `count` members at a quarter full or less.
void packed_members_t::rebuild_index(std::size_t count) {
  std::size_t slots = 64;
  while (slots < std::max(count, members_.size()) * 4) slots *= 2;
  // The slot count goes in front of the slots.
  auto* index = static_cast<std::uint32_t*>(resource()->allocate((slots + 1) * sizeof(std::uint32_t), alignof(std::uint32_t)));
  index[0] = static_cast<std::uint32_t>(slots);
  std::fill_n(index + 1, slots, 0u);
  if (index_ != nullptr) resource()->deallocate(index_ - 1, (index_slots() + 1) * sizeof(std::uint32_t), alignof(std::uint32_t));
  index_ = index + 1;
  const std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    std::size_t slot = members_[i].first.hash() & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

// ---- reading ----

namespace {

// String table layout: 0x00 marker, entries {u8 length 1..255, bytes}, 0x00 terminator.
// Returns false when there is no table at position.
bool read_table_entries(const std::uint8_t*& position, const std::uint8_t* end, packed_string_table_t& table) {
  if (position == nullptr || position >= end || *position != 0x00) return false;
  ++position;
  std::size_t entries = 0;
  const std::size_t bytes = static_cast<std::size_t>(end - position);
  for (std::size_t at = 0; at < bytes && position[at] != 0; at += 1 + position[at]) ++entries;
  table.reserve(entries);
  while (position < end) {
    const std::size_t length = *position;
    if (length == 0) break;
    const std::size_t available = static_cast<std::size_t>(end - position) - 1;
    if (length > available) {
      LogPrintf("packed_node_t::read_string_table: error. entry %zu needs %zu bytes, %zu left",
                table.size(), length, available);
      position = end;
      return true;
    }
    table.emplace_back(reinterpret_cast<const char*>(position + 1), static_cast<std::ptrdiff_t>(length));
    position += 1 + length;
  }
  if (position < end) ++position;
  return true;
}

}  // namespace

packed_string_table_ref packed_node_t::read_string_table(const std::uint8_t*& position,
                                                         const std::uint8_t* end) {
  auto table = std::make_shared<packed_string_table_t>();
  if (!read_table_entries(position, end, *table)) return nullptr;
  return table;
}

namespace {

// Texts to numbers for the reader's keys: open addressing, the texts kept by the caller.
class key_text_map_t {
 public:
  // The first eight bytes of text, zero-filled.
  static std::uint64_t head_word(std::string_view text) {
    std::uint64_t head = 0;
    if (text.size() >= 8) {
      std::memcpy(&head, text.data(), 8);
    } else {
      for (std::size_t at = 0; at < text.size(); ++at) head |= std::uint64_t{static_cast<std::uint8_t>(text[at])} << (8 * at);
    }
    return head;
  }

  static std::uint32_t hash(std::string_view text, std::uint64_t head) {
    std::uint64_t hash = (text.size() * 0x9E3779B97F4A7C15ull ^ head) * 0xFF51AFD7ED558CCDull;
    for (std::size_t at = 8; at < text.size(); at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
      hash = (hash ^ word) * 0xC4CEB9FE1A85EC53ull;
    }
    return static_cast<std::uint32_t>(hash >> 32);
  }

  // The number stored for text, or 0.
  std::uint32_t find(std::string_view text, std::uint64_t head, std::uint32_t probe) const {
    if (slots_.empty()) return 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = probe & mask; slots_[slot].number != 0; slot = (slot + 1) & mask) {
      const entry_t& entry = slots_[slot];
      if (entry.head == head && entry.length == text.size() &&
          (text.size() <= 8 || std::memcmp(entry.text + 8, text.data() + 8, text.size() - 8) == 0))
        return entry.number;
    }
    return 0;
  }

  // Adds text, which is not present; its bytes must stay where they are.
  void insert(std::string_view text, std::uint64_t head, std::uint32_t probe, std::uint32_t number) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place({text.data(), text.size(), head, probe, number});
    ++used_;
  }

 private:
  struct entry_t {
    const char* text;
    std::size_t length;
    std::uint64_t head;
    std::uint32_t probe;
    std::uint32_t number;  // 0: free slot
  };

  void place(const entry_t& entry) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = entry.probe & mask;
    while (slots_[slot].number != 0) slot = (slot + 1) & mask;
    slots_[slot] = entry;
  }

  void grow() {
    std::vector<entry_t> old(std::max<std::size_t>(64, slots_.size() * 2));
    old.swap(slots_);
    for (const entry_t& entry : old)
      if (entry.number != 0) place(entry);
  }

  std::vector<entry_t> slots_;
  std::size_t used_ = 0;
};

}  // namespace

// Walks headers iteratively with an explicit stack of open containers, so nesting costs no
// native stack. The items and members of open containers wait on scratch stacks shared by all
// of them (the innermost container's at the top); a container is made in the arena when it
// closes, at its exact size, and then waits on its parent's stack in turn.
class packed_tree_reader {
 public:
  packed_tree_reader(const std::uint8_t*& position, const std::uint8_t* end, bool lower_keys)
      : consumed_(position), position_(position), begin_(position), end_(end), lower_keys_(lower_keys) {}
  // The caller's position follows the reader's own, which stays apart so that it can live in a
  // register.
  ~packed_tree_reader() { consumed_ = position_; }

  packed_node_t run(bool* complete) {
    packed_node_t result;
    auto storage = std::make_unique<tree_storage_t>();
    const bool has_table = read_table_entries(position_, end_, storage->table_entries);
    if (position_ == nullptr || position_ >= end_) {
      LogPrintf("packed_node_t::read: error. no root value (%td bytes)", end_ - begin_);
      return result;
    }
    storage->table = has_table ? &storage->table_entries : nullptr;
    storage->end = end_;
    table_ = storage->table;
    storage_ = storage.get();
    tree_tag_ = reinterpret_cast<std::uintptr_t>(storage_);
    // From here the result owns the storage.
    storage->references.store(1, std::memory_order_relaxed);
    result.tag_ = reinterpret_cast<std::uintptr_t>(storage.release()) | packed_node_t::counted_flag;
    const bool closed = walk(result);
    const std::size_t left_open = frames_.size();
    if (refused_) {
      result = packed_node_t();
    } else {
      // A tree that ends early keeps what was read of its open containers.
      while (!frames_.empty()) close_frame(result);
    }
    if (!closed && !refused_) {
      if (result.is_empty()) {
        LogPrintf("packed_node_t::read: error. no array or object root at offset %td", offset());
      } else if (position_ >= end_) {
        LogPrintf("packed_node_t::read: error. the data ends inside %zu open container(s) (%td bytes)",
                  left_open, end_ - begin_);
      } else {
        LogPrintf("packed_node_t::read: error. unexpected value at offset %td", offset());
      }
    }
    if (complete != nullptr) *complete = closed;
    return result;
  }

 private:
  std::ptrdiff_t offset() const { return position_ - begin_; }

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

  // The index of the table entry a key names, or -1.
  std::ptrdiff_t table_index() const {
    const std::uint8_t header = *position_;
    const int size_code = (header >> 4) & 0x07;
    if (table_ == nullptr || (header & 0x0F) != packed_string_ref || size_code == 0 || size_code > 3) return -1;
    const std::size_t width = std::size_t{1} << (size_code - 1);
    if (width >= static_cast<std::size_t>(end_ - position_)) return -1;
    const std::uint64_t field = read_length(position_ + 1, width);
    return field < table_->size() ? static_cast<std::ptrdiff_t>(field) : -1;
  }

  // The key at position_: one string per key text for the whole read (a table entry or one of
  // the tree's kept keys), so that a repeated key is told by its block alone and a member costs
  // no string of its own. Sets key_hash_.
  const basic_string_t<char>& read_key() {
    const std::ptrdiff_t entry = lower_keys_ ? -1 : table_index();
    if (entry >= 0) return key_number(entry_key(static_cast<std::size_t>(entry)));
    std::string_view bytes;
    basic_string_t<char> text;
    const bool stable = key_bytes(bytes);  // the bytes stay where they are for the whole read
    if (!stable) {
      text = read_uncached_key();
      bytes = text.view();
    }
    if (!lower_keys_) return key_number(stable ? recent_key(bytes) : canonical_key(bytes, nullptr));
    // Lower-casing is paid once per distinct source text.
    const std::uint64_t head = key_text_map_t::head_word(bytes);
    const std::uint32_t probe = key_text_map_t::hash(bytes, head);
    if (const std::uint32_t known = source_keys_.find(bytes, head, probe); known != 0) return key_number(known);
    lowered_.assign(bytes);
    lower_cp932(lowered_.data(), lowered_.size());
    const std::uint32_t known = canonical_key(lowered_, nullptr);
    if (stable) source_keys_.insert(bytes, head, probe, known);
    return key_number(known);
  }

  // read_key and the step past the key, with its common forms (an inline string of a one-byte
  // length, a table entry of a one-byte index) read at once.
  const basic_string_t<char>& take_key() {
    const std::uint8_t header = *position_ & ~packed_close_flag;  // also after a close
    const std::size_t available = static_cast<std::size_t>(end_ - position_);
    if (!lower_keys_ && available > 1) {
      const std::size_t field = position_[1];
      if (header == (packed_string | 0x10) && field <= available - 2) {
        const std::string_view text(reinterpret_cast<const char*>(position_ + 2), field);
        position_ += 2 + field;
        return key_number(recent_key(text));
      }
      if (header == (packed_string_ref | 0x10) && table_ != nullptr && field < table_->size()) {
        position_ += 2;
        return key_number(entry_key(field));
      }
    }
    const basic_string_t<char>& key = read_key();
    skip_value(position_, end_);
    return key;
  }

  // The key number of a table entry.
  std::uint32_t entry_key(std::size_t entry) {
    if (entry_keys_.empty()) entry_keys_.assign(table_->size(), 0);
    std::uint32_t& known = entry_keys_[entry];
    if (known == 0) {
      const basic_string_t<char>& text = (*table_)[entry];
      known = canonical_key(text.view(), &text);
    }
    return known;
  }

  const basic_string_t<char>& key_number(std::uint32_t number) {
    const key_entry_t& key = keys_[number - 1];
    key_hash_ = key.hash;
    key_bit_ = std::uint64_t{1} << (number & 63);
    return *key.key;
  }

  // canonical_key through a small cache of the keys seen last: records repeat their keys, and
  // a hit costs one comparison of the first eight bytes (read within the source) and length.
  std::uint32_t recent_key(std::string_view text) {
    std::uint64_t head;
    if (end_ - reinterpret_cast<const std::uint8_t*>(text.data()) >= 8) {
      std::memcpy(&head, text.data(), 8);
      if (text.size() < 8) head &= (std::uint64_t{1} << (8 * text.size())) - 1;
    } else {
      head = key_text_map_t::head_word(text);
    }
    recent_entry_t& recent = recent_[((head ^ text.size()) * 0x9E3779B97F4A7C15ull) >> 56];
    if (recent.number != 0 && recent.head == head && recent.length == text.size() &&
        (text.size() <= 8 ||
         std::memcmp(keys_[recent.number - 1].key->c_str() + 8, text.data() + 8, text.size() - 8) == 0))
      return recent.number;
    const std::uint32_t number = canonical_key(text, nullptr);
    recent = {head, text.size(), number};
    return number;
  }

  // The number (from 1) of the key string for text, made on first sight; `existing` is a
  // string of the tree with that text to use instead of making one.
  std::uint32_t canonical_key(std::string_view text, const basic_string_t<char>* existing) {
    const std::uint64_t head = key_text_map_t::head_word(text);
    const std::uint32_t probe = key_text_map_t::hash(text, head);
    if (const std::uint32_t known = key_texts_.find(text, head, probe); known != 0) return known;
    const basic_string_t<char>* key = existing;
    if (key == nullptr) key = &storage_->keys.emplace_back(text.data(), static_cast<std::ptrdiff_t>(text.size()));
    keys_.push_back({key, key->hash()});
    const auto number = static_cast<std::uint32_t>(keys_.size());
    key_texts_.insert({key->c_str(), text.size()}, head, probe, number);
    return number;
  }

  basic_string_t<char> read_uncached_key() {
    auto text = packed_value_t::to_text(position_, end_, table_);
    if (!text.ok && !bad_key_logged_) {
      bad_key_logged_ = true;
      LogPrintf("packed_node_t::read: error. the key at offset %td is not text", offset());
    }
    return text.value;
  }

  // A node as it waits on a scratch stack: packed_node_t's fields, nothing owned.
  struct raw_node_t {
    const void* payload;
    std::uintptr_t tag;
  };
  struct pending_member_t {
    const basic_string_t<char>* key;
    std::uint32_t hash;
    raw_node_t node;
  };
  // An open container. Its items or members wait on the scratch stacks from `base` on, unless
  // it is a container already made that a repeated key reopened (`reopened`), which then takes
  // its members directly (`items` or `members`; neither for a scalar), as does every container
  // opened inside it.
  struct frame_t {
    bool reopened;
    bool object;
    std::uint32_t base;
    packed_node_t::array_t* items;
    packed_node_t::object_t* members;
    const basic_string_t<char>* key;  // the key it goes under in the parent object
    std::uint32_t key_hash;
    std::uint64_t key_bit;
    // Scratch objects: the bits of their members' key numbers, and past a few members an
    // open-addressing index of them (position from base + 1) at index_at in index_slots_.
    std::uint64_t key_mask;
    std::uint32_t index_at;
    std::uint32_t index_slots;
  };
  static constexpr std::size_t indexed_from = 16;

  // The pending member of the innermost scratch object under the key just read, or null. Key
  // numbers are one per text, so a key whose bit is not in the object's mask is new to it.
  pending_member_t* pending_member(const frame_t& frame, const basic_string_t<char>* key) {
    if ((frame.key_mask & key_bit_) == 0) return nullptr;
    pending_member_t* const first = pending_members_.data() + frame.base;
    if (frame.index_slots == 0) {
      for (pending_member_t* member = first; member != pending_members_.data() + pending_members_.size(); ++member)
        if (member->key == key) return member;
      return nullptr;
    }
    const std::uint32_t* index = index_slots_.data() + frame.index_at;
    const std::size_t mask = frame.index_slots - 1;
    for (std::size_t slot = key_hash_ & mask; index[slot] != 0; slot = (slot + 1) & mask)
      if (first[index[slot] - 1].key == key) return &first[index[slot] - 1];
    return nullptr;
  }

  // Adds a member new to the innermost scratch object.
  void push_member(frame_t& frame, const basic_string_t<char>* key, std::uint32_t hash, std::uint64_t bit,
                   raw_node_t node) {
    frame.key_mask |= bit;
    pending_members_.push_back({key, hash, node});
    const std::size_t count = pending_members_.size() - frame.base;
    if (frame.index_slots == 0) {
      if (count >= indexed_from) index_pending(frame, count);
    } else if (count * 2 > frame.index_slots) {
      index_pending(frame, count);
    } else {
      std::uint32_t* index = index_slots_.data() + frame.index_at;
      const std::size_t mask = frame.index_slots - 1;
      std::size_t slot = hash & mask;
      while (index[slot] != 0) slot = (slot + 1) & mask;
      index[slot] = static_cast<std::uint32_t>(count);
    }
  }

  // (Re)builds the innermost object's index, at the top of index_slots_: the indexes of the
  // objects it is open inside lie below it, those of closed ones are gone.
  void index_pending(frame_t& frame, std::size_t count) {
    std::size_t slots = 64;
    while (slots < count * 4) slots *= 2;
    if (frame.index_slots == 0) frame.index_at = static_cast<std::uint32_t>(index_slots_.size());
    index_slots_.resize(frame.index_at);
    index_slots_.resize(frame.index_at + slots, 0);
    frame.index_slots = static_cast<std::uint32_t>(slots);
    std::uint32_t* index = index_slots_.data() + frame.index_at;
    const pending_member_t* first = pending_members_.data() + frame.base;
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t slot = first[i].hash & (slots - 1);
      while (index[slot] != 0) slot = (slot + 1) & (slots - 1);
      index[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }

  void open_frame(bool object, const basic_string_t<char>* key) {
    frame_t& frame = frames_.emplace_back();
    frame.object = object;
    frame.base = static_cast<std::uint32_t>(object ? pending_members_.size() : pending_items_.size());
    frame.key = key;
    frame.key_hash = key_hash_;
    frame.key_bit = key_bit_;
  }

  // Opens a frame on a container already made; `node` is its packed_node_t fields.
  void reopen_frame(const void* payload, std::uintptr_t tag) {
    frame_t& frame = frames_.emplace_back();
    frame.reopened = true;
    frame.items = (tag & packed_node_t::kind_mask) == packed_value_t::kind_array
                      ? static_cast<packed_node_t::array_t*>(const_cast<void*>(payload)) : nullptr;
    frame.members = (tag & packed_node_t::kind_mask) == packed_value_t::kind_object
                        ? static_cast<packed_node_t::object_t*>(const_cast<void*>(payload)) : nullptr;
    frame.object = frame.members != nullptr;
  }

  // Ends the innermost container; a scratch one is made from what waits for it and goes to its
  // parent (or becomes the root).
  void close_frame(packed_node_t& result) {
    const frame_t frame = frames_.back();
    frames_.pop_back();
    if (frame.reopened) return;
    raw_node_t node;
    if (frame.object) {
      auto* members = new (storage_->arena.allocate(sizeof(packed_members_t), alignof(packed_members_t)))
          packed_members_t(&storage_->arena);
      const std::size_t count = pending_members_.size() - frame.base;
      members->members_.resize(count);
      const pending_member_t* const first = pending_members_.data() + frame.base;
      packed_members_t::value_type* placed = members->members_.data();
      for (std::size_t i = 0; i < count; ++i) {
        velkor::uncounted_string_alias::share(placed[i].first, *first[i].key);
        placed[i].second.payload_ = first[i].node.payload;
        placed[i].second.tag_ = first[i].node.tag;
      }
      if (count >= packed_members_t::indexed_from) members->rebuild_index(count);
      pending_members_.resize(frame.base);
      if (frame.index_slots != 0) index_slots_.resize(frame.index_at);
      node = {members, tree_tag_ | packed_value_t::kind_object};
    } else {
      auto* items = new (storage_->arena.allocate(sizeof(packed_node_t::array_t), alignof(packed_node_t::array_t)))
          packed_node_t::array_t(&storage_->arena);
      const std::size_t count = pending_items_.size() - frame.base;
      items->resize(count);
      const raw_node_t* const first = pending_items_.data() + frame.base;
      packed_node_t* placed = items->data();
      for (std::size_t i = 0; i < count; ++i) {
        placed[i].payload_ = first[i].payload;
        placed[i].tag_ = first[i].tag;
      }
      pending_items_.resize(frame.base);
      node = {items, tree_tag_ | packed_value_t::kind_array};
    }
    if (frames_.empty()) {
      // The root keeps the result's counted reference; its container stays in the arena.
      result.payload_ = node.payload;
      result.tag_ |= node.tag & packed_node_t::kind_mask;
      return;
    }
    frame_t& parent = frames_.back();
    if (parent.object) {
      push_member(parent, frame.key, frame.key_hash, frame.key_bit, node);
    } else {
      pending_items_.push_back(node);
    }
  }

  // Returns true when the root's close was read.
  bool walk(packed_node_t& result) {
    const basic_string_t<char>* key = nullptr;
    while (position_ < end_) {
      std::uint8_t header = *position_;
      if (header & packed_close_flag) {
        if (frames_.empty()) return false;
        close_frame(result);
        if (frames_.empty()) {
          skip_value(position_, end_);
          return true;
        }
        if ((header & 0x0F) == 0) {
          skip_value(position_, end_);
          continue;
        }
      }
      frame_t* frame = frames_.empty() ? nullptr : &frames_.back();
      if (frame != nullptr && frame->object) {
        key = &take_key();
        if (position_ >= end_) return false;
        header = *position_;
      }

      const int type = header & 0x0F;
      if (type == packed_array || type == packed_object) {
        if (frames_.size() >= packed_node_t::max_depth) {
          LogPrintf("packed_node_t::read: error. nesting deeper than %zu at offset %td",
                    packed_node_t::max_depth, offset());
          refused_ = true;
          return false;
        }
        if (!open_container(result, frame, key, type == packed_object)) return false;
      } else {
        if (frame == nullptr) return false;  // a scalar where no container is open
        const raw_node_t node{position_, tree_tag_ | packed_value_t::kind_scalar};
        if (!frame->reopened) {
          if (!frame->object) {
            pending_items_.push_back(node);
          } else if (pending_member(*frame, key) == nullptr) {  // a repeated key keeps its first value
            push_member(*frame, key, key_hash_, key_bit_, node);
          }
        } else if (frame->members != nullptr) {
          frame->members->try_emplace_uncounted(*key, key_hash_, packed_node_t::make_scalar(position_, storage_));
        } else if (frame->items != nullptr) {
          frame->items->push_back(packed_node_t::make_scalar(position_, storage_));
        } else {
          return false;  // a reopened scalar takes no members
        }
      }
      skip_value(position_, end_);
    }
    return false;
  }

  // Opens a container under the key, in the array, or as the root. A key repeated in an object
  // reopens the member already there, which then takes the new members.
  bool open_container(packed_node_t& result, const frame_t* frame, const basic_string_t<char>* key, bool object) {
    if (frame == nullptr) {
      if (!result.is_empty()) return false;  // a second root value
      open_frame(object, nullptr);
      return true;
    }
    if (!frame->reopened) {
      if (frame->object) {
        if (const pending_member_t* kept = pending_member(*frame, key); kept != nullptr) {
          reopen_frame(kept->node.payload, kept->node.tag);
          return true;
        }
        open_frame(object, key);
        return true;
      }
      open_frame(object, nullptr);
      return true;
    }
    // Inside a reopened container every container is placed at once, as it opens.
    packed_node_t node = packed_node_t::make_container(
        storage_, object ? packed_value_t::kind_object : packed_value_t::kind_array, &storage_->arena);
    packed_node_t* placed = nullptr;
    if (frame->members != nullptr) {
      placed = frame->members->try_emplace_uncounted(*key, key_hash_, std::move(node)).first;
    } else if (frame->items != nullptr) {
      placed = &frame->items->emplace_back(std::move(node));
    } else {
      return false;  // a reopened scalar takes no members
    }
    reopen_frame(placed->payload_, placed->tag_);
    return true;
  }

  const std::uint8_t*& consumed_;
  const std::uint8_t* position_;
  const std::uint8_t* const begin_;
  const std::uint8_t* const end_;
  const bool lower_keys_;
  const packed_string_table_t* table_ = nullptr;
  tree_storage_t* storage_ = nullptr;
  bool refused_ = false;
  bool bad_key_logged_ = false;
  struct key_entry_t {
    const basic_string_t<char>* key;
    std::uint32_t hash;  // key->hash()
  };
  std::vector<key_entry_t> keys_;
  key_text_map_t key_texts_;    // key text -> key number
  key_text_map_t source_keys_;  // with lower_keys: text before lower-casing -> key number
  std::vector<std::uint32_t> entry_keys_;  // per table entry: its key number, 0 when not seen
  std::string lowered_;
  std::uint32_t key_hash_ = 0;
  std::uint64_t key_bit_ = 0;
  struct recent_entry_t {
    std::uint64_t head = 0;
    std::size_t length = 0;
    std::uint32_t number = 0;  // 0: empty
  };
  std::array<recent_entry_t, 256> recent_{};
  std::uintptr_t tree_tag_ = 0;  // the tree's address, as nodes hold it
  std::vector<frame_t> frames_;
  std::vector<raw_node_t> pending_items_;
  std::vector<pending_member_t> pending_members_;
  std::vector<std::uint32_t> index_slots_;
};

packed_node_t packed_node_t::read(const std::uint8_t*& position, const std::uint8_t* end,
                                  bool lower_keys, bool* complete) {
  if (complete != nullptr) *complete = false;
  return packed_tree_reader(position, end, lower_keys).run(complete);
}
