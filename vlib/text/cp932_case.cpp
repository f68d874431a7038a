/*
 * Changes letter case on a copy of the text, or compares two texts, in one forward walk that steps
 * over double-byte characters whole. The byte count never changes, so the converters can work in
 * place.
 */
#include "vlib/text/cp932_case.h"

namespace {

template <class ChangeLetter>
void ChangeCaseInPlace(std::string& result, ChangeLetter change) {
  for (size_t i = 0; i < result.size(); ++i) {
    const auto byte = static_cast<unsigned char>(result[i]);
    if (IsCp932LeadByte(byte)) {
      ++i;  // a lone lead byte at the end just stays
      continue;
    }
    result[i] = static_cast<char>(change(byte));
  }
}

unsigned char UpperAsciiLetter(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }
unsigned char LowerAsciiLetter(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

}  // namespace

std::string UpperCaseCp932(std::string_view text) {
  std::string result(text);
  ChangeCaseInPlace(result, UpperAsciiLetter);
  return result;
}

void UpperCaseCp932Into(std::string_view text, std::string& out) {
  out.assign(text);
  ChangeCaseInPlace(out, UpperAsciiLetter);
}

std::string LowerCaseCp932(std::string_view text) {
  std::string result(text);
  ChangeCaseInPlace(result, LowerAsciiLetter);
  return result;
}

bool SameIgnoringCaseCp932(std::string_view a, std::string_view b) {
  // Equal sizes let one index serve both texts.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto byte = static_cast<unsigned char>(a[i]);
    if (IsCp932LeadByte(byte)) {
      // A lead byte is no letter, so both have a character starting here, compared as it is.
      if (a[i] != b[i]) return false;
      // Trail bytes must match exactly: 0x83 0x41 and 0x83 0x61 are different characters, though
      // their second bytes are 'A' and 'a'. A lead byte at the very end has no partner to compare.
      if (++i < a.size() && a[i] != b[i]) return false;
      continue;
    }
    if (LowerAsciiLetter(byte) != LowerAsciiLetter(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
