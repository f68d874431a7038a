// Writing the binary value tree (layout in vlib/tree/packed_value.h): smallest size codes, close
// bytes merged into the next header, and short strings optionally shared through a table.
#include "vlib/tree/packed_writer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "vlib/tree/packed_value.h"

namespace {

// The largest buffer a writer accepts through put_bytes, 2^31 - 1. It also keeps string and binary
// lengths within 32 bits, so put_sized can narrow them without loss.
constexpr std::size_t max_tree_bytes = 2147483647;

// Zero needs no payload, since the header alone says it. 255 gives code 1, 256 gives code 2 and
// 65536 gives code 3; code 4 is chosen only by the 64-bit writers.
int unsigned_size_code(std::uint32_t value) {
  if (value == 0) return 0;
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  return 3;
}

// The ranges are those of two's complement, so the reader's sign extension restores the value:
// -128 fits one byte, while 128 needs two.
int signed_size_code(std::int32_t value) {
  if (value == 0) return 0;
  if (value >= -128 && value <= 127) return 1;
  if (value >= -32768 && value <= 32767) return 2;
  return 3;
}

std::size_t written_width_of(int size_code) { return size_code == 0 ? 0 : std::size_t{1} << (size_code - 1); }

// Truncation toward zero as the x86 conversions do it: out of range and NaN give the minimum.
std::int32_t truncate_to_int32(float value) {
  // The test is negated so that NaN, which fails both comparisons, is caught as well. The upper
  // bound is exclusive because 2^31 no longer fits, and casting an out-of-range value would be
  // undefined.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

std::int64_t truncate_to_int64(double value) {
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

}  // namespace

// ---- string pool ----

int packed_string_pool_t::intern(const velkor::basic_string_t<char>& text) {
  // An entry's length byte of 0 would read as the end of the table, so empty text is never
  // interned. The result -1 makes put_string write the text inline.
  if (text.empty()) return -1;
  if (const auto found = index.find(text); found != index.end()) return found->second;
  const int length = text.length();
  if (length > 255) return -1;
  // The entry number is the count before insertion, which equals the text's position in
  // table_bytes only while the index and the bytes grow and are cleared together.
  const int entry = static_cast<int>(index.size());
  index.emplace(text, entry);
  // The opening 0x00 is written with the first entry, so a pool that interned nothing leaves
  // table_bytes empty and finish_append writes no table at all.
  if (table_bytes.empty()) {
    table_bytes.reserve(4096);
    table_bytes.push_back(0x00);
  }
  table_bytes.push_back(static_cast<std::uint8_t>(length));
  table_bytes.insert(table_bytes.end(), text.c_str(), text.c_str() + length);
  return entry;
}

// ---- output buffer ----

packed_writer_t::packed_writer_t(bool with_pool) {
  if (with_pool) pool = std::make_unique<packed_string_pool_t>();
}

void packed_writer_t::put_bytes(const void* data, std::size_t size) {
  if (size > max_tree_bytes - bytes.size()) throw std::length_error("packed_writer_t: tree too long");
  const auto* first = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), first, first + size);
}

void packed_writer_t::put_header(int type, int size_code) {
  const auto header = static_cast<std::uint8_t>(((size_code & 7) << 4) | (type & 15));
  if (close_pending && !bytes.empty()) {
    // The last byte is still the plain 0x80 from put_close, so it is replaced instead of followed:
    // a short string (0x17) after a closed container becomes 0x97. Clearing the flag keeps the
    // next header from overwriting this one.
    bytes.back() = packed_close_flag | header;
    close_pending = false;
  } else {
    put_bytes(&header, 1);
  }
}

void packed_writer_t::put_close() {
  // Consecutive closes each take their own byte; only the last of them can be merged with a
  // following header.
  bytes.push_back(packed_close_flag);
  close_pending = true;
}

namespace {

void put_unsigned_field(packed_writer_t& writer, std::uint64_t value, int size_code) {
  std::uint8_t field[8];
  const std::size_t width = written_width_of(size_code);
  // Lowest byte first: 300 with size code 2 gives 2C 01. Size code 0 has width 0 and writes
  // nothing.
  for (std::size_t i = 0; i < width; ++i) field[i] = static_cast<std::uint8_t>(value >> (8 * i));
  writer.put_bytes(field, width);
}

// A string or binary: header with the length's size code, the length, then the bytes.
void put_sized(packed_writer_t& writer, int type, const void* data, std::size_t length) {
  // Checked before the cast to 32 bits and before the header goes out, so a length refused here
  // leaves no stray header in the buffer.
  if (length > max_tree_bytes - writer.bytes.size()) throw std::length_error("packed_writer_t: tree too long");
  const auto field = static_cast<std::uint32_t>(length);
  const int size_code = unsigned_size_code(field);
  writer.put_header(type, size_code);
  put_unsigned_field(writer, field, size_code);
  writer.put_bytes(data, length);
}

}  // namespace

