#pragma once
// The bindings that ask about floors and the running battle: a floor's stage id, number, level
// and boss floor, the weather, the grid's size, the enemies left and whether time stands still.
struct lua_State;

int tolua__BTL_GetStageID(lua_State* L);
int tolua_BTL_FindBossFloorSerial(lua_State* L);
int tolua__BTL_GetFloorNo(lua_State* L);
int tolua__BTL_GetFloorLevel(lua_State* L);
int tolua_BTL_IsAccelHungry(lua_State* L);
int tolua_BTL_IsSnowFloor(lua_State* L);
int tolua_BTL_IsRainFloor(lua_State* L);
int tolua_BTL_GetDeadTime(lua_State* L);
int tolua_BTL_GetRoomSizeX(lua_State* L);
int tolua_BTL_GetRoomSizeZ(lua_State* L);
int tolua_BTL_IsStayEnemy(lua_State* L);
int tolua_BTL_GetEnemyCount(lua_State* L);
int tolua_BTL_IsStopTheWorld(lua_State* L);
