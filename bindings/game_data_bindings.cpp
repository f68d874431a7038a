/*
 * Exposes the game's variables, player and companion progress, and the item containers to scripts.
 * Most bindings are one-line uses of the shared macros. Those with doubles, booleans, texts, flag
 * words or item kinds are written out, since the macros carry only 32-bit integers. In both forms
 * the arguments are checked first and the work is left to the data functions, whose result goes
 * back as a number, boolean or text.
 */
#include "bindings/game_data_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"
#include "battle_records/bt_text.h"
#include "data/items/item_text.h"
#include "data/script_bodies/variable_bodies.h"

namespace data = velkor::data;

// Written out because the index is passed on as the script's double; a macro would cut it to 32
// bits before the data function saw it.
int tolua_DAT_GetSigned(lua_State* L) {
  CHECK_ARGS("DAT_GetSigned", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, data::DAT_GetSigned(tolua_tonumber(L, 1, 0)));
  return 1;
}

int tolua_DAT_GetUnsigned(lua_State* L) {
  CHECK_ARGS("DAT_GetUnsigned", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, data::DAT_GetUnsigned(tolua_tonumber(L, 1, 0)));
  return 1;
}

// Index and value both travel as doubles, so any rounding or range rule is applied by the data
// function, not here.
int tolua_DAT_SetSigned(lua_State* L) {
  CHECK_ARGS("DAT_SetSigned", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 3, &tolua_err));
  data::DAT_SetSigned(tolua_tonumber(L, 1, 0), tolua_tonumber(L, 2, 0));
  return 0;
}

// The value is not narrowed here, so numbers above 2147483647 reach the data function whole.
int tolua_DAT_SetUnsigned(lua_State* L) {
  CHECK_ARGS("DAT_SetUnsigned", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                    tolua_isnoobj(L, 3, &tolua_err));
  data::DAT_SetUnsigned(tolua_tonumber(L, 1, 0), tolua_tonumber(L, 2, 0));
  return 0;
}

int tolua_DAT_GetReal(lua_State* L) {
  CHECK_ARGS("DAT_GetReal", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, data::DAT_GetReal(tolua_tonumber(L, 1, 0)));
  return 1;
}

// Fractions survive, since neither argument passes through an integer on the way.
int tolua_DAT_SetReal(lua_State* L) {
  CHECK_ARGS("DAT_SetReal", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                tolua_isnoobj(L, 3, &tolua_err));
  data::DAT_SetReal(tolua_tonumber(L, 1, 0), tolua_tonumber(L, 2, 0));
  return 0;
}

int tolua_DAT_GetString(lua_State* L) {
  CHECK_ARGS("DAT_GetString", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const velkor::string_t& text = data::DAT_GetString(tolua_tonumber(L, 1, 0));
  // Pushed with its length, so a zero byte inside the text does not cut it short. Lua makes its
  // own copy, so the script's string does not depend on the variable afterwards.
  lua_pushlstring(L, text.c_str(), text.length());
  return 1;
}

int tolua_DAT_SetString(lua_State* L) {
  CHECK_ARGS("DAT_SetString", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 3, &tolua_err));
  // nil reads as no text, which empties the variable as the empty text does.
  size_t length = 0;
  // For nil the length stays 0 beside the null pointer. A number is accepted and turned into its
  // text, so 12 is stored as "12". The pointer belongs to Lua and holds only while the argument is
  // on the stack, so the data function has to copy the text.
  const char* text = lua_isnil(L, 2) ? nullptr : lua_tolstring(L, 2, &length);
  data::DAT_SetString(tolua_tonumber(L, 1, 0), text, length);
  return 0;
}

int tolua_DAT_IsMazeLike(lua_State* L) {
  CHECK_ARGS("DAT_IsMazeLike", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, data::DAT_IsMazeLike());
  return 1;
}

