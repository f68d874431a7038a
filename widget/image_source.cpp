#include "widget/image_source.h"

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

std::string image_path(const imageinf_t& record) {
  const std::string name(record.name, strnlen(record.name, sizeof record.name));
  // Lower-casing skips the trail bytes of double-byte characters, so a trail byte 0x5C is
  // never taken for the prefix's backslash.
  if (!name.empty() && name[0] == '.' && name.size() >= kSpritePrefix.size() &&
      LowerCaseCp932(std::string_view(name).substr(0, kSpritePrefix.size())) == kSpritePrefix) {
    return GetResourcePathA(kSpriteKind, name.c_str() + kSpritePrefix.size());
  }
  return GetResourcePathA(kInterfaceImageKind, name.c_str());
}

}  // namespace velkor::widget
