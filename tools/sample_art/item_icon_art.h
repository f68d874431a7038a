#pragma once
// The inline icons of item texts, "bmp\battle\bt_icons16.png": 20-pixel cells, 16 a row. Cell 0
// is empty (the blank cell before unworn items and command lines); cells 1 to 5 hold a flask, a
// blade, a shield, a ring and a scroll, cell 16 the player's mark for worn items, cell 32 the
// options lists' check mark.
#include "tools/sample_art/canvas.h"

namespace sample_art {

inline constexpr int kItemIconCell = 20;
inline constexpr int kItemIconColumns = 16;

Canvas ItemIconSheet();

}  // namespace sample_art