int tolua_DAT_GetMazeRank(lua_State* L) {
  CHECK_ARGS("DAT_GetMazeRank", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushnumber(L, data::DAT_GetMazeRank());
  return 1;
}

int tolua_DAT_ToName(lua_State* L) {
  CHECK_ARGS("DAT_ToName", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The script chooses only the second number; the first is fixed at 1 for this binding.
  const velkor::string_t& text = get_bt_text(1, IntegerArgument(L, 1));
  return PushText(L, {text.c_str(), static_cast<size_t>(text.length())});
}

int tolua__DAT_GetEquipName(lua_State* L) {
  CHECK_ARGS("_DAT_GetEquipName", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                      tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isboolean(L, 4, 0, &tolua_err) &&
                                      tolua_isnoobj(L, 5, &tolua_err));
  // The script's second argument is passed first and its first second; both are integers, so a
  // mix-up would compile unnoticed. The name is kept in a local so that its characters are still
  // alive when PushText reads them.
  const velkor::string_t name = data::get_equip_name(IntegerArgument(L, 2), IntegerArgument(L, 1),
                                                     tolua_toboolean(L, 3, 0) != 0, tolua_toboolean(L, 4, 0) != 0);
  return PushText(L, {name.c_str(), static_cast<size_t>(name.length())});
}

// The companion, player, dungeon-run and selected-item bindings.
#include <cfloat>
#include <cmath>

#include "data/script_bodies/battle_status_bodies.h"
#include "data/script_bodies/companion_script_bodies.h"
#include "data/sections/game_sections.h"
#include "data/items/item_list.h"
#include "data/script_bodies/selected_item_bodies.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "data/party/youriki.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"


// Player and companions.
INT_BINDING_1(BTL_GetRemainExp, data::get_valet_remain_exp(a1))
INT_BINDING_1(_BTL_GetValetMaxLevel, ((void)a1, data::get_valet_level_limit()))
INT_BINDING_2(BTL_SetValetLevel, data::BTL_SetValetLevel(a1, a2))
INT_BINDING_2(BTL_SetValetExp, data::BTL_SetValetExp(a1, a2))
INT_BINDING_2(BTL_AddValetExp, data::BTL_AddValetExp(a1, a2))
INT_BINDING_2(BTL_BuildUpValet, data::BTL_BuildUpValet(a1, a2))
INT_BINDING_1(BTL_GetValetYouriki, data::get_valet_youriki(a1))
INT_BINDING_0(BTL_GetValetYourikiLimit, data::get_valet_youriki_limit())
INT_BINDING_2(BTL_SetValetYouriki, data::BTL_SetValetYouriki(a1, a2))
INT_BINDING_2(BTL_AddValetYouriki, data::BTL_AddValetYouriki(a1, a2))
INT_BINDING_1(BTL_GetValetYourikiRank, data::get_valet_youriki_rank(a1))
INT_BINDING_1(BTL_GetValetYourikiRankLimit, data::get_valet_youriki_rank_limit(a1))
INT_BINDING_2(BTL_SetValetYourikiRank, data::set_valet_youriki_rank(a1, a2))
INT_BINDING_2(BTL_AddValetYourikiRank, data::BTL_AddValetYourikiRank(a1, a2))
INT_BINDING_2(_BTL_GetValetYoukon, data::get_valet_youkon(a1, a2))
INT_BINDING_2(_BTL_GetValetYoukonLimit, data::get_valet_youkon_limit(a1, a2))
INT_BINDING_3(BTL_AddValetYoukon, data::add_valet_youkon(a1, a2, a3))
INT_BINDING_3(BTL_ComputeAddYoukonCost, data::compute_add_youkon_cost(a1, a2, a3))
INT_BINDING_1(BTL_SetYoukon, data::set_player_youkon(a1))
INT_BINDING_1(BTL_AddYoukon, data::BTL_AddYoukon(a1))
INT_BINDING_0(BTL_GetPlayerLevel, data::player_progress().level)
INT_BINDING_0(BTL_GetPlayerBestLevel, data::player_progress().highest)
INT_BINDING_0(BTL_GetPlayerExp, data::player_progress().experience)
INT_BINDING_1(BTL_SetPlayerLevel, data::BTL_SetPlayerLevel(a1))
INT_BINDING_1(BTL_SetPlayerExp, data::BTL_SetPlayerExp(a1))
BOOL_BINDING_1(BTL_EnterPlayer, data::BTL_EnterPlayer(a1))
BOOL_BINDING_1(BTL_LeavePlayer, data::BTL_LeavePlayer(a1))
BOOL_BINDING_1(_BTL_IsValetAlive, data::BTL_IsValetAlive(a1))
BOOL_BINDING_1(BTL_IsExistPlayer, data::BTL_IsExistPlayer(a1))
VOID_BINDING_0(BTL_ResetActiveValets, data::BTL_ResetActiveValets())

int tolua_BTL_SetValetActive(lua_State* L) {
  // Written out because the second argument is a boolean, which the integer macros would refuse.
  CHECK_ARGS("BTL_SetValetActive", NUMBER_ARG(1) && tolua_isboolean(L, 2, 0, &tolua_err) && NO_MORE_ARGS(3));
  tolua_pushboolean(L, data::BTL_SetValetActive(IntegerArgument(L, 1), tolua_toboolean(L, 2, 0) != 0) ? 1 : 0);
  return 1;
}
// The body returns nothing, or its result is ignored, so scripts cannot tell from this call
// whether anything changed.
VOID_BINDING_0(BTL_ResetCannotImportItems, data::BTL_ResetCannotImportItems())
BOOL_BINDING_0(BTL_ResetGameData, data::BTL_ResetGameData())

int tolua__BTL_ResetStatus(lua_State* L) {
  CHECK_ARGS("_BTL_ResetStatus", tolua_isboolean(L, 1, 0, &tolua_err) && NO_MORE_ARGS(2));
  // The flag is compared with 0 to make a real bool, and the answer is pushed as 1 or 0.
  tolua_pushboolean(L, data::BTL_ResetStatus(tolua_toboolean(L, 1, 0) != 0) ? 1 : 0);
  return 1;
}

int tolua__BTL_TestStatus(lua_State* L) {
  CHECK_ARGS("_BTL_TestStatus", NUMBER_ARG(1) && NUMBER_ARG(2) && NUMBER_ARG(3) && NUMBER_ARG(4) && NUMBER_ARG(5) &&
                                    NUMBER_ARG(6) && NUMBER_ARG(7) && NUMBER_ARG(8) && NUMBER_ARG(9) &&
                                    NO_MORE_ARGS(10));
  // Arguments 1, 3, 7 and 8 go on as integers, and 2, 4 and 9 as doubles that keep their
  // fractions. All nine must be numbers, so the later ones stay at their fixed positions.
  data::BTL_TestStatus(IntegerArgument(L, 1), tolua_tonumber(L, 2, 0), IntegerArgument(L, 3), tolua_tonumber(L, 4, 0),
                       IntegerArgument(L, 7), IntegerArgument(L, 8), tolua_tonumber(L, 9, 0));
  return 0;
}

// Selected items.
INT_BINDING_0(DAT_GetSelectItemGroup, data::DAT_GetSelectItemGroup())

int tolua__DAT_GetSelectItemStaticFlags(lua_State* L) {
  // The argument may name a kind or, as -2147483648, ask for the selected item's kind. With
  // nothing selected the data function receives null.
  CHECK_ARGS("_DAT_GetSelectItemStaticFlags", NUMBER_ARG(1) && NO_MORE_ARGS(2));
  tolua_pushnumber(L, data::DAT_GetSelectItemStaticFlags(KindArgument(L, 1)));
  return 1;
}

int tolua__DAT_GetSelectItemStackLimit(lua_State* L) {
  CHECK_ARGS("_DAT_GetSelectItemStackLimit", NUMBER_ARG(1) && NO_MORE_ARGS(2));
  // Resolves the kind just as the static-flags query does, so one argument means the same item in
  // both.
  tolua_pushnumber(L, data::DAT_GetSelectItemStackLimit(KindArgument(L, 1)));
  return 1;
}

int tolua_DAT_SetSelectItemFlags(lua_State* L) {
  CHECK_ARGS("DAT_SetSelectItemFlags", NUMBER_ARG(1) && NO_MORE_ARGS(2));
  // Read as a flag word, not as a signed integer, so a script can set the top bit by passing
  // 2147483648.
  tolua_pushboolean(L, data::DAT_SetSelectItemFlags(FlagWordArgument(L, 1)) ? 1 : 0);
  return 1;
}
// The select, find, can-add and add bindings come in threes that differ only in the container:
// bag, storage or delivery box. Selecting takes a number from the script, while the others receive
// just the container, so the item they work on is not one of their arguments. The can-add queries
// answer with a number, the add calls with a boolean.
BOOL_BINDING_1(DAT_SelectItem, data::select_item(data::bag(), a1))
BOOL_BINDING_1(DAT_SelectStorage, data::select_item(data::storage(), a1))
BOOL_BINDING_1(DAT_SelectDelivery, data::select_item(data::delivery_box(), a1))
BOOL_BINDING_0(DAT_FindItem, data::find_item(data::bag()))
BOOL_BINDING_0(DAT_FindStorage, data::find_item(data::storage()))
BOOL_BINDING_0(DAT_FindDelivery, data::find_item(data::delivery_box()))
INT_BINDING_0(DAT_CanAddItem, data::can_add_item(data::bag()))
INT_BINDING_0(DAT_CanAddStorage, data::can_add_item(data::storage()))
INT_BINDING_0(DAT_CanAddDelivery, data::can_add_item(data::delivery_box()))
BOOL_BINDING_0(DAT_AddItem, data::add_item(data::bag()))
BOOL_BINDING_0(DAT_AddStorage, data::add_item(data::storage()))
BOOL_BINDING_0(DAT_AddDelivery, data::add_item(data::delivery_box()))
BOOL_BINDING_2(DAT_EraseItem2, data::erase_items(a1, a2))
INT_BINDING_1(DAT_CanAllStorage, data::DAT_CanAllStorage(a1))
BOOL_BINDING_1(DAT_AllStorage, data::DAT_AllStorage(a1))

int tolua_DAT_EraseItemDungeon(lua_State* L) {
  CHECK_ARGS("DAT_EraseItemDungeon", NO_MORE_ARGS(1));
  // Takes no arguments and reports nothing back, so a script cannot learn from it how many items
  // went.
  data::erase_dungeon_items();
  return 0;
}

// The spelling is pasted into the C++ function name and the text used by the argument check, so
// changing it here renames the binding and breaks whatever refers to it. The script passes an
// integer, not a boolean, which the check would refuse.
BOOL_BINDING_1(DAT_SetSelectEquopmentAutoLF, data::DAT_SetSelectEquopmentAutoLF(a1))
