#pragma once
// The message window's bindings: the page (_text, _name, _face, _font, _frame, _page), the system
// flags and debug message, the enter cursor and the text metrics of the layout.
struct lua_State;

int tolua__text(lua_State* L);
int tolua__name(lua_State* L);
int tolua__face(lua_State* L);
int tolua__font(lua_State* L);
int tolua__frame(lua_State* L);
int tolua__page(lua_State* L);
int tolua__SetSystemFlag(lua_State* L);
int tolua__GetSystemFlag(lua_State* L);
int tolua__DispDebugMsg(lua_State* L);
int tolua__SetEnterCursor(lua_State* L);
int tolua__SetTextDrawPoint(lua_State* L);
int tolua__SetTextColumn(lua_State* L);
int tolua__GetTextColumn(lua_State* L);
int tolua__SetTextDrawTime(lua_State* L);
int tolua__GetMsgLength(lua_State* L);
