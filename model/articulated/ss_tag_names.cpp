/*
 * Converts between attribute tags and their names through one table.
 */
#include "model/articulated/ss_tag_names.h"

#include <array>

namespace articulated {

namespace {

// The order must be that of SsTag, since a position is cast to the tag: "POSX" is at 1, the value
// of SsTag::POSX.
constexpr std::array<const char*, kSsTagCount> kTagNames = {
    "CELL", "POSX", "POSY", "POSZ", "ROTX", "ROTY", "ROTZ", "SCLX", "SCLY", "ALPH", "PRIO",
    "FLPH", "FLPV", "HIDE", "VCOL", "VERT", "PVTX", "PVTY", "ANCX", "ANCY", "SIZX", "SIZY",
    "IFLH", "IFLV", "UVTX", "UVTY", "UVRZ", "UVSX", "UVSY", "BNDR", "USER",
};

}  // namespace

std::optional<SsTag> TagFromName(std::string_view name) {
  for (size_t i = 0; i < kTagNames.size(); ++i) {
    if (name == kTagNames[i]) return static_cast<SsTag>(i);
  }
  return std::nullopt;
}

// The tag must be an enumerator, as it indexes the table directly.
const char* TagName(SsTag tag) { return kTagNames[static_cast<size_t>(tag)]; }

}  // namespace articulated
