#pragma once
// The two questions the battle asks the scenario scripts.
#include <cstdint>

#include "lua/lua_call.h"

namespace velkor::battle {

// Each calls its global ("BTL_GetStageRank", "BTL_GetOpenedKotodama") with n; the caller reads
// the results, and the record puts the stack back. Without a state the record is unsuccessful.
lua::call_result_t call_stage_rank(lua_State* state, std::int32_t n);
lua::call_result_t call_opened_kotodama(lua_State* state, std::int32_t n);

}  // namespace velkor::battle
