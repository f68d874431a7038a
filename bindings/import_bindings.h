#pragma once
// The bindings of the import of earlier titles' saves; the export side always answers no.
struct lua_State;

int tolua__ImportMenu(lua_State* L);
int tolua__ExportMenu(lua_State* L);
int tolua__IsAvailableExport(lua_State* L);
int tolua__SetImportSource(lua_State* L);
int tolua__IsAvailableImport(lua_State* L);
int tolua__ApplyImportData(lua_State* L);
int tolua__ResetImportData(lua_State* L);
int tolua_BTL_SalvageImported(lua_State* L);
int tolua_BTL_ApplyImported(lua_State* L);
