#pragma once
// The bindings of the battle's table of controls: the operation guide shown over the game and the
// names of the keys and pad buttons bound to an input. None needs a battle.
struct lua_State;

int tolua_BTL_IsOperationGuide(lua_State* L);
int tolua__BTL_SetOperationGuide(lua_State* L);
int tolua__BTL_GetInputKeyText(lua_State* L);
