/*
 * Stores narrow text in reference-counted heap blocks that copies share, with a null block for
 * empty text. Operations that change the text build a fresh block and swap it in through reset, so
 * other holders keep the old text and arguments may point into it. Comparison and upper-casing
 * follow the double-byte characters of code page 932. The last part converts between narrow and
 * wide text, for the string class and for callers that name a code page.
 */
#include "vlib/text/basic_string.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

#include "platform/codepage/codepage.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/text/text_helpers.h"

namespace velkor {

// Block layout: count (i32), length (i32), hash cache (u32, 0 = not computed), then `length`
// bytes of text and a terminator. The allocation is length + 17 bytes; the last four are spare.
struct basic_string_t<char>::block_t {
  // Number of strings that hold the block. Once the block is shared it is touched only through
  // atomic_ref.
  std::int32_t count;
  std::int32_t length;
  std::uint32_t hash;

  char* text() noexcept { return reinterpret_cast<char*>(this + 1); }
};

namespace {

constexpr std::uint32_t kHashBasis = 0x811C9DC5u;
constexpr std::uint32_t kHashPrime = 16777619u;
// Lengths are stored in 32 bits and returned as int, so longer text is refused.
constexpr std::ptrdiff_t kMaxLength = std::numeric_limits<int>::max();

[[noreturn]] void throw_length_limit() {
  throw std::length_error("basic_string_t length limit is std::numeric_limits<int>::max().");
}


// The C runtime's multibyte string compare under code page 932: a double-byte character counts
// as one 16-bit value, and a lead byte with nothing behind it ends the text.
int compare_multibyte(const char* left, const char* right) {
  auto next = [](const unsigned char*& p) -> unsigned {
    // Read as unsigned so that bytes from 0x80 up sort above ASCII. The bytes 0x82 0xA0 become
    // 0x82A0, which is greater than any single byte.
    unsigned c = *p++;
    if (IsCp932LeadByte(static_cast<unsigned char>(c))) {
      // p stays on the terminator, and the 0 returned ends the comparison, so neither pointer runs
      // past its text.
      if (*p == 0) return 0;
      c = (c << 8) | *p++;
    }
    return c;
  };
  auto l = reinterpret_cast<const unsigned char*>(left);
  auto r = reinterpret_cast<const unsigned char*>(right);
  for (;;) {
    unsigned a = next(l);
    unsigned b = next(r);
    if (a != b) return a < b ? -1 : 1;
    // Both texts ended together; if only one had ended, the values would have differed above.
    if (a == 0) return 0;
  }
}

// The system conversions run without error flags: what code page 932 cannot express becomes its
// default character instead of failing the whole text.

}  // namespace

// Returns a block whose single reference belongs to the caller, or null for length 0. Only the
// terminator is written; the caller must fill the text before it is read.
basic_string_t<char>::block_t* basic_string_t<char>::new_block(std::ptrdiff_t length) {
  // Checked before the narrowing cast below, and it also catches negative lengths from callers.
  if (length < 0 || length > kMaxLength) throw_length_limit();
  if (length == 0) return nullptr;
  static_assert(sizeof(block_t) == 12);
  void* memory = std::malloc(static_cast<std::size_t>(length) + 17);
  if (!memory) throw std::bad_alloc();
  auto* block = static_cast<block_t*>(memory);
  block->count = 1;
  block->length = static_cast<std::int32_t>(length);
  block->hash = 0;
  block->text()[length] = '\0';
  return block;
}

void basic_string_t<char>::retain(block_t* block) noexcept {
  // Relaxed order is enough because the caller already has a reference that keeps the block alive.
  if (block) std::atomic_ref<std::int32_t>(block->count).fetch_add(1, std::memory_order_relaxed);
}

void basic_string_t<char>::release(block_t* block) noexcept {
  // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
  // acquire-release order makes the other holders' accesses finish before the block is freed.
  if (block && std::atomic_ref<std::int32_t>(block->count).fetch_sub(1, std::memory_order_acq_rel) == 1)
    std::free(block);
}

// Takes over the caller's reference to the new block without raising its count, then gives up the
// old one.
void basic_string_t<char>::reset(block_t* block) noexcept {
  block_t* old = block_;
  block_ = block;
  release(old);
}

basic_string_t<char>::basic_string_t(const char* text) : basic_string_t(text, -1) {}

// A length of -1 means up to the terminator; any other negative length makes new_block throw. With
// an explicit length, zero bytes inside the text are copied too.
basic_string_t<char>::basic_string_t(const char* text, std::ptrdiff_t length) {
  if (!text || length == 0) return;
  if (length == -1) length = static_cast<std::ptrdiff_t>(std::strlen(text));
  block_ = new_block(length);
  if (block_) std::memcpy(block_->text(), text, static_cast<std::size_t>(length));
}

basic_string_t<char>::basic_string_t(const std::string& text)
    : basic_string_t(text.data(), static_cast<std::ptrdiff_t>(text.size())) {}

basic_string_t<char>::basic_string_t(const basic_string_t& other) noexcept : block_(other.block_) { retain(block_); }

basic_string_t<char>::basic_string_t(basic_string_t&& other) noexcept : block_(other.block_) {
  // Ownership has moved, so the source must not release the block in its destructor.
  other.block_ = nullptr;
}

basic_string_t<char>::~basic_string_t() { release(block_); }

basic_string_t<char>& basic_string_t<char>::operator=(const basic_string_t& other) noexcept {
  // Retaining first protects self-assignment: a count of 1 goes to 2 and back to 1, whereas
  // releasing first would free the block still in use.
  retain(other.block_);
  reset(other.block_);
  return *this;
}

basic_string_t<char>& basic_string_t<char>::operator=(basic_string_t&& other) noexcept {
  // On a self-move, reset would release the very block that the string still points to.
  if (this != &other) {
    reset(other.block_);
    other.block_ = nullptr;
  }
  return *this;
}

basic_string_t<char>& basic_string_t<char>::operator=(const char* text) {
  basic_string_t fresh(text);  // built before the old block goes, so `text` may point into it
  reset(fresh.block_);
  // The reference now belongs to this string, so the destructor of fresh must find nothing to
  // release.
  fresh.block_ = nullptr;
  return *this;
}

basic_string_t<char>& basic_string_t<char>::operator+=(const basic_string_t& other) {
  if (!other.block_) return *this;
  // Appending to an empty string shares the other block instead of copying it.
  if (!block_) return *this = other;
  const std::ptrdiff_t left = block_->length;
  const std::ptrdiff_t right = other.block_->length;
  // If this throws, the string is still unchanged.
  block_t* joined = new_block(left + right);
  std::memcpy(joined->text(), block_->text(), static_cast<std::size_t>(left));
  std::memcpy(joined->text() + left, other.block_->text(), static_cast<std::size_t>(right));
  // The old block goes only after both copies, because other may be this same string.
  reset(joined);
  return *this;
}

basic_string_t<char> operator+(const basic_string_t<char>& left, const char* right) {
  if (!right || !*right) return left;
  const std::ptrdiff_t left_length = left.length();
  const auto right_length = static_cast<std::ptrdiff_t>(std::strlen(right));
  basic_string_t<char> result;
  // The right side has at least one byte here, so allocate cannot return null.
  char* text = result.allocate(left_length + right_length);
  std::memcpy(text, left.c_str(), static_cast<std::size_t>(left_length));
  std::memcpy(text + left_length, right, static_cast<std::size_t>(right_length));
  return result;
}

// Replaces the text with zero bytes and returns the buffer for the caller to fill, or null for
// length 0. Fill it before copying the string or calling hash: copies share the buffer, and a
// cached hash is not renewed.
char* basic_string_t<char>::allocate(std::ptrdiff_t length) {
  block_t* block = new_block(length);
  reset(block);
  if (!block) return nullptr;
  std::memset(block->text(), 0, static_cast<std::size_t>(length));
  return block->text();
}

basic_string_t<char>& basic_string_t<char>::format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatting can throw from new_block, and va_end has to run on that path as well.
  try {
    vformat(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return *this;
}

basic_string_t<char>& basic_string_t<char>::append_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    append_vformat(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return *this;
}

basic_string_t<char>& basic_string_t<char>::vformat(const char* format, va_list args) {
  va_list measure;
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // real pass.
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // An empty result and a formatting error both leave the string empty.
  if (needed <= 0) {
    reset(nullptr);
    return *this;
  }
  // The arguments may point into the old text, so it is released only after the new one is written.
  block_t* block = new_block(needed);
  const int written = std::vsnprintf(block->text(), static_cast<std::size_t>(needed) + 1, format, args);
  const int length = std::min(needed, written);
  if (length <= 0) {
    // No other string has seen this block yet, so it is freed directly without touching the count.
    std::free(block);
    block = nullptr;
  } else {
    // Records what was really written, in case the second pass produced less than was measured.
    block->length = length;
    block->text()[length] = '\0';
  }
  reset(block);
  return *this;
}

basic_string_t<char>& basic_string_t<char>::append_vformat(const char* format, va_list args) {
  if (!block_) return vformat(format, args);
  va_list measure;
  va_copy(measure, args);
  const int addition = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // Unlike vformat, an error or an empty addition keeps the existing text.
  if (addition <= 0) return *this;
  const std::ptrdiff_t old_length = block_->length;
  block_t* block = new_block(old_length + addition);
  std::memcpy(block->text(), block_->text(), static_cast<std::size_t>(old_length));
  const int written =
      std::vsnprintf(block->text() + old_length, static_cast<std::size_t>(addition) + 1, format, args);
  // A negative result from the second pass counts as nothing added, which leaves the old text with
  // its terminator put back below.
  const int added = std::max(0, std::min(addition, written));
  block->length = static_cast<std::int32_t>(old_length + added);
  block->text()[block->length] = '\0';
  // Released last because an argument may be this string's own c_str().
  reset(block);
  return *this;
}

basic_string_t<char>& basic_string_t<char>::make_upper() {
  if (!block_) return *this;
  const std::ptrdiff_t length = block_->length;
  // Works on a copy because other strings may share the current block.
  block_t* block = new_block(length);
  char* out = block->text();
  std::memcpy(out, block_->text(), static_cast<std::size_t>(length));
  // Like the C runtime, the conversion ends at the first zero byte.
  for (std::ptrdiff_t i = 0; i < length && out[i] != '\0'; ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (IsCp932LeadByte(byte)) {
      if (i + 1 < length && out[i + 1] != '\0') ++i;  // the trail byte may look like a letter
    } else if (byte >= 'a' && byte <= 'z') {
      out[i] = static_cast<char>(byte - 'a' + 'A');
    }
  }
  reset(block);
  return *this;
}

std::uint32_t basic_string_t<char>::hash() const noexcept {
  if (!block_) return kHashBasis;
  // Every thread that computes the hash stores the same value, so the cache needs no lock.
  std::atomic_ref<std::uint32_t> cache(block_->hash);
  std::uint32_t h = cache.load(std::memory_order_relaxed);
  if (h != 0) return h;
  h = kHashBasis;
  const std::int32_t length = block_->length;
  // Samples at most ten bytes, however long the text: length 25 gives step 3 and nine samples, at
  // 0, 3 and so on up to 24.
  const std::int32_t step = length / 10 + 1;
  const char* text = block_->text();
  for (std::int32_t i = 0; i < length; i += step) {
    // The byte is sign-extended, so 0x83 enters the hash as 0xFFFFFF83. Reading it as unsigned
    // would give other hashes for text outside ASCII.
    const auto sample = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(text[i])));
    h = (h * kHashPrime) ^ sample;
  }
  // 0 marks a hash that is not computed yet, so a real 0 is stored as 1.
  if (h == 0) h = 1;
  cache.store(h, std::memory_order_relaxed);
  return h;
}

