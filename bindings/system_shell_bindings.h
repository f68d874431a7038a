#pragma once
// The system family's window, version, setting, flag-default, quit, settings-dialog, display
// mode and clock bindings.
#include <array>
#include <cstdint>
#include <optional>

struct lua_State;

// major * 256 + min(minor * 10 + third, 255), the major capped at 255; 256 without a version.
int32_t ScriptVersionNumber(const std::optional<std::array<uint16_t, 4>>& version);

int tolua__ClientWidth(lua_State* L);
int tolua__ClientHeight(lua_State* L);
int tolua__ClientWidthBase(lua_State* L);
int tolua__ClientHeightBase(lua_State* L);
int tolua__VisualWidth(lua_State* L);
int tolua__VisualHeight(lua_State* L);
int tolua__GetVersion(lua_State* L);
int tolua__IsFullScreen(lua_State* L);
int tolua__IsEffectSkip(lua_State* L);
int tolua__IsHSceneSkip(lua_State* L);
int tolua__ResetSystemFlag(lua_State* L);
int tolua__QuitGame(lua_State* L);
int tolua__OpenConfig(lua_State* L);
int tolua__ChangeScreen(lua_State* L);
int tolua_GetTimer(lua_State* L);
