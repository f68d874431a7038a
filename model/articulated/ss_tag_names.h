#pragma once
// The attribute kinds by their "tag" names in the animation-pack files.
#include <optional>
#include <string_view>

#include "model/articulated/ss_project.h"

namespace articulated {

std::optional<SsTag> TagFromName(std::string_view name);
const char* TagName(SsTag tag);

}  // namespace articulated
