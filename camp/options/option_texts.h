#pragma once
// What the options and key-configuration lists share: their caption and row
// colours and the battle text group that names the commands.
#include <cstdint>

namespace velkor::camp {

inline constexpr uint32_t kOptionCaptionColour = 0xff00ffffu;
inline constexpr uint32_t kOptionRowColour = 0xffffffffu;
inline constexpr uint32_t kOptionGreyColour = 0xff808080u;
inline constexpr int32_t kCommandNameGroup = 4;

}  // namespace velkor::camp
