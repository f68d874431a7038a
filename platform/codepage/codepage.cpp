/*
 * Converts between narrow text in a numbered code page and wide text through iconv, and between
 * wide text and UTF-16 by hand. Both iconv directions turn the number into an iconv name, open a
 * Converter for a single call and let it pump the bytes through a fixed buffer. The UTF-8 helpers
 * sit on top of these and turn a failure into an empty string. No state outlives a call.
 */
#include "platform/codepage/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace platform::codepage {
namespace {

// iconv's name for a Windows code page number; nullptr when we do not know it.
const char* iconv_name(unsigned code_page) {
  switch (code_page) {
    case kShiftJis: return "CP932";
    case kUtf8: return "UTF-8";
    case kUtf16Le: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 12000: return "UTF-32LE";
    case 1252: return "CP1252";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 437: return "CP437";
    case 51932: return "EUC-JP";
    case 50220: return "ISO-2022-JP";
    default: return nullptr;
  }
}

// wchar_t is UTF-32 in this machine's byte order.
const char* wide_name() { return "WCHAR_T"; }

// Owns one iconv descriptor for its lifetime. Check ok() before run(), because the constructor can
// fail without throwing.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would hold the same descriptor and close it a second time.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in` into `out`; false on an invalid or unconvertible sequence.
  bool run(const char* in, size_t in_size, std::string& out) {
    out.clear();
    char buffer[4096];
    char* src = const_cast<char*>(in);
    size_t left = in_size;
    while (left > 0) {
      char* dst = buffer;
      size_t room = sizeof buffer;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, dst - buffer);
      // E2BIG only means that the buffer is full: iconv has already moved src and left forward, so
      // the next round goes on from there. Other errors, including a sequence cut off at the end
      // of the input, stop the conversion with the earlier output still in `out`.
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    char* dst = buffer;
    size_t room = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &room);  // closing shift sequence, if the code page has one
    out.append(buffer, dst - buffer);
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool is_supported(unsigned code_page) {
  const char* name = iconv_name(code_page);
  if (!name) return false;
  // A name in the table is not enough: the installed iconv must also be able to open the pair.
  Converter c(wide_name(), name);
  return c.ok();
}

bool to_wide(std::string_view text, unsigned code_page, std::wstring& out) {
  out.clear();
  const char* name = iconv_name(code_page);
  if (!name) return false;
  // Tested after the code page, so an unknown page fails even for empty text.
  if (text.empty()) return true;
  Converter c(wide_name(), name);
  std::string bytes;
  if (!c.ok() || !c.run(text.data(), text.size(), bytes)) return false;
  // iconv wrote whole wchar_t values as bytes, so 8 bytes become 2 characters where wchar_t has 4.
  out.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  return true;
}

bool from_wide(std::wstring_view text, unsigned code_page, std::string& out) {
  out.clear();
  const char* name = iconv_name(code_page);
  if (!name) return false;
  if (text.empty()) return true;
  Converter c(name, wide_name());
  if (!c.ok()) return false;
  return c.run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), out);
}

std::string wide_to_utf8(std::wstring_view text) {
  std::string out;
  // A failed conversion may have left a converted prefix in `out`.
  if (!from_wide(text, kUtf8, out)) out.clear();
  return out;
}

std::wstring utf8_to_wide(std::string_view text) {
  std::wstring out;
  if (!to_wide(text, kUtf8, out)) out.clear();
  return out;
}

std::u16string wide_to_utf16(std::wstring_view text) {
  std::u16string out;
  wide_to_utf16(text, out);
  return out;
}

void wide_to_utf16(std::wstring_view text, std::u16string& out) {
  out.clear();
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<char32_t>(wc);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // U+1F600 leaves 0xF600 here; its upper bits 0x3D give 0xD83D and its low ten bits 0x200
      // give 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
}

std::wstring utf16_to_wide(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Only a high surrogate directly followed by a low one is joined; a lone surrogate is kept as
    // a character of its own.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

}  // namespace platform::codepage