int basic_string_t<char>::length() const noexcept { return block_ ? block_->length : 0; }

const char* basic_string_t<char>::c_str() const noexcept { return block_ ? block_->text() : ""; }

int basic_string_t<char>::use_count() const noexcept {
  // Only a snapshot: other threads may copy or drop the string right after the load.
  return block_ ? std::atomic_ref<std::int32_t>(block_->count).load(std::memory_order_relaxed) : 0;
}

bool operator==(const basic_string_t<char>& left, const basic_string_t<char>& right) noexcept {
  // Strings that share a block, or are both empty, need no comparison.
  if (left.block_ == right.block_) return true;
  return compare_multibyte(left.c_str(), right.c_str()) == 0;
}

bool operator==(const basic_string_t<char>& left, const char* right) noexcept {
  return compare_multibyte(left.c_str(), right ? right : "") == 0;
}

std::ostream& operator<<(std::ostream& stream, const basic_string_t<char>& text) {
  // Writes by length, so zero bytes inside the text go out too, and the stream's width and fill do
  // not apply.
  if (!text.empty()) stream.write(text.c_str(), text.length());
  return stream;
}

basic_string_t<char> string_cast_t<char, wchar_t>::convert(const wchar_t* text, std::size_t length) {
  if (length > static_cast<std::size_t>(kMaxLength))
    throw std::length_error("string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  if (!text || length == 0) return {};
  const std::string converted = WideToAnsi(std::wstring_view(text, length));
  // Checked again after converting, since one wide character can become two bytes.
  if (converted.size() > static_cast<std::size_t>(kMaxLength))
    throw std::length_error("string_cast_t<char,wchar_t>::work_t<R> size limit is std::numeric_limits<int>::max().");
  return basic_string_t<char>(converted);
}

std::wstring string_cast_t<wchar_t, char>::convert(const char* text, std::size_t length) {
  if (length > static_cast<std::size_t>(kMaxLength))
    throw std::length_error("string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
  if (!text || length == 0) return {};
  std::wstring converted = AnsiToWide(std::string_view(text, length));
  if (converted.size() > static_cast<std::size_t>(kMaxLength))
    throw std::length_error("string_cast_t<wchar_t,char>::work_t<R> size limit is std::numeric_limits<int>::max().");
  return converted;
}

std::wstring to_wstring(const basic_string_t<char>& text) {
  // Passes the stored length, so the conversion does not stop at a zero byte inside the text.
  return string_cast_t<wchar_t, char>::convert(text.c_str(), static_cast<std::size_t>(text.length()));
}

}  // namespace velkor

// Both functions below resolve the code page first, so that 0, 1, 3 and kAnsi itself all take the
// same ANSI route.
unsigned ResolveCodePage(unsigned code_page) {
  switch (code_page) {
    case 0:  // ANSI
    case 1:  // OEM: the same as ANSI on this Japanese system
    case 3:  // the thread's ANSI
      return platform::codepage::kAnsi;
    case 2:  // Macintosh: the Japanese Macintosh code page
      return 10001;
    default:  // 42 (symbol) reports itself
      return code_page;
  }
}

std::wstring MultiByteToWideString(const char* text, std::ptrdiff_t length, unsigned code_page) {
  if (!text) return {};
  if (length == -1) length = static_cast<std::ptrdiff_t>(std::strlen(text));
  // Lengths out of range give an empty result here, where the string class would throw.
  if (length <= 0 || length > std::numeric_limits<int>::max()) return {};
  const std::string_view input(text, static_cast<std::size_t>(length));
  const unsigned resolved = ResolveCodePage(code_page);
  if (resolved == platform::codepage::kAnsi) return AnsiToWide(input);
  std::wstring out;
  // Drops any partial output, so a failed conversion returns the same empty string as empty input.
  if (!platform::codepage::to_wide(input, resolved, out)) out.clear();
  return out;
}

std::string WideToMultiByteString(const wchar_t* text, std::ptrdiff_t length, unsigned code_page) {
  if (!text) return {};
  // Counts wchar_t units, not bytes.
  if (length == -1) length = static_cast<std::ptrdiff_t>(std::wcslen(text));
  if (length <= 0 || length > std::numeric_limits<int>::max()) return {};
  const std::wstring_view input(text, static_cast<std::size_t>(length));
  const unsigned resolved = ResolveCodePage(code_page);
  if (resolved == platform::codepage::kAnsi) return WideToAnsi(input);
  std::string out;
  if (!platform::codepage::from_wide(input, resolved, out)) out.clear();
  return out;
}
