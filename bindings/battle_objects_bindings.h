#pragma once
// The bindings that put objects on the battle floor: any unit or floor object by information
// id, and a copy of the selected item, on the floor or carried by an enemy.
struct lua_State;

int tolua__BTL_AddAnyUnit(lua_State* L);
int tolua__BTL_AddSelectItem(lua_State* L);
int tolua__BTL_CarryEnemy(lua_State* L);
