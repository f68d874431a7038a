#include "widget/image_source.h"

#include <array>
#include <cstring>
#include <string_view>

#include "vlib/text/cp932_case.h"
#include "vlib/files/resource_names.h"

namespace velkor::widget {

namespace {

constexpr int kSpriteKind = 5;
constexpr int kInterfaceImageKind = 17;
constexpr std::string_view kSpritePrefix = "..\\sprite\\";

}  // namespace

std::string image_path(const imageinf_t& record) { return image_resource_path(record); }

const char* image_resource_path(const imageinf_t& record) {
  std::array<char, sizeof record.name + 1> text{};
  const size_t length = strnlen(record.name, sizeof record.name);
  std::memcpy(text.data(), record.name, length);
  const std::string_view name(text.data(), length);
  // Lower-casing skips the trail bytes of double-byte characters, so a trail byte 0x5C is
  // never taken for the prefix's backslash.
  if (!name.empty() && name[0] == '.' && name.size() >= kSpritePrefix.size() &&
      LowerCaseCp932(name.substr(0, kSpritePrefix.size())) == kSpritePrefix) {
    return GetResourcePathA(kSpriteKind, text.data() + kSpritePrefix.size());
  }
  return GetResourcePathA(kInterfaceImageKind, text.data());
}

}  // namespace velkor::widget