// A negative length means text is null-terminated. shared, when given, spares building a temporary
// string for the pool; it must hold the same text, because the pool sees only shared while the
// inline form writes only text.
void packed_writer_t::put_string(const char* text, std::ptrdiff_t length,
                                 const velkor::basic_string_t<char>* shared) {
  if (text == nullptr) text = "";
  const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
  if (pool != nullptr) {
    const int entry = shared != nullptr
                          ? pool->intern(*shared)
                          : pool->intern(velkor::basic_string_t<char>(text, static_cast<std::ptrdiff_t>(size)));
    if (entry != -1) {
      // Entry 0 is the header 0x0B alone; entry 300 becomes 2B 2C 01.
      const int size_code = unsigned_size_code(static_cast<std::uint32_t>(entry));
      put_header(packed_string_ref, size_code);
      put_unsigned_field(*this, static_cast<std::uint32_t>(entry), size_code);
      return;
    }
  }
  put_sized(*this, packed_string, text, size);
}

void packed_writer_t::put_binary(const void* first, const void* last) {
  const auto* begin = static_cast<const std::uint8_t*>(first);
  const auto* end = static_cast<const std::uint8_t*>(last);
  // A null first gives an empty binary, written as the header alone.
  put_sized(*this, packed_binary, begin, begin == nullptr ? 0 : static_cast<std::size_t>(end - begin));
}

// The finished bytes are copied out rather than handed over, so that a kept writer keeps its
// buffers' storage for the next tree.
std::vector<std::uint8_t> packed_writer_t::finish() {
  std::vector<std::uint8_t> result;
  finish_append(result);
  return result;
}

void packed_writer_t::finish_append(std::vector<std::uint8_t>& out) {
  const bool with_table = pool != nullptr && !pool->table_bytes.empty();
  // The extra byte is the 0x00 that ends the table.
  const std::size_t size = out.size() + (with_table ? pool->table_bytes.size() + 1 : 0) + bytes.size();
  // Kept bytes (a save section written again after a change) grow as a vector does, not to the
  // byte, so that the next few trees a little longer fit too.
  if (out.capacity() < size) out.reserve(std::max(size, 2 * out.capacity()));
  if (with_table) {
    out.insert(out.end(), pool->table_bytes.begin(), pool->table_bytes.end());
    out.push_back(0x00);
    pool->table_bytes.clear();
    // Cleared along with the table bytes, so that the next tree's entries count from 0 again.
    pool->index.clear();
  }
  out.insert(out.end(), bytes.begin(), bytes.end());
  bytes.clear();
}

// ---- scoped writers ----

namespace {

// Root writers of this thread that were done with, their buffers' storage kept: a save writes the
// same trees again and again, each of them from several root writers.
constexpr std::size_t kMostKeptWriters = 16;
// Applied to the capacity of each byte buffer, so one huge tree does not pin its memory for the
// life of the thread.
constexpr std::size_t kMostKeptBytes = std::size_t{1} << 20;

std::vector<std::unique_ptr<packed_writer_t>>& kept_writers() {
  thread_local std::vector<std::unique_ptr<packed_writer_t>> kept;
  return kept;
}

// The pool must match because put_string decides by its presence whether to share strings. The
// search runs from the most recently kept writer backwards.
std::unique_ptr<packed_writer_t> take_writer(bool with_pool) {
  std::vector<std::unique_ptr<packed_writer_t>>& kept = kept_writers();
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (((*it)->pool != nullptr) != with_pool) continue;
    std::unique_ptr<packed_writer_t> writer = std::move(*it);
    // A reverse iterator's base() lies one element further on, so the next iterator's base() is
    // the element just found. Its pointer was already moved out, so erasing destroys no writer.
    kept.erase(std::next(it).base());
    return writer;
  }
  return std::make_unique<packed_writer_t>(with_pool);
}

// Takes ownership; a writer that is turned away is destroyed on return.
void keep_writer(std::unique_ptr<packed_writer_t> writer) {
  std::vector<std::unique_ptr<packed_writer_t>>& kept = kept_writers();
  if (kept.size() >= kMostKeptWriters || writer->bytes.capacity() > kMostKeptBytes) return;
  if (writer->pool != nullptr && writer->pool->table_bytes.capacity() > kMostKeptBytes) return;
  writer->bytes.clear();
  // The root's close leaves this set. Carried over, it would make the next tree's second header
  // overwrite its first.
  writer->close_pending = false;
  if (writer->pool != nullptr) {
    writer->pool->table_bytes.clear();
    writer->pool->index.clear();
  }
  if (kept.capacity() == 0) kept.reserve(kMostKeptWriters);
  kept.push_back(std::move(writer));
}

}  // namespace

