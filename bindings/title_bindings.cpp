/*
 * Gives scripts control of the title screen: its data files, items, pages, mode and flags, the
 * popup menu, the staff roll and the icon sheet used in text. A binding checks its arguments,
 * converts them and calls the title or icon code, which holds the state. Where a result matters it
 * is pushed as a boolean, number, string or user type, and the returned count tells Lua how many
 * values to take. The helpers at the top do the work that needs more than one call.
 */
#include "bindings/title_bindings.h"

#include <tolua++.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bindings/argument_checks.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/text/d3d_font_registry.h"
#include "device/text/user_icon.h"
#include "platform/sync/recursive_lock.h"
#include "lua/script_host.h"
#include "script/title/staff_roll.h"
#include "script/title/title_flags.h"
#include "script/title/title_items.h"
#include "script/title/title_popup.h"
#include "script/title/title_process.h"
#include "vlib/files/resource_names.h"

// Each binding tests all its arguments before it acts; the work that builds objects with
// destructors runs in the helpers below, after the checks.

namespace {

// Makes the named picture the default icon sheet, divided by the given columns, rows and size. An
// empty path removes the present sheet and reports false, so false does not by itself mean that
// loading failed.
bool LoadUserIcon(const char* path, int32_t columns, int32_t rows, int32_t size) {
  if (path[0] == '\0') {
    ClearDefaultIconSheet();
    return false;
  }
  // A path counts as absolute when it starts with a slash or backslash, or has a colon as its
  // second character. "C:\a.png" is used as given, while "icons/a.png" is looked up as a resource.
  const bool relative = path[0] != '\\' && path[0] != '/' && !(path[0] != '\0' && path[1] == ':');
  std::string resolved = path;
  if (relative) {
    const char* resource = GetResourcePathA(17, path);
    // When the lookup finds nothing the text is kept as it was given, and SetDefaultIconSheet
    // decides whether it can be used.
    if (resource) resolved = resource;
  }
  return SetDefaultIconSheet(resolved.c_str(), columns, rows, size);
}

// The font lock is held while the sheet, its texture and the file name are followed, and the name
// is returned by value, so the caller needs no lock. Without a sheet, texture or name the result
// is an empty string.
std::string UserIconPath() {
  platform::sync::LockGuard guard(FontLock());
  const auto& sheet = DefaultIconSheet();
  D3DTexture* texture = sheet ? sheet->Texture() : nullptr;
  if (!texture || !texture->fileName) return std::string();
  return *texture->fileName;
}

void PushUserIconPath(lua_State* L) {
  const std::string path = UserIconPath();
  // The length is passed along, so Lua does not have to search for a terminating zero. The lock
  // taken in UserIconPath has been released by this point.
  lua_pushlstring(L, path.data(), path.size());
}

// BOOL is a user type of the binding runtime: a 32-bit integer collected with free.
void PushBool(lua_State* L, bool value) {
  // The box must come from malloc, because the collector releases it with free.
  auto* box = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
  if (!box) {
    // The binding promises one result, so something has to be pushed even when there is no memory
    // for the box.
    lua_pushnil(L);
    return;
  }
  *box = value ? 1 : 0;
  tolua_pushusertype(L, box, "BOOL");
  // Registration refers to the value at the top of the stack, so it must directly follow the push;
  // without it the box would not be collected.
  tolua_register_gc(L, lua_gettop(L));
}

void MeMenu(lua_State* L, int32_t item) {
  std::vector<std::string> captions;
  // Arguments 2 to 9 become captions 0 to 7, so captions[0] is argument 2. The eight strings are
  // copied, and the vector is destroyed when this helper returns.
  for (int i = 2; i <= 9; ++i) captions.emplace_back(TextArgument(L, i));
  OpenMeMenu(item, captions);
}

// An empty name stands for the running script's file name.
bool SetMemory(const char* name) {
  std::string file = name;
  if (file.empty()) {
    // With no script host or no script running there is no name to fall back on, and no flag is
    // set.
    if (!LuaScript || LuaScript->stack.empty()) return false;
    // The last entry of the stack is the script entered most recently, so a script called from
    // another one marks itself and not its caller.
    file = LuaScript->stack.back().file_title;
  }
  return Title::SetMeFlag(file.c_str(), true);
}

// The argument checks shared by bindings that take exactly one string; a second argument is
// refused. The macro relies on a lua_State named L in the function that uses it.
#define ONE_STRING(binding) \
  CHECK_ARGS(binding, tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err))

#define ONE_NUMBER(binding) \
  CHECK_ARGS(binding, tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err))

}  // namespace

