#pragma once
// The game's shared narrow string: an immutable, reference-counted block of code page 932 text.
// Copying costs one atomic increment, the empty string is a null pointer, and each block caches
// a cheap hash for the many hash maps keyed by names. Every modifying operation builds a new
// block and releases the old one, so a published block never changes except for its count and
// its hash cache.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace velkor {

template <typename Char>
class basic_string_t;

// Lets a container whose owner keeps one counted handle on each key block hold further handles
// that are not counted and are never destroyed (the value tree's arena members).
class uncounted_string_alias;

template <>
class basic_string_t<char> {
 public:
  basic_string_t() noexcept = default;
  basic_string_t(const char* text);                      // null or "" gives the empty string
  basic_string_t(const char* text, std::ptrdiff_t length);  // length -1: up to the terminator
  basic_string_t(const std::string& text);
  basic_string_t(const basic_string_t& other) noexcept;  // shares the block
  basic_string_t(basic_string_t&& other) noexcept;
  ~basic_string_t();

  basic_string_t& operator=(const basic_string_t& other) noexcept;
  basic_string_t& operator=(basic_string_t&& other) noexcept;
  basic_string_t& operator=(const char* text);
  basic_string_t& operator+=(const basic_string_t& other);
  friend basic_string_t operator+(const basic_string_t& left, const char* right);

  // Replaces the string by a fresh block of `length` bytes (count 1, hash 0, zero-filled,
  // terminated) and returns its text for the caller to fill before the string is shared.
  // 0 gives the empty string and nullptr. Throws std::bad_alloc when memory runs out.
  char* allocate(std::ptrdiff_t length);

  // printf-style formatting (glibc rules: "%ls" for wide arguments).
  basic_string_t& format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  basic_string_t& append_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  basic_string_t& vformat(const char* format, va_list args);
  basic_string_t& append_vformat(const char* format, va_list args);

  // Upper-cases the single-byte letters a..z; double-byte characters of code page 932 stay intact.
  basic_string_t& make_upper();

  // The cached FNV-style hash of at most ten sampled bytes (0x811C9DC5 for the empty string).
  std::uint32_t hash() const noexcept;

  bool empty() const noexcept { return block_ == nullptr; }
  int length() const noexcept;
  int size() const noexcept { return length(); }
  const char* c_str() const noexcept;  // "" for the empty string
  const char* data() const noexcept { return c_str(); }
  std::string_view view() const noexcept { return {c_str(), static_cast<std::size_t>(length())}; }
  std::string to_std_string() const { return std::string(view()); }

  // How many strings share this block (0 for the empty string).
  int use_count() const noexcept;

  // Comparison of the texts as code page 932 C strings (the empty string is the empty text).
  friend bool operator==(const basic_string_t& left, const basic_string_t& right) noexcept;
  friend bool operator==(const basic_string_t& left, const char* right) noexcept;

 private:
  friend class uncounted_string_alias;
  struct block_t;

  static block_t* new_block(std::ptrdiff_t length);
  static void retain(block_t* block) noexcept;
  static void release(block_t* block) noexcept;
  void reset(block_t* block) noexcept;  // takes ownership, releases the old block

  block_t* block_ = nullptr;
};

using string_t = basic_string_t<char>;

std::ostream& operator<<(std::ostream& stream, const basic_string_t<char>& text);

// Conversions in the thread's ANSI code page (932). A length above
// std::numeric_limits<int>::max() throws std::length_error.
template <typename To, typename From>
struct string_cast_t;

template <>
struct string_cast_t<char, wchar_t> {
  static basic_string_t<char> convert(const wchar_t* text, std::size_t length);
  static basic_string_t<char> convert(std::wstring_view text) { return convert(text.data(), text.size()); }
};

template <>
struct string_cast_t<wchar_t, char> {
  static std::wstring convert(const char* text, std::size_t length);
  static std::wstring convert(std::string_view text) { return convert(text.data(), text.size()); }
};

std::wstring to_wstring(const basic_string_t<char>& text);

}  // namespace velkor

template <>
struct std::hash<velkor::basic_string_t<char>> {
  std::size_t operator()(const velkor::basic_string_t<char>& text) const noexcept { return text.hash(); }
};

// Conversions with an explicit code page; length -1 means up to the terminator. Code pages
// 0 (ANSI), 1 (OEM), 2 (Macintosh), 3 (thread ANSI) and 42 (symbol) are resolved first.
// Any failure gives the empty result.
std::wstring MultiByteToWideString(const char* text, std::ptrdiff_t length, unsigned code_page);
std::string WideToMultiByteString(const wchar_t* text, std::ptrdiff_t length, unsigned code_page);

// The real code page number behind the pseudo code pages 0, 1, 2, 3 and 42.
unsigned ResolveCodePage(unsigned code_page);
