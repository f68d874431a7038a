/*
 * Derives the text's font size and line height from the shell's base font height, so they follow
 * the window size, and loads the menus' frame picture. Nothing is cached: each query recomputes
 * its answer.
 */
#include "bindings/text_metrics_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/resource_name_check.h"
#include "bindings/shell_links.h"
#include "menu2/frame_images.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kImageResourceKind = 17;

// The cast drops the fraction: a base height of 25 gives 27.5 and so 27.
int FontSizeBase() { return static_cast<int>(shell_links().base_font_height() * 1.1); }

// Works on the already truncated font size: 27 * 1.45 = 39.15, so 39.
int LineHeightBase() { return static_cast<int>(FontSizeBase() * 1.45); }

// The scenario keeps one text style, whose font size is the base size.
int CurrentFontSize() { return FontSizeBase(); }

}  // namespace

int tolua__GetTextFontSizeBase(lua_State* L) {
  CHECK_ARGS("_GetTextFontSizeBase", tolua_isnoobj(L, 1, &tolua_err));
  return PushInteger(L, FontSizeBase());
}

int tolua__GetTextHeightBase(lua_State* L) {
  CHECK_ARGS("_GetTextHeightBase", tolua_isnoobj(L, 1, &tolua_err));
  return PushInteger(L, LineHeightBase());
}

int tolua__GetTextFontSize(lua_State* L) {
  CHECK_ARGS("_GetTextFontSize", tolua_isnoobj(L, 1, &tolua_err));
  return PushInteger(L, CurrentFontSize());
}

int tolua__GetTextHeight(lua_State* L) {
  CHECK_ARGS("_GetTextHeight", tolua_isnoobj(L, 1, &tolua_err));
  // Adds the base line's extra spacing to the current font size: 27 + 39 - 27 = 39. As long as the
  // current size is the base size, this equals _GetTextHeightBase.
  return PushInteger(L, CurrentFontSize() + LineHeightBase() - FontSizeBase());
}

int tolua__SetMenuDefaultFrame(lua_State* L) {
  CHECK_ARGS("_SetMenuDefaultFrame", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const char* name = TextArgument(L, 1);
  // A name that fails the check is neither looked up nor loaded, and the script gets no result
  // either way.
  if (IsScriptResourceName("_SetMenuDefaultFrame", name)) {
    menu2::LoadMenuFrame(GetResourcePathA(kImageResourceKind, name));
  }
  return 0;
}
