#pragma once
// `_DAT_Camp` (kind, facility argument): opens a camp facility for the script.
struct lua_State;

int DAT_Camp(lua_State* L);
