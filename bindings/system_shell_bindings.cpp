/*
 * Answers scripts' questions about the window, version, settings and clock, and carries out their
 * requests to quit, open the settings or switch the display mode. Most of it goes through
 * shell_links(), fetched anew at each call, so a newly installed shell takes effect at once. The
 * flag bindings work on the script's system flags instead.
 */
#include "bindings/system_shell_bindings.h"

#include <algorithm>

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/shell_links.h"
#include "platform/clock/elapsed_time.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/system_flag_commands.h"
#include "script/system_flags.h"

namespace {

constexpr int kSettingsDialogCommand = 41012;

// Puts one flag back to its starting value, which depends on the flag: three start true, two are
// left alone, one clears a wait id, and the rest become false.
void ResetSystemFlag(int id) {
  // Ids come straight from the script, so those outside 0 to kSystemFlagCount - 1 are ignored.
  if (id < 0 || id >= kSystemFlagCount) return;
  switch (id) {
    case kLoadEnable:
    case kRestartEnable:
    case kDebugMsgFlag: SetSystemFlag(id, true); return;
    case kAdvEffectEnableFlag:
    case kMovieSkipFlag: return;  // the player's settings, not the script's
    // This one is reset through the page wait's id and not through SetSystemFlag.
    case kStrictWaitSkipped: g_PageWait.StrictWaitId = 0; return;
    default: SetSystemFlag(id, false); return;
  }
}

}  // namespace

int32_t ScriptVersionNumber(const std::optional<std::array<uint16_t, 4>>& version) {
  if (!version) return 256;
  const int32_t major = std::min<int32_t>((*version)[0], 255);
  // Version 1.2.3 gives 1 * 256 + 23 = 279. With 2.30.0 the low part would be 300 and is held at
  // 255, giving 767, so it cannot spill into the major part. The fourth number is not used.
  const int32_t low = std::min<int32_t>((*version)[1] * 10 + (*version)[2], 255);
  return major * 256 + low;
}

int tolua__ClientWidth(lua_State* L) {
  CHECK_ARGS("_ClientWidth", tolua_isnoobj(L, 1, &tolua_err));
  return PushInteger(L, shell_links().client_width());
}

int tolua__ClientHeight(lua_State* L) {
  CHECK_ARGS("_ClientHeight", tolua_isnoobj(L, 1, &tolua_err));
  return PushInteger(L, shell_links().client_height());
}

int tolua__ClientWidthBase(lua_State* L) {
  CHECK_ARGS("_ClientWidthBase", tolua_isnoobj(L, 1, &tolua_err));
  // The base size is fixed and does not follow the window, unlike _ClientWidth.
  return PushInteger(L, 1280);
}

int tolua__ClientHeightBase(lua_State* L) {
  CHECK_ARGS("_ClientHeightBase", tolua_isnoobj(L, 1, &tolua_err));
  return PushInteger(L, 720);
}

int tolua__VisualWidth(lua_State* L) {
  CHECK_ARGS("_VisualWidth", tolua_isnoobj(L, 1, &tolua_err));
  const platform::win::RECT visual = shell_links().visual_rect();
  // The rectangle's right edge lies just outside it, so the difference is the full width: 1280 - 0
  // = 1280 with the default links.
  return PushInteger(L, visual.right - visual.left);
}

int tolua__VisualHeight(lua_State* L) {
  CHECK_ARGS("_VisualHeight", tolua_isnoobj(L, 1, &tolua_err));
  const platform::win::RECT visual = shell_links().visual_rect();
  return PushInteger(L, visual.bottom - visual.top);
}

int tolua__GetVersion(lua_State* L) {
  CHECK_ARGS("_GetVersion", tolua_isnoobj(L, 1, &tolua_err));
  return PushInteger(L, ScriptVersionNumber(shell_links().product_version()));
}

int tolua__IsFullScreen(lua_State* L) {
  CHECK_ARGS("_IsFullScreen", tolua_isnoobj(L, 1, &tolua_err));
  return PushBoolean(L, !shell_links().windowed());
}

int tolua__IsEffectSkip(lua_State* L) {
  CHECK_ARGS("_IsEffectSkip", tolua_isnoobj(L, 1, &tolua_err));
  // Effects count as skipped while messages are being skipped or when the effect setting is off;
  // either one is enough.
  return PushBoolean(L, SystemFlagWord(kMsgSkipFlag) != 0 || SystemFlagWord(kAdvEffectEnableFlag) == 0);
}

int tolua__IsHSceneSkip(lua_State* L) {
  CHECK_ARGS("_IsHSceneSkip", tolua_isnoobj(L, 1, &tolua_err));
  return PushBoolean(L, shell_links().hscene_skip());
}

int tolua__ResetSystemFlag(lua_State* L) {
  CHECK_ARGS("_ResetSystemFlag", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  ResetSystemFlag(IntegerArgument(L, 1));
  return 0;
}

int tolua__QuitGame(lua_State* L) {
  CHECK_ARGS("_QuitGame", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  shell_links().quit_game(tolua_toboolean(L, 1, 0) != 0);
  return 0;
}

int tolua__OpenConfig(lua_State* L) {
  CHECK_ARGS("_OpenConfig", tolua_isnoobj(L, 1, &tolua_err));
  shell_links().open_settings_dialog(kSettingsDialogCommand);
  return 0;
}

int tolua__ChangeScreen(lua_State* L) {
  CHECK_ARGS("_ChangeScreen", tolua_isnoobj(L, 1, &tolua_err));
  // Asks for the opposite of the present state: 1, full screen, from a window, and 0 from full
  // screen.
  shell_links().change_display_mode(shell_links().windowed() ? 1 : 0);
  return 0;
}

int tolua_GetTimer(lua_State* L) {
  CHECK_ARGS("GetTimer", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushnumber(L, GetElapsedTime());
  return 1;
}
