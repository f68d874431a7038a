#include "vlib/text/cp932_case.h"

namespace {

template <class ChangeLetter>
std::string ChangeCase(std::string_view text, ChangeLetter change) {
  std::string result(text);
  for (size_t i = 0; i < result.size(); ++i) {
    const auto byte = static_cast<unsigned char>(result[i]);
    if (IsCp932LeadByte(byte)) {
      ++i;  // a lone lead byte at the end just stays
      continue;
    }
    result[i] = static_cast<char>(change(byte));
  }
  return result;
}

}  // namespace

std::string UpperCaseCp932(std::string_view text) {
  return ChangeCase(text, [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; });
}

std::string LowerCaseCp932(std::string_view text) {
  return ChangeCase(text, [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; });
}
