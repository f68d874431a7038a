#pragma once
// The built-in effects by name.
#include <string_view>

#include "platform/gfx/effect/d3dx_effect_definition.h"

namespace platform::gfx {

// The name an effect file goes by: the file part of `path` (after the last '\' or '/') without
// its extension.
std::string_view EffectNameOf(std::string_view path);

// The built-in effect whose name equals `name` without regard to ASCII case; null when none.
const EffectDefinition* FindBuiltInEffect(std::string_view name);

}  // namespace platform::gfx
