/*
 * Binds youkon and youriki script functions to the data layer, one macro line each, with the
 * script's arguments passed on in order as a1, a2 and a3.
 */
#include "bindings/youkon_youriki_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"
#include "data/party/youkon.h"
#include "data/script_bodies/companion_query_bodies.h"
#include "data/sections/game_variables.h"

namespace data = velkor::data;

namespace {

// Index of a game variable; distribute_callbacks.cpp uses the same number for the pool it lowers,
// so the two must stay equal.
constexpr int32_t kPlayerYoukon = 4;

}  // namespace

INT_BINDING_0(BTL_GetYoukon, data::get_signed(kPlayerYoukon))
INT_BINDING_0(BTL_GetYoukonLimit, data::get_player_youkon_limit())
INT_BINDING_3(BTL_SetValetYoukon, data::set_valet_youkon(a1, a2, a3))
INT_BINDING_3(BTL_ComputeSetYoukonCost, data::compute_youkon_cost(a1, a2, a3))
INT_BINDING_2(BTL_GetValetYourikiRankSkill, data::get_youriki_rank_skill(a1, a2))
BOOL_BINDING_1(_BTL_IsActiveYouriki, data::is_active_youriki(a1))
BOOL_BINDING_0(BTL_CheckYouriki, data::any_valet_at_level_limit())
VOID_BINDING_0(BTL_ActivateYouriki, (void)0)
VOID_BINDING_0(BTL_InactivateYouriki, (void)0)
