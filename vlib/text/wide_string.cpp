/*
 * Keeps wide text in reference-counted heap blocks, so copying a string costs one atomic
 * increment. Building text makes a fresh block with new_block and fills it; formatting then swaps
 * it in through reset, which drops the old one. Empty text has no block, and empty() relies on
 * that null. The fixed-buffer formatters at the end stand apart and use no block.
 */
#include "vlib/text/wide_string.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace velkor {

// Counter and characters share one allocation; text runs on past its declared element to length +
// 1 characters.
struct basic_string_t<wchar_t>::block_t {
  std::atomic<int> count;
  int length;
  std::uint32_t hash;
  wchar_t text[1];
};

namespace {

// Longest text that formatting will try to build; beyond it the format counts as failed.
constexpr std::size_t kLongestFormattedText = std::size_t{1} << 24;

}  // namespace

// The returned block already carries one reference, which the caller owns; of the text only the
// terminator is written.
basic_string_t<wchar_t>::block_t* basic_string_t<wchar_t>::new_block(std::size_t length) {
  void* memory = std::malloc(offsetof(block_t, text) + (length + 1) * sizeof(wchar_t));
  if (memory == nullptr) throw std::bad_alloc();
  auto* block = static_cast<block_t*>(memory);
  new (&block->count) std::atomic<int>(1);
  block->length = static_cast<int>(length);
  block->hash = 0;
  block->text[length] = L'\0';
  return block;
}

basic_string_t<wchar_t>::basic_string_t(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return;
  const std::size_t length = std::wcslen(text);
  block_ = new_block(length);
  std::wmemcpy(block_->text, text, length);
}

basic_string_t<wchar_t>::basic_string_t(const basic_string_t& other) noexcept : block_(other.block_) {
  if (block_ != nullptr) block_->count.fetch_add(1, std::memory_order_relaxed);
}

basic_string_t<wchar_t>::basic_string_t(basic_string_t&& other) noexcept : block_(other.block_) {
  other.block_ = nullptr;
}

basic_string_t<wchar_t>::~basic_string_t() { release(block_); }

basic_string_t<wchar_t>& basic_string_t<wchar_t>::operator=(const basic_string_t& other) noexcept {
  // Counting the new reference before the old one is dropped keeps self-assignment from freeing
  // the block.
  if (other.block_ != nullptr) other.block_->count.fetch_add(1, std::memory_order_relaxed);
  reset(other.block_);
  return *this;
}

basic_string_t<wchar_t>& basic_string_t<wchar_t>::operator=(basic_string_t&& other) noexcept {
  if (this != &other) {
    block_t* taken = other.block_;
    other.block_ = nullptr;
    reset(taken);
  }
  return *this;
}

void basic_string_t<wchar_t>::release(block_t* block) noexcept {
  // fetch_sub returns the count before subtracting, so 1 means this was the last holder.
  if (block != nullptr && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block->count.~atomic();
    std::free(block);
  }
}

// Takes over the caller's reference without adding one.
void basic_string_t<wchar_t>::reset(block_t* block) noexcept {
  block_t* old = block_;
  block_ = block;
  release(old);
}

int basic_string_t<wchar_t>::length() const noexcept { return block_ ? block_->length : 0; }
const wchar_t* basic_string_t<wchar_t>::c_str() const noexcept { return block_ ? block_->text : L""; }
int basic_string_t<wchar_t>::use_count() const noexcept {
  return block_ ? block_->count.load(std::memory_order_relaxed) : 0;
}

basic_string_t<wchar_t>& basic_string_t<wchar_t>::format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  vformat(format, args);
  va_end(args);
  return *this;
}

basic_string_t<wchar_t>& basic_string_t<wchar_t>::vformat(const wchar_t* format, va_list args) {
  // vswprintf cannot measure, so the text is formatted into growing buffers until it fits.
  std::vector<wchar_t> buffer(256);
  int written = -1;
  while (true) {
    // Formatting uses up a va_list, so each attempt needs its own copy.
    va_list copy;
    va_copy(copy, args);
    written = std::vswprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    // A text of 300 characters fails at 256 and fits at 512; a format that fails for another
    // reason also runs up to the limit.
    if (written >= 0 || buffer.size() >= kLongestFormattedText) break;
    buffer.resize(buffer.size() * 2);
  }
  if (written <= 0) {
    reset(nullptr);
    return *this;
  }
  block_t* block = new_block(static_cast<std::size_t>(written));
  std::wmemcpy(block->text, buffer.data(), static_cast<std::size_t>(written));
  // Swapping last lets the arguments point into this string's own text.
  reset(block);
  return *this;
}

int format_to_buffer64(char (&buffer)[64], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the full length needed: 63 fits with its terminator, 64 does not.
  if (written < 0 || written >= static_cast<int>(sizeof buffer)) {
    buffer[0] = '\0';
    return -1;
  }
  return written;
}

int format_to_buffer32k(wchar_t (&buffer)[32768], const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = std::vswprintf(buffer, 32768, format, args);
  va_end(args);
  // Text too long for the buffer comes back negative here, unlike with vsnprintf.
  if (written < 0) {
    buffer[0] = L'\0';
    return -1;
  }
  return written;
}

}  // namespace velkor
