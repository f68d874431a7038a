#pragma once
// The bindings of the three item lists that work on presence, limits, counts, erasing and
// equipping.
struct lua_State;

int tolua_DAT_HasItem(lua_State* L);
int tolua_DAT_HasStorage(lua_State* L);
int tolua_DAT_HasDelivery(lua_State* L);
int tolua_DAT_GetItemLimit(lua_State* L);
int tolua_DAT_GetStorageLimit(lua_State* L);
int tolua_DAT_SetItemLimit(lua_State* L);
int tolua_DAT_SetStorageLimit(lua_State* L);
int tolua__DAT_GetItemCount(lua_State* L);
int tolua_DAT_GetStorageCount(lua_State* L);
int tolua_DAT_GetDeliveryCount(lua_State* L);
int tolua_DAT_CanEraseItem(lua_State* L);
int tolua_DAT_EraseItem(lua_State* L);
int tolua_DAT_LostItem(lua_State* L);
int tolua_DAT_CanEquip(lua_State* L);
int tolua_DAT_Equip(lua_State* L);
int tolua_DAT_CanUnequip(lua_State* L);
int tolua_DAT_Unequip(lua_State* L);
