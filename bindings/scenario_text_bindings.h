#pragma once
// The scenario's voice bindings (_playvoice, _stopvoice, _getvoicetime, _getvoicevolume,
// _is_onceplayvoice, _fadevoice), the message recorder's _RecordLog and the variable reset's
// _InitVar.
struct lua_State;

int tolua__playvoice(lua_State* L);
int tolua__stopvoice(lua_State* L);
int tolua__getvoicetime(lua_State* L);
int tolua__getvoicevolume(lua_State* L);
int tolua__is_onceplayvoice(lua_State* L);
int tolua__fadevoice(lua_State* L);
int tolua__RecordLog(lua_State* L);
int tolua__InitVar(lua_State* L);
