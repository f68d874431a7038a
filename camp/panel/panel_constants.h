#pragma once
// What several camp panels share: the icon sheet of their texts, their font, and the game
// values and database texts of the money panels.
#include <cstdint>
#include <vector>

#include "data/sections/game_variables.h"

namespace velkor::camp {

inline constexpr int32_t kPanelIconImage = 1013;
inline constexpr unsigned kPanelFontSize = 20;
inline constexpr int kPanelOutline = 2;  // the outlined text effect

inline constexpr int32_t kMoneyLabelText = 105;
inline constexpr int32_t kItemMoneyLabelText = 108;
inline constexpr int32_t kYoukonLabelText = 146;
inline constexpr uint32_t kMoneyLabelWidth = 50;

// Integer variable #4, 0 while the store is shorter.
inline int32_t youkon_pool() { return data::get_signed(4); }

// Drops expired entries from the front, then from the back, of a queue of weak pointers.
template <class Queue>
void drop_dead_ends(Queue& queue) {
  while (!queue.empty() && queue.front().expired()) queue.pop_front();
  while (!queue.empty() && queue.back().expired()) queue.pop_back();
}

}  // namespace velkor::camp
