/*
 * Text is turned into a wide string in two steps: the file is loaded whole, then its first bytes
 * choose a decoder, which gets the bytes after the mark. The marks are tested longest first,
 * because the little-endian UTF-32 mark begins with the UTF-16 one. Bytes without a mark go to the
 * ANSI code page from the first byte on.
 */
#include "vlib/files/text_file_wide.h"

#include <cstdlib>
#include <memory>

#include "platform/codepage/codepage.h"
#include "vlib/text/basic_string.h"
#include "vlib/files/file_layer.h"

namespace {

constexpr unsigned kAnsiCodePage = 0;
constexpr unsigned kUtf8CodePage = 65001;

std::wstring FromCodePage(const unsigned char* bytes, size_t size, unsigned code_page) {
  // A file that holds nothing but a UTF-8 mark ends here, so the converter is not called with a
  // length of zero.
  if (size == 0) return std::wstring();
  return MultiByteToWideString(reinterpret_cast<const char*>(bytes), static_cast<std::ptrdiff_t>(size), code_page);
}

std::wstring FromUtf16(const unsigned char* bytes, size_t size, bool big_endian) {
  std::u16string units;
  units.reserve(size / 2);
  // Stopping at the last whole pair drops an odd trailing byte. The little-endian bytes 41 30 give
  // 0x41 | 0x30 << 8 = 0x3041.
  for (size_t at = 0; at + 1 < size; at += 2) {
    const unsigned lo = big_endian ? bytes[at + 1] : bytes[at];
    const unsigned hi = big_endian ? bytes[at] : bytes[at + 1];
    units.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return platform::codepage::utf16_to_wide(units);
}

// False unless every 4 bytes are one scalar value.
bool FromUtf32(const unsigned char* bytes, size_t size, bool big_endian, std::wstring* out) {
  if (size % 4 != 0) return false;
  // Collected locally, so `out` stays untouched when a later value is rejected and the caller
  // falls back to another decoding.
  std::wstring text;
  text.reserve(size / 4);
  for (size_t at = 0; at < size; at += 4) {
    const unsigned char* b = bytes + at;
    const uint32_t c = big_endian ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                                  : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    text.push_back(static_cast<wchar_t>(c));
  }
  *out = std::move(text);
  return true;
}

}  // namespace

std::wstring DecodeTextFileBytes(const unsigned char* b, size_t size) {
  const bool utf32_le = size >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0;
  const bool utf32_be = size >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF;
  if (utf32_le || utf32_be) {
    // The mark is also UTF-16 whose first character is U+0000: what is not whole UTF-32 is read
    // as that (the big-endian mark has no such reading and stays with the ANSI code page).
    std::wstring text;
    if (FromUtf32(b + 4, size - 4, utf32_be, &text)) return text;
    // FF FE 00 00 41 00 leaves 2 bytes after the mark, not a multiple of 4, so it is read from
    // offset 2 as the units 0x0000 and 0x0041.
    if (utf32_le) return FromUtf16(b + 2, size - 2, false);
    return FromCodePage(b + 4, size - 4, kAnsiCodePage);
  }
  if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return FromCodePage(b + 3, size - 3, kUtf8CodePage);
  if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) return FromUtf16(b + 2, size - 2, false);
  if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) return FromUtf16(b + 2, size - 2, true);
  return FromCodePage(b, size, kAnsiCodePage);
}

std::wstring LoadTextFileW(const wchar_t* path) {
  uint32_t size = 0;
  std::unique_ptr<void, decltype(&std::free)> block(LoadWholeFile(path, &size, 0), &std::free);
  // An unreadable file and an empty one both yield the empty string; callers cannot tell them
  // apart by the result.
  if (!block) return std::wstring();
  return DecodeTextFileBytes(static_cast<const unsigned char*>(block.get()), size);
}
