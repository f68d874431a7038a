#pragma once
// The standing pictures' bindings: _stand, _stand_touch and _stand_free.
struct lua_State;

int tolua__stand(lua_State* L);
int tolua__stand_touch(lua_State* L);
int tolua__stand_free(lua_State* L);
