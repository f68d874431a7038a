/*
 * Lets scripts show or hide the operation guide, ask whether it is shown and get the text for the
 * key or button behind an action. The text lookup chooses its source by the action's number: the
 * key configuration answers the low ones, the battle interface the rest after an offset is
 * subtracted. No state is kept here.
 */
#include "bindings/operation_guide_bindings.h"

#include <tolua++.h>

#include <functional>

#include "bindings/argument_checks.h"
#include "data/keys/key_config.h"
#include "interface/hud/input_key_text.h"
#include "interface/hud/operation_guide.h"

namespace {

// Device numbers as scripts pass them. The key configuration counts differently, so input_key_text
// translates them.
constexpr int kKeyboardDevice = 2;
constexpr int kPadDevice = 3;

// Actions below 1000 are key-configuration commands; 1000-1999 and from 2000 two ranges of the
// battle view's input ids.
velkor::basic_string_t<char> input_key_text(int32_t action, int32_t device, bool plain, bool extra) {
  if (action < 1000) {
    // Device 2 becomes kind 1, device 3 becomes kind 2, and any other device becomes -1. The plain
    // and extra flags play no part on this path.
    const int kind = device == kKeyboardDevice ? 1 : device == kPadDevice ? 2 : -1;
    return velkor::data::KEYCFG::instance().key_text(kind, action, [](int) { return true; });
  }
  // The offset turns action 1000 into input id 307 and 1999 into 1306.
  if (action < 2000) return velkor::Interface::get_input_key_text(action - 693, device, plain ? 0 : 2, extra);
  // Action 2000 also becomes input id 307, the same as 1000. This range passes a fixed 2 and
  // false, so plain and extra have no effect.
  return velkor::Interface::get_input_key_text(action - 1693, device, 2, false);
}

}  // namespace

int tolua_BTL_IsOperationGuide(lua_State* L) {
  CHECK_ARGS("BTL_IsOperationGuide", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, velkor::Interface::is_operation_guide_shown());
  return 1;
}

int tolua__BTL_SetOperationGuide(lua_State* L) {
  CHECK_ARGS("_BTL_SetOperationGuide", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                           tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  velkor::Interface::set_operation_guide(tolua_toboolean(L, 1, 0) != 0, ScriptNumberToFloat(tolua_tonumber(L, 2, 0)),
                                         tolua_tonumber(L, 3, 0));
  return 0;
}

int tolua__BTL_GetInputKeyText(lua_State* L) {
  CHECK_ARGS("_BTL_GetInputKeyText", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                         tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isboolean(L, 4, 0, &tolua_err) &&
                                         tolua_isnoobj(L, 5, &tolua_err));
  const velkor::basic_string_t<char> text = input_key_text(IntegerArgument(L, 1), IntegerArgument(L, 2),
                                                           tolua_toboolean(L, 3, 0) != 0, tolua_toboolean(L, 4, 0) != 0);
  // Lua copies the string, so the local text may be destroyed on return.
  tolua_pushstring(L, text.c_str());
  return 1;
}