int tolua__LoadUserIcon(lua_State* L) {
  CHECK_ARGS("_LoadUserIcon", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 5, &tolua_err));
  // The result is a boxed BOOL user type and not a Lua boolean. In Lua only nil and false count as
  // false, so a plain truth test on the box succeeds even when it holds 0.
  PushBool(L, LoadUserIcon(TextArgument(L, 1), IntegerArgument(L, 2), IntegerArgument(L, 3), IntegerArgument(L, 4)));
  return 1;
}

int tolua__ReleaseUserIcon(lua_State* L) {
  NO_ARGS("_ReleaseUserIcon");
  ClearDefaultIconSheet();
  return 0;
}

int tolua__GetUserIconPath(lua_State* L) {
  NO_ARGS("_GetUserIconPath");
  PushUserIconPath(L);
  return 1;
}

int tolua__GetUserIconInfo(lua_State* L) {
  NO_ARGS("_GetUserIconInfo");
  // The info is copied into a heap object whose ownership passes to Lua, so it is a snapshot:
  // later changes to the icon sheet do not show in it, and C++ must not delete it.
  tolua_pushusertype_and_takeownership(L, new USERICONINF(DefaultIconSheetInfo()), "USERICONINF");
  return 1;
}

int tolua_LoadTitleScranbleData(lua_State* L) {
  ONE_STRING("LoadTitleScranbleData");
  // This and the other title data loaders hand the loader's success back as a real Lua boolean,
  // which scripts can test directly.
  tolua_pushboolean(L, LoadTitleScranbleData(TextArgument(L, 1)));
  return 1;
}

int tolua_LoadTitleNameData(lua_State* L) {
  ONE_STRING("LoadTitleNameData");
  tolua_pushboolean(L, LoadTitleNameData(TextArgument(L, 1)));
  return 1;
}

int tolua_LoadTitleBalloonData(lua_State* L) {
  ONE_STRING("LoadTitleBalloonData");
  tolua_pushboolean(L, Title::LoadBalloon(TextArgument(L, 1)));
  return 1;
}

int tolua_LoadTitlePageData(lua_State* L) {
  ONE_STRING("LoadTitlePageData");
  tolua_pushboolean(L, LoadTitlePageData(TextArgument(L, 1)));
  return 1;
}

