#pragma once
// What the description sheets share: the battle texts of group 0 and the item category that
// has texts of its own.
#include <cstdint>

#include "battle_records/bt_text.h"

namespace velkor::camp {

inline constexpr int32_t kCategoryWithOwnTexts = 0x21000062;

inline const string_t& text0(int32_t id) { return get_bt_text(0, id); }

}  // namespace velkor::camp
