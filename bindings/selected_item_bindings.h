#pragma once
// The bindings of the selected item: the selection, its readers and writers, the kind queries
// and the making of a new item.
struct lua_State;

int tolua_DAT_HasSelectItem(lua_State* L);
int tolua_DAT_UnselectItem(lua_State* L);
int tolua_DAT_GetSelectItemID(lua_State* L);
int tolua_DAT_GetSelectItemIndex(lua_State* L);
int tolua__DAT_GetSelectItemShortName(lua_State* L);
int tolua__DAT_GetSelectItemLongName(lua_State* L);
int tolua_DAT_GetSelectItemFlags(lua_State* L);
int tolua_DAT_GetSelectItemType(lua_State* L);
int tolua__DAT_GetSelectItemStackInit(lua_State* L);
int tolua_DAT_GetSelectItemStack(lua_State* L);
int tolua_DAT_GetSelectItemRot(lua_State* L);
int tolua_DAT_GetSelectItemLevel(lua_State* L);
int tolua_DAT_GetSelectItemOwner(lua_State* L);
int tolua__DAT_GetSelectItemAppendsLimit(lua_State* L);
int tolua_DAT_GetSelectItemAppends(lua_State* L);
int tolua_DAT_SetSelectItemStack(lua_State* L);
int tolua_DAT_SetSelectItemRot(lua_State* L);
int tolua_DAT_SetSelectItemLevel(lua_State* L);
int tolua__DAT_MakeItem(lua_State* L);
