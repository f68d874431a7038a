/*
 * Hands a battle's outcome to scripts by writing it into two script variables.
 */
#include "battle/act/battle_result.h"

#include "lua/script_variables.h"

namespace velkor::battle::act {

void set_battle_result(std::int32_t param, bool result) {
  SetScriptVar("BtlParam", param);
  SetScriptVar("BtlResult", result ? 1 : 0);
}

}  // namespace velkor::battle::act
