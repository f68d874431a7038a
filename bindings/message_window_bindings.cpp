/*
 * Checks the arguments of the message calls and turns them into changes of the current message
 * window and of two shared records: g_MessagePage holds the cursor switches and the column count,
 * g_PageTiming the marker position and the text delay. _text only puts a line in the window's
 * queue; the page is handled by a separate call, _page, through CommitPage. Font, frame, face,
 * flags and debug text are passed on to the script code.
 */
#include "bindings/message_window_bindings.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "bindings/argument_checks.h"
#include "device/graphics/resources/d3d_texture.h"
#include "script/message/message_log.h"
#include "script/message/scenario_font.h"
#include "script/message/text_runs.h"
#include "script/message_window/global_words.h"
#include "script/message_window/message_window.h"
#include "script/message_window/page_commands.h"
#include "script/message_window/system_flag_commands.h"
#include "script/message_window/window_planes.h"

namespace {

// The bodies run after the argument checks, outside the frames an argument error unwinds.
void SetSpeaker(const char* given) {
  std::string name = given;
  // '#12' is replaced by global word 12 and a leading '*' gives an empty name; other text is used
  // as it is. atoi gives 0 when no digits follow, so '#abc' asks for word 0.
  if (!name.empty() && name[0] == '#') name = GetGlobalWord(std::atoi(name.c_str() + 1));
  else if (!name.empty() && name[0] == '*') name.clear();
  MessageWindowRecord& window = CurrentMessageWindow();
  window.speaker_name = std::move(name);
  window.line_counter = -1;
  // A window may have no texture, hence the test. In Direct3D's ARGB order the colour is opaque
  // black.
  if (window.texture) window.texture->ColorFill(nullptr, 0xFF000000);
  ShowFace(nullptr);
}

void QueueLine(const char* line) { CurrentMessageWindow().queued_lines.emplace_back(line); }

void SetFrame(const char* frame, const char* second, bool force) { SetMessageFrame(frame, second, force); }

// Measures the text after its tags are stripped, so tags add nothing to the length.
int MessageLength(const char* text) { return static_cast<int>(StripMessageTags(text).size()); }

// Folds every value below -10000 into the single mark INT_MAX. The bound itself is kept: -10001
// becomes INT_MAX, while -10000 and 50 stay as they are.
int StoredPoint(int32_t value) { return value < -10000 ? INT_MAX : value; }

}  // namespace

