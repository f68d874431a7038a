#pragma once
// What the scripts' player bindings do once their arguments are fetched: the item reset between
// expeditions, the player's HP test, the shortcut bar and the second test set-up.
#include <cstdint>
#include <functional>

namespace velkor::data {

// Every bag record identified, equipment uncursed and taken off characters not entered; the
// run's known kinds emptied. True.
bool BTL_ResetItem();
// The status record exists and its HP is at least 1.
bool is_player_alive();
// Owner 0 or 10 and slot 0 to 9; the id's top byte decides the entry. False when refused.
bool set_shortcut(int32_t owner, int32_t slot, int32_t id, int32_t extra);
// The player's level (cap configuration 6, mode 1), then HP from the rate of max_hp (read at the
// new level; full for a rate of 1 or more), MP, status word and status value.
void BTL_TestStatus2(int32_t level, double hp_rate, int32_t mp, int32_t value, int32_t word,
                     const std::function<double()>& max_hp);

}  // namespace velkor::data