int tolua_LoadTitleFlagData(lua_State* L) {
  CHECK_ARGS("LoadTitleFlagData", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushboolean(L, LoadTitleFlagData(IntegerArgument(L, 1)));
  return 1;
}

int tolua_ExitTitle(lua_State* L) {
  NO_ARGS("ExitTitle");
  ExitTitle();
  return 0;
}

int tolua_InitTitle(lua_State* L) {
  NO_ARGS("InitTitle");
  InitTitleItems();
  return 0;
}

int tolua__ExecTitle(lua_State* L) {
  NO_ARGS("_ExecTitle");
  ExecTitle();
  return 0;
}

int tolua_CaptureTitle(lua_State* L) {
  NO_ARGS("CaptureTitle");
  CaptureTitle();
  return 0;
}

int tolua_InitMouse(lua_State* L) {
  NO_ARGS("InitMouse");
  InitMouse();
  return 0;
}

int tolua_ActiveMouse(lua_State* L) {
  NO_ARGS("ActiveMouse");
  ActiveMouse();
  return 0;
}

int tolua_BeginAddTitleItem(lua_State* L) {
  NO_ARGS("BeginAddTitleItem");
  BeginAddTitleItem();
  return 0;
}

int tolua_EndAddTitleItem(lua_State* L) {
  NO_ARGS("EndAddTitleItem");
  EndAddTitleItem();
  return 0;
}

int tolua__AddTitleItem(lua_State* L) {
  CHECK_ARGS("_AddTitleItem", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isstring(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // Argument 2, the number, sits between the two strings, and the call keeps that order.
  tolua_pushboolean(L, AddTitleItemFiles(TextArgument(L, 1), IntegerArgument(L, 2), TextArgument(L, 3)));
  return 1;
}

int tolua_CaptureVisual(lua_State* L) {
  ONE_NUMBER("CaptureVisual");
  return 0;
}

int tolua__CallVisual(lua_State* L) {
  CHECK_ARGS("_CallVisual", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                tolua_isstring(L, 3, 0, &tolua_err) && tolua_isstring(L, 4, 0, &tolua_err) &&
                                tolua_isnoobj(L, 5, &tolua_err));
  CallVisual(IntegerArgument(L, 1));
  return 0;
}

int tolua__MeMenu(lua_State* L) {
  CHECK_ARGS("_MeMenu", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                            tolua_isstring(L, 3, 0, &tolua_err) && tolua_isstring(L, 4, 0, &tolua_err) &&
                            tolua_isstring(L, 5, 0, &tolua_err) && tolua_isstring(L, 6, 0, &tolua_err) &&
                            tolua_isstring(L, 7, 0, &tolua_err) && tolua_isstring(L, 8, 0, &tolua_err) &&
                            tolua_isstring(L, 9, 0, &tolua_err) && tolua_isnoobj(L, 10, &tolua_err));
  // The captions are not passed here: the helper reads them from the Lua stack itself, so the
  // stack must still hold the arguments as the check saw them.
  MeMenu(L, IntegerArgument(L, 1));
  return 0;
}

int tolua__MeCall(lua_State* L) {
  CHECK_ARGS("_MeCall", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                            tolua_isnoobj(L, 3, &tolua_err));
  MeCall(IntegerArgument(L, 1), TextArgument(L, 2));
  return 0;
}

int tolua_GetSave99Flag(lua_State* L) {
  ONE_NUMBER("GetSave99Flag");
  tolua_pushnumber(L, GetSave99Flag(IntegerArgument(L, 1)));
  return 1;
}

int tolua_SetSave99Flag(lua_State* L) {
  CHECK_ARGS("SetSave99Flag", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 3, &tolua_err));
  SetSave99Flag(IntegerArgument(L, 1), IntegerArgument(L, 2));
  return 0;
}

int tolua_CheckFlag(lua_State* L) {
  ONE_STRING("CheckFlag");
  // Searches by name, whereas GetSave99Flag and SetSave99Flag address their flags by number.
  tolua_pushboolean(L, Title::FindFlag(TextArgument(L, 1)));
  return 1;
}

int tolua_SetFullCompFlag(lua_State* L) {
  CHECK_ARGS("SetFullCompFlag", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The setter takes the new state from the script and also reports a result, unlike
  // SetSave99Flag, which returns nothing.
  tolua_pushboolean(L, Title::SetFullCompFlag(tolua_toboolean(L, 1, 0) != 0));
  return 1;
}

int tolua_CheckFullCompFlag(lua_State* L) {
  NO_ARGS("CheckFullCompFlag");
  tolua_pushboolean(L, CheckFullCompFlag());
  return 1;
}

int tolua_SetTitleMode(lua_State* L) {
  ONE_NUMBER("SetTitleMode");
  SetTitleMode(IntegerArgument(L, 1));
  return 0;
}

int tolua_SetTitlePageMax(lua_State* L) {
  ONE_NUMBER("SetTitlePageMax");
  SetTitlePageMax(IntegerArgument(L, 1));
  return 0;
}

int tolua_SetTitlePage(lua_State* L) {
  ONE_NUMBER("SetTitlePage");
  // Stores the page number given by the script, while the two bindings below move relative to the
  // current page.
  StoreTitlePage(IntegerArgument(L, 1));
  return 0;
}

int tolua_BackTitlePage(lua_State* L) {
  NO_ARGS("BackTitlePage");
  // Back and next share one function and differ only in sign, so whatever limits apply to the page
  // are kept in StepTitlePage.
  StepTitlePage(-1);
  return 0;
}

int tolua_NextTitlePage(lua_State* L) {
  NO_ARGS("NextTitlePage");
  StepTitlePage(1);
  return 0;
}

int tolua_GetTitleMode(lua_State* L) {
  NO_ARGS("GetTitleMode");
  tolua_pushnumber(L, TitleMode);
  return 1;
}

int tolua_GetTitlePage(lua_State* L) {
  NO_ARGS("GetTitlePage");
  tolua_pushnumber(L, CurrentTitlePage());
  return 1;
}

int tolua__BeginStaffroll(lua_State* L) {
  CHECK_ARGS("_BeginStaffroll", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                    tolua_isnoobj(L, 3, &tolua_err));
  // Takes the name and a switch, and tells the script whether the staff roll could be begun.
  tolua_pushboolean(L, BeginStaffroll(TextArgument(L, 1), tolua_toboolean(L, 2, 0) != 0));
  return 1;
}

int tolua__SetMemory(lua_State* L) {
  ONE_STRING("_SetMemory");
  // The helper's result is dropped, so a script cannot tell whether the flag was set. An empty
  // string is a valid argument and means the running script.
  SetMemory(TextArgument(L, 1));
  return 0;
}
