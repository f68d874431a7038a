#pragma once
// The wide variant of the shared string: a reference-counted block of wchar_t text, built
// mostly by printf-style formatting for the log and the import of earlier titles.
#include <atomic>
#include <cstdarg>
#include <cwchar>
#include <string_view>

#include "vlib/text/basic_string.h"

namespace velkor {

template <>
class basic_string_t<wchar_t> {
 public:
  basic_string_t() noexcept = default;
  basic_string_t(const wchar_t* text);  // null or empty gives the empty string
  basic_string_t(const basic_string_t& other) noexcept;
  basic_string_t(basic_string_t&& other) noexcept;
  ~basic_string_t();
  basic_string_t& operator=(const basic_string_t& other) noexcept;
  basic_string_t& operator=(basic_string_t&& other) noexcept;

  // Replaces the text by the formatted one; text that formats to nothing (or fails) gives the
  // empty string. Throws std::bad_alloc when memory runs out.
  basic_string_t& format(const wchar_t* format, ...);
  basic_string_t& vformat(const wchar_t* format, va_list args);

  bool empty() const noexcept { return block_ == nullptr; }
  int length() const noexcept;
  const wchar_t* c_str() const noexcept;
  std::wstring_view view() const noexcept { return {c_str(), static_cast<std::size_t>(length())}; }
  int use_count() const noexcept;

 private:
  struct block_t;
  static block_t* new_block(std::size_t length);
  static void release(block_t* block) noexcept;
  void reset(block_t* block) noexcept;

  block_t* block_ = nullptr;
};

using wstring_t = basic_string_t<wchar_t>;

// printf into a 64-character buffer: the count written, or -1 with an empty buffer when the
// text does not fit or the format fails.
int format_to_buffer64(char (&buffer)[64], const char* format, ...) __attribute__((format(printf, 2, 3)));
// The wide form into 32768 characters, with the same rule.
int format_to_buffer32k(wchar_t (&buffer)[32768], const wchar_t* format, ...);

}  // namespace velkor