namespace velkor {

tree_writer_t::tree_writer_t(int header_type, bool with_pool)
    : root_(take_writer(with_pool)), current_(root_.get()) {
  current_->put_header(header_type, 0);
}

// A nested writer appends to its parent's buffer and shares its pool. It must be closed before the
// parent writes again, or the parent's next value lands inside this container, and it must not
// outlive the root writer that owns the buffer.
tree_writer_t::tree_writer_t(int header_type, tree_writer_t& parent) : current_(parent.current_) {
  current_->put_header(header_type, 0);
}

tree_writer_t::~tree_writer_t() {
  try {
    close();
  } catch (...) {
    // Only a failed one-byte growth gets here; the tree being unwound is discarded anyway.
  }
  if (root_) keep_writer(std::move(root_));
}

// Works once, so the destructor adds no second close after an explicit close or finish.
void tree_writer_t::close() {
  if (!open_) return;
  open_ = false;
  current_->put_close();
}

// Takes the whole buffer, not just this container, so nested writers have to be closed first.
std::vector<std::uint8_t> tree_writer_t::finish() {
  close();
  return current_->finish();
}

void tree_writer_t::finish_append(std::vector<std::uint8_t>& out) {
  close();
  current_->finish_append(out);
}

void tree_writer_t::write_null() { current_->put_header(packed_null, 0); }

void tree_writer_t::write_bool(bool value) { current_->put_header(value ? packed_true : packed_false, 0); }

// -2 is written as 14 FE, and 0 as the header 0x04 alone.
void tree_writer_t::write_int(std::int32_t value) {
  const int size_code = signed_size_code(value);
  current_->put_header(packed_int, size_code);
  put_unsigned_field(*current_, static_cast<std::uint32_t>(value), size_code);
}

void tree_writer_t::write_uint(std::uint32_t value) {
  const int size_code = unsigned_size_code(value);
  current_->put_header(packed_uint, size_code);
  put_unsigned_field(*current_, value, size_code);
}

void tree_writer_t::write_int64(std::int64_t value) {
  const auto low = static_cast<std::int32_t>(value);
  // The narrowed value compares equal only if nothing was cut off: 2^32 narrows to 0, differs, and
  // takes eight bytes.
  if (value == low) return write_int(low);
  current_->put_header(packed_int, 4);
  put_unsigned_field(*current_, static_cast<std::uint64_t>(value), 4);
}

void tree_writer_t::write_uint64(std::uint64_t value) {
  if ((value >> 32) == 0) return write_uint(static_cast<std::uint32_t>(value));
  current_->put_header(packed_uint, 4);
  put_unsigned_field(*current_, value, 4);
}

void tree_writer_t::write_float(float value) {
  const std::int32_t integral = truncate_to_int32(value);
  // Whole numbers in int32 range are stored as integers, so 3.0 takes two bytes, 14 03, instead of
  // five. NaN, infinities and larger values truncate to INT32_MIN, compare unequal and stay reals.
  if (static_cast<float>(integral) == value) return write_int(integral);
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  current_->put_header(packed_real, 3);
  put_unsigned_field(*current_, bits, 3);
}

void tree_writer_t::write_double(double value) {
  const std::int64_t integral = truncate_to_int64(value);
  if (static_cast<double>(integral) == value) return write_int64(integral);
  // A real takes four bytes when narrowing loses nothing: 0.5 does, 0.1 needs eight. NaN never
  // equals itself and infinity exceeds FLT_MAX, so both are admitted by name; the FLT_MAX test
  // comes before the cast, which is undefined for larger finite values.
  const bool single = std::isnan(value) || std::isinf(value) ||
                      (std::fabs(value) <= FLT_MAX && static_cast<double>(static_cast<float>(value)) == value);
  if (single) {
    const float narrow = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &narrow, sizeof bits);
    current_->put_header(packed_real, 3);
    put_unsigned_field(*current_, bits, 3);
    return;
  }
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  current_->put_header(packed_real, 4);
  put_unsigned_field(*current_, bits, 4);
}

// The with_pool forms start a tree of their own; the parent forms nest in an open one, where the
// header may absorb a pending close, 0x08 becoming 0x88.
tree_array_writer_t::tree_array_writer_t(bool with_pool) : tree_writer_t(packed_array, with_pool) {}
tree_array_writer_t::tree_array_writer_t(tree_writer_t& parent) : tree_writer_t(packed_array, parent) {}
tree_object_writer_t::tree_object_writer_t(bool with_pool) : tree_writer_t(packed_object, with_pool) {}
tree_object_writer_t::tree_object_writer_t(tree_writer_t& parent) : tree_writer_t(packed_object, parent) {}

}  // namespace velkor
