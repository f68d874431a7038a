#pragma once
// The bindings of the floors: the starting floor, the next floor and the floor load, the entry
// floor of a stage, terrain, floor and drop-table names and the direction toward the player.
struct lua_State;

int tolua__BTL_InitFloor(lua_State* L);
int tolua_BTL_FindEntryFloorSerial(lua_State* L);
int tolua__BTL_GetTerrain(lua_State* L);
int tolua__BTL_GetFloorName(lua_State* L);
int tolua__BTL_GetFloorNameEx(lua_State* L);
int tolua_BTL_GetDropInfName(lua_State* L);
int tolua__Btl_GetOppositeDir(lua_State* L);
int tolua__BTL_NextFloor(lua_State* L);
int tolua__BTL_LoadStratum(lua_State* L);
int tolua__BTL_LoadRawStratum(lua_State* L);
