#pragma once
// The script variables a battle script event reads about the unit that ended the battle.
#include <cstdint>

namespace velkor::battle::act {

// "BtlParam" = param, "BtlResult" = 1 or 0.
void set_battle_result(std::int32_t param, bool result);

}  // namespace velkor::battle::act
