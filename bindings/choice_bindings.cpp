/*
 * Connects script calls for menus, label jumps, links and message boxes to the functions that
 * carry them out. Each binding checks its whole argument list first, then converts the Lua values
 * and hands them on, sometimes in another order than the script gave them. Little is decided here:
 * range and name checks, colour packing, and the placing of the message box within the game area.
 */
#include "bindings/choice_bindings.h"

#include <algorithm>

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/resource_name_check.h"
#include "device/sprite/scene_layers.h"
#include "script/choices/choice_services.h"
#include "script/choices/links.h"
#include "script/choices/message_box.h"
#include "script/choices/script_links.h"
#include "script/choices/select_menu.h"
#include "script/script_music.h"
#include "script/script_stack.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace {

constexpr int kScriptResourceKind = 6;

// Stops at the first argument that fails, so the error describes that one. A nil passes as a
// string, but a missing argument does not, so scripts must fill unused places.
bool AreStrings(lua_State* L, int first, int count, tolua_Error* error) {
  for (int i = 0; i < count; ++i) {
    if (!tolua_isstring(L, first + i, 0, error)) return false;
  }
  return true;
}

}  // namespace

int tolua__select(lua_State* L) {
  CHECK_ARGS("_select", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                            tolua_isnumber(L, 3, 0, &tolua_err) && AreStrings(L, 4, kMaxChoiceTexts, &tolua_err) &&
                            tolua_isnoobj(L, 4 + kMaxChoiceTexts, &tolua_err));
  const char* texts[kMaxChoiceTexts];
  for (int i = 0; i < kMaxChoiceTexts; ++i) texts[i] = TextArgument(L, 4 + i);
  // The script's third argument goes first and its first goes third; swapping them back would
  // still compile, as both are integers.
  OpenChoiceMenu(IntegerArgument(L, 3), tolua_toboolean(L, 2, 0), IntegerArgument(L, 1), texts);
  return 0;
}

int tolua__branch(lua_State* L) {
  constexpr int kBranchLabels = 16;
  CHECK_ARGS("_branch", tolua_isnumber(L, 1, 0, &tolua_err) && AreStrings(L, 2, kBranchLabels, &tolua_err) &&
                            tolua_isnoobj(L, 2 + kBranchLabels, &tolua_err));
  const int index = IntegerArgument(L, 1);
  // The index counts from 0 while the labels start at argument 2, so index 2 picks argument 4. An
  // index outside 0 to 15 is logged and no jump is made.
  if (index < 0 || index >= kBranchLabels) {
    LogPrintf("Branch(%d): error no. (%d)", kBranchLabels, index);
    return 0;
  }
  const char* label = TextArgument(L, 2 + index);
  // An empty label means no jump, so the script can leave a choice without a target.
  if (*label != '\0') JumpScript(label);
  return 0;
}

int tolua__is_exist_label(lua_State* L) {
  CHECK_ARGS("_is_exist_label", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                    tolua_isnoobj(L, 3, &tolua_err));
  const char* script = TextArgument(L, 1);
  const char* label = TextArgument(L, 2);
  // A script name starting with '*' passes null as the script, and whatever follows the '*' is
  // ignored.
  if (script[0] == '*') return PushBoolean(L, IsScriptLabel(nullptr, label));
  // The name is checked before a path is built from it; a rejected name answers false, like a
  // label that is not there.
  if (!IsScriptResourceName("_is_exist_label", script)) return PushBoolean(L, false);
  return PushBoolean(L, IsScriptLabel(GetResourcePathA(kScriptResourceKind, script), label));
}

int tolua__param(lua_State* L) {
  CHECK_ARGS("_param", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                           tolua_isstring(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  AddChoiceItem(TextArgument(L, 1), IntegerArgument(L, 2), TextArgument(L, 3));
  return 0;
}

int tolua__SetMenuPos(lua_State* L) {
  CHECK_ARGS("_SetMenuPos", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                tolua_isnoobj(L, 3, &tolua_err));
  SetChoiceMenuPosition(ScriptNumberToFloat(tolua_tonumber(L, 1, 0)), ScriptNumberToFloat(tolua_tonumber(L, 2, 0)));
  return 0;
}

int tolua__SetMenuColor(lua_State* L) {
  CHECK_ARGS("_SetMenuColor", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 5, &tolua_err));
  uint32_t argb = 0;
  // Each round moves the earlier bytes up, so the first argument ends in the top byte: 255, 16,
  // 32, 48 gives 0xFF102030. The mask keeps the low 8 bits, so 256 becomes 0 and -1 becomes 255.
  for (int i = 1; i <= 4; ++i) argb = argb << 8 | (static_cast<uint32_t>(IntegerArgument(L, i)) & 0xFFu);
  SetChoiceMenuColour(argb);
  return 0;
}

int tolua__setlink(lua_State* L) {
  CHECK_ARGS("_setlink", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                             AreStrings(L, 3, 5, &tolua_err) && tolua_isnoobj(L, 8, &tolua_err));
  const char* animations[5];
  // Arguments 3 to 7, kept in the script's order.
  for (int i = 0; i < 5; ++i) animations[i] = TextArgument(L, 3 + i);
  SetLink(TextArgument(L, 1), IntegerArgument(L, 2), animations);
  return 0;
}

int tolua__startlink(lua_State* L) {
  CHECK_ARGS("_startlink", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                               tolua_isstring(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  StartLink(tolua_toboolean(L, 1, 0) != 0, TextArgument(L, 2), TextArgument(L, 3));
  return 0;
}

int tolua__haslink(lua_State* L) {
  CHECK_ARGS("_haslink", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushboolean(L, HasLink(TextArgument(L, 1)));
  return 1;
}

int tolua__clearlink(lua_State* L) {
  CHECK_ARGS("_clearlink", tolua_isnoobj(L, 1, &tolua_err));
  ClearLinks();
  return 0;
}

int tolua__Message(lua_State* L) {
  CHECK_ARGS("_Message", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                             tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // Tested before the save point is marked, so a message skipped by fast-forwarding leaves neither
  // a box nor a save point.
  if (FastForwarding()) return 0;
  ChoiceServices().mark_save_point();
  const float y = ScriptNumberToFloat(tolua_tonumber(L, 3, 0));
  const int height = g_SceneGameArea.bottom - g_SceneGameArea.top;
  // A fraction far outside the area still gives a place on the screen's scale.
  const double offset = std::clamp(static_cast<double>(y) * height, -1e6, 1e6);
  // The third argument is a fraction of the area's height: with top 100 and bottom 700, 0.5 gives
  // 100 + 300 = 400. NaN passes through clamp and is not equal to itself, so it falls back to the
  // top edge instead of reaching an undefined conversion.
  const int top = g_SceneGameArea.top + (offset == offset ? static_cast<int>(offset) : 0);
  ShowMessageBox(TextArgument(L, 1), tolua_toboolean(L, 2, 0) != 0, top);
  return 0;
}
