#pragma once
// The title family: the title's data files, the title screen and its pages, the gallery and its
// seen-flags, the staff roll, and the user icon sheet of the text renderer.
struct lua_State;

int tolua__LoadUserIcon(lua_State* L);
int tolua__ReleaseUserIcon(lua_State* L);
int tolua__GetUserIconPath(lua_State* L);
int tolua__GetUserIconInfo(lua_State* L);
int tolua_LoadTitleScranbleData(lua_State* L);
int tolua_LoadTitleNameData(lua_State* L);
int tolua_LoadTitleBalloonData(lua_State* L);
int tolua_LoadTitlePageData(lua_State* L);
int tolua_LoadTitleFlagData(lua_State* L);
int tolua_ExitTitle(lua_State* L);
int tolua_InitTitle(lua_State* L);
int tolua__ExecTitle(lua_State* L);
int tolua_CaptureTitle(lua_State* L);
int tolua_InitMouse(lua_State* L);
int tolua_ActiveMouse(lua_State* L);
int tolua_BeginAddTitleItem(lua_State* L);
int tolua_EndAddTitleItem(lua_State* L);
int tolua__AddTitleItem(lua_State* L);
int tolua_CaptureVisual(lua_State* L);
int tolua__CallVisual(lua_State* L);
int tolua__MeMenu(lua_State* L);
int tolua__MeCall(lua_State* L);
int tolua_GetSave99Flag(lua_State* L);
int tolua_SetSave99Flag(lua_State* L);
int tolua_CheckFlag(lua_State* L);
int tolua_SetFullCompFlag(lua_State* L);
int tolua_CheckFullCompFlag(lua_State* L);
int tolua_SetTitleMode(lua_State* L);
int tolua_SetTitlePageMax(lua_State* L);
int tolua_SetTitlePage(lua_State* L);
int tolua_BackTitlePage(lua_State* L);
int tolua_NextTitlePage(lua_State* L);
int tolua_GetTitleMode(lua_State* L);
int tolua_GetTitlePage(lua_State* L);
int tolua__BeginStaffroll(lua_State* L);
int tolua__SetMemory(lua_State* L);
