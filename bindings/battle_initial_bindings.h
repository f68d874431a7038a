#pragma once
// The bindings that populate a floor at its set-up: initial enemies, stops and traps, and the
// switches scripts set on a battle before or while it runs.
struct lua_State;

int tolua__BTL_AddInitialEnemy(lua_State* L);
int tolua__BTL_AddInitialRescueEnemy(lua_State* L);
int tolua_BTL_AddInitialStop(lua_State* L);
int tolua__BTL_AddInitialTrap(lua_State* L);

int tolua__BTL_ZakoKotodamaCanceller(lua_State* L);
int tolua__BTL_ZakoYoukonCanceller(lua_State* L);
int tolua__BTL_ZakoYourikiCanceller(lua_State* L);
int tolua__BTL_BossGrabCanceller(lua_State* L);
int tolua_BTL_ReserveZako(lua_State* L);
int tolua_BTL_ReserveMutant(lua_State* L);
int tolua_BTL_FinishAsSoonAsPossible(lua_State* L);
int tolua_BTL_IsFinishAsSoonAsPossible(lua_State* L);
int tolua__BTL_ReserveWinEvent(lua_State* L);
