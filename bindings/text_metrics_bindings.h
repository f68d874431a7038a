#pragma once
// The scenario text's metrics for scripts that lay text out themselves, and the old-style
// menus' frame picture.
struct lua_State;

int tolua__GetTextFontSizeBase(lua_State* L);
int tolua__GetTextHeightBase(lua_State* L);
int tolua__GetTextFontSize(lua_State* L);
int tolua__GetTextHeight(lua_State* L);
int tolua__SetMenuDefaultFrame(lua_State* L);
