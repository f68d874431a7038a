#pragma once
// The save-point bindings (_save and the snapshot requests), the direct load and the memory
// variables written into the shared save.
struct lua_State;

int tolua__save(lua_State* L);
int tolua__saved_label(lua_State* L);
int tolua__abort_save_point(lua_State* L);
int tolua__request_snapshot_for_save(lua_State* L);
int tolua__snapshot_for_save(lua_State* L);
int tolua__LoadGameData(lua_State* L);
// The window menu's save and load commands for a slot, posted to the main window.
int tolua__SaveGameFile(lua_State* L);
int tolua__LoadGameFile(lua_State* L);
int tolua__RedefinitionMemoryVar(lua_State* L);
// The save and load menus opened by a script, apart from the system menu.
int tolua__SaveMenu(lua_State* L);
int tolua__LoadMenu(lua_State* L);
