/*
 * Defines script functions that check their argument types and then give a fixed false or 0, or no
 * value in the case of the setters. The binding macros take the function's name and the expression
 * of its answer; functions with other argument shapes are written out. BTL_CollectRescue alone
 * changes anything: it clears and logs the delivery box that the item list bindings also use.
 */
#include "bindings/inert_battle_bindings.h"

#include <tolua++.h>

#include <cstddef>

#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"
#include "data/items/item_list.h"
#include "vlib/log.h"

// L and tolua_err are used without being passed in, so the macro works only where both are in
// scope, as inside CHECK_ARGS.
#define BOOLEAN_ARG(i) tolua_isboolean(L, i, 0, &tolua_err)

// A number and a boolean read, false answered.
#define NUMBER_FLAG_TO_FALSE(name)                                         \
  int tolua_##name(lua_State* L) {                                         \
    CHECK_ARGS(#name, NUMBER_ARG(1) && BOOLEAN_ARG(2) && NO_MORE_ARGS(3)); \
    return PushBoolean(L, false);                                          \
  }

// The comma expression discards a1 and yields false; its outer parentheses keep the comma from
// splitting the macro's arguments.
BOOL_BINDING_1(BTL_GetReminiscence, ((void)a1, false))

NUMBER_FLAG_TO_FALSE(_BTL_CarryReminiscence)
NUMBER_FLAG_TO_FALSE(_BTL_DropReminiscence)

int tolua__BTL_ClearReminiscence(lua_State* L) {
  CHECK_ARGS("_BTL_ClearReminiscence", BOOLEAN_ARG(1) && NO_MORE_ARGS(2));
  return PushBoolean(L, false);
}

int tolua__BTL_AddRescuedItem(lua_State* L) {
  CHECK_ARGS("_BTL_AddRescuedItem", NUMBER_ARG(1) && NUMBER_ARG(2) && NUMBER_ARG(3) && NO_MORE_ARGS(4));
  return PushBoolean(L, false);
}

// The setters drop their number, so BTL_GetCurseRate still answers 0 after BTL_SetCurseRate(5).
INT_BINDING_0(BTL_GetCurseRate, 0)
VOID_BINDING_1(BTL_SetCurseRate, (void)a1)
INT_BINDING_0(BTL_GetMutantRate, 0)
VOID_BINDING_1(BTL_SetMutantRate, (void)a1)
INT_BINDING_0(BTL_GetMutantLevel, 0)
VOID_BINDING_1(BTL_SetMutantLevel, (void)a1)
INT_BINDING_0(BTL_GetDebugCameraAtX, 0)
INT_BINDING_0(BTL_GetDebugCameraAtY, 0)
INT_BINDING_0(BTL_GetDebugCameraAtZ, 0)

int tolua_BTL_SetDebugCameraAt(lua_State* L) {
  CHECK_ARGS("BTL_SetDebugCameraAt", NUMBER_ARG(1) && NUMBER_ARG(2) && NUMBER_ARG(3) && NO_MORE_ARGS(4));
  return 0;
}

BOOL_BINDING_1(BTL_RequestRescue, ((void)a1, false))
INT_BINDING_0(BTL_GetRescueID, 0)
INT_BINDING_1(BTL_RescueIDtoEnemyRace, ((void)a1, 0))
INT_BINDING_0(BTL_CanRescue, 0)
BOOL_BINDING_1(BTL_SucceedRescue, ((void)a1, false))
BOOL_BINDING_0(BTL_IsSucceedRescue, false)

// The box is emptied as asked; the line tells what a player lost by it.
int tolua_BTL_CollectRescue(lua_State* L) {
  NO_ARGS("BTL_CollectRescue");
  velkor::data::item_list_t& box = velkor::data::delivery_box();
  // Counted before clear(), because the log line below needs the number the box held.
  const std::size_t dropped = box.records().size();
  box.clear();
  GetLogStream() << "BTL_CollectRescue: delivery box emptied, " << dropped << " records dropped" << velkor::LOG::log_endl;
  // Tells whether records are left after clear(), not whether there were some before: a box
  // emptied of 3 records gives false.
  return PushBoolean(L, !box.records().empty());
}