int tolua__text(lua_State* L) {
  CHECK_ARGS("_text", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  QueueLine(TextArgument(L, 1));
  // The answer is true for whatever text was queued, since queueing reports no result.
  tolua_pushboolean(L, 1);
  return 1;
}

int tolua__name(lua_State* L) {
  CHECK_ARGS("_name", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  SetSpeaker(TextArgument(L, 1));
  return 0;
}

int tolua__face(lua_State* L) {
  CHECK_ARGS("_face", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // SetSpeaker also calls ShowFace, with null, so a face meant for a new speaker has to be set
  // after _name.
  ShowFace(TextArgument(L, 1));
  return 0;
}

int tolua__font(lua_State* L) {
  CHECK_ARGS("_font", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                          tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isboolean(L, 4, 0, &tolua_err) &&
                          tolua_isboolean(L, 5, 0, &tolua_err) && tolua_isstring(L, 6, 0, &tolua_err) &&
                          tolua_isnumber(L, 7, 0, &tolua_err) && tolua_isnumber(L, 8, 0, &tolua_err) &&
                          tolua_isnumber(L, 9, 0, &tolua_err) && tolua_isnoobj(L, 10, &tolua_err));
  // The request is filled strictly by argument position, so reordering these reads would change
  // what existing script calls mean.
  ScenarioFontRequest request;
  request.scale = SingleArgument(L, 1);
  request.weight = IntegerArgument(L, 2);
  request.italic = tolua_toboolean(L, 3, 0) != 0;
  request.underline = tolua_toboolean(L, 4, 0) != 0;
  request.strike_out = tolua_toboolean(L, 5, 0) != 0;
  request.face = TextArgument(L, 6);
  request.red = IntegerArgument(L, 7);
  request.green = IntegerArgument(L, 8);
  request.blue = IntegerArgument(L, 9);
  SetScenarioFont(request);
  return 0;
}

int tolua__frame(lua_State* L) {
  CHECK_ARGS("_frame", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                           tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  SetFrame(TextArgument(L, 1), TextArgument(L, 2), tolua_toboolean(L, 3, 0) != 0);
  return 0;
}

int tolua__page(lua_State* L) {
  CHECK_ARGS("_page", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                          tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  CommitPage(IntegerArgument(L, 1), SecondsArgument(L, 2), tolua_toboolean(L, 3, 0) != 0);
  return 0;
}

int tolua__SetSystemFlag(lua_State* L) {
  CHECK_ARGS("_SetSystemFlag", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                   tolua_isnoobj(L, 3, &tolua_err));
  // The script receives SetSystemFlag's own result, not an echo of the value it passed.
  tolua_pushboolean(L, SetSystemFlag(IntegerArgument(L, 1), tolua_toboolean(L, 2, 0) != 0));
  return 1;
}

int tolua__GetSystemFlag(lua_State* L) {
  CHECK_ARGS("_GetSystemFlag", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushboolean(L, GetSystemFlag(IntegerArgument(L, 1)));
  return 1;
}

int tolua__DispDebugMsg(lua_State* L) {
  CHECK_ARGS("_DispDebugMsg", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  WriteDebugMessage(TextArgument(L, 1));
  return 0;
}

int tolua__SetEnterCursor(lua_State* L) {
  CHECK_ARGS("_SetEnterCursor", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                    tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // Each call overwrites all three switches, so a script that wants to change one must pass the
  // other two again.
  g_MessagePage.cursor_enabled = tolua_toboolean(L, 1, 0) != 0;
  g_MessagePage.cursor_follow_text = tolua_toboolean(L, 2, 0) != 0;
  g_MessagePage.cursor_glyph_only = tolua_toboolean(L, 3, 0) != 0;
  return 0;
}

int tolua__SetTextDrawPoint(lua_State* L) {
  CHECK_ARGS("_SetTextDrawPoint", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                      tolua_isnoobj(L, 3, &tolua_err));
  // Each coordinate is converted on its own: (-20000, 30) stores INT_MAX for x and 30 for y.
  g_PageTiming.explicit_marker_x = StoredPoint(IntegerArgument(L, 1));
  g_PageTiming.explicit_marker_y = StoredPoint(IntegerArgument(L, 2));
  return 0;
}

int tolua__SetTextColumn(lua_State* L) {
  CHECK_ARGS("_SetTextColumn", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const int32_t n = IntegerArgument(L, 1);
  // A count below 1 selects the default: 0 and -5 both store 28, while 1 and larger values are
  // kept as given.
  g_MessagePage.text_columns = n < 1 ? 28 : n;
  return 0;
}

int tolua__GetTextColumn(lua_State* L) {
  CHECK_ARGS("_GetTextColumn", tolua_isnoobj(L, 1, &tolua_err));
  // While the window's backlog is set the answer is 28, whatever _SetTextColumn stored. The stored
  // count is not touched, so it is answered again once the backlog is unset.
  tolua_pushnumber(L, GetMessageWindow().backlog ? 28 : g_MessagePage.text_columns);
  return 1;
}

int tolua__SetTextDrawTime(lua_State* L) {
  CHECK_ARGS("_SetTextDrawTime", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The delay goes into the shared page timing, not into the current window, so it is not tied to
  // the window that is current at the time of the call.
  g_PageTiming.delay_override = tolua_tonumber(L, 1, 0);
  return 0;
}

int tolua__GetMsgLength(lua_State* L) {
  CHECK_ARGS("_GetMsgLength", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, MessageLength(TextArgument(L, 1)));
  return 1;
}
