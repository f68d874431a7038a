#pragma once
// Short texts the battle debug console prints: game-mode names, typed ids and the seal kinds of
// the drop tables. Each returns its own text.
#include <cstdint>

#include "vlib/text/basic_string.h"

namespace velkor::battle {

// "Normal", "Kaerazu", "_rouge", "Kodoku" for 0 to 3; any other number in decimal.
string_t game_mode_name(std::int32_t mode);
// "0x%08x".
string_t hex_id_text(std::uint32_t id);
// The btText group 1 name of the id (keyed by the low 24 bits for the stop kinds 0x26, 0x29 and
// 0x2a), else the hex text.
string_t id_text(std::uint32_t id);
// The console's floor style: the game mode's name, " maze_like:" and the maze rank when above
// 0 (with ":" and the maze value when that is not 0), then " difficulty:" and the btText group 10
// name of the difficulty key.
string_t floor_style_text(std::int32_t difficulty_key);
// The name of a seal kind: a fixed word or a btText group 0 entry; else the hex text.
string_t seal_kind_text(std::int32_t kind);

}  // namespace velkor::battle
