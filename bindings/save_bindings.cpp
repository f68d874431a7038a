/*
 * Connects scripts to the save engine: marking save points, taking snapshots, loading slots and
 * opening the menus. _save starts a fresh record of choices and pages before it writes, and does
 * nothing while a save is being restored. Snapshots are requested or taken at once, depending on a
 * boolean. A direct load is put off until the calling script has returned.
 */
#include "bindings/save_bindings.h"

#include <string>

#include "bindings/argument_checks.h"
#include "data/sections/game_in_progress.h"
#include "save/save_engine.h"
#include "save/format/save_slot_info.h"
#include "save/menus/save_load_openers.h"
#include "save/menus/window_menu_slots.h"
#include "script/choices/choice_replay.h"
#include "script/message_window/page_commands.h"
#include "script/message_window/page_wait_state.h"
#include "script/scenario_reset.h"
#include "script/scenario_state.h"
#include "script/script_stack.h"
#include "script/system_flags.h"
#include "vlib/text/cp932_cut.h"
#include "vlib/log.h"

namespace {

constexpr size_t kSaveLabelLimit = 63;

// A save point named in a called script is not one: its caller could not be resumed.
bool WarnNestedSave() {
  // Level 0 is the running script and level 1 its caller, so null here means the script was not
  // called from another one.
  const char* caller = GetScriptStackFile(1);
  if (caller == nullptr) return false;
  // Ends as the number of files on the stack: with levels 0, 1 and 2 filled, the loop stops at 3.
  int depth = 1;
  while (GetScriptStackFile(depth)) ++depth;
  const char* file = GetScriptStackFile(0);
  const char* label = GetScriptStackLabel(0);
  LogPrintf("Save: warning. save nest(%d) \"%s\" [%s]", depth, file ? file : "", label ? label : "");
  const char* caller_label = GetScriptStackLabel(1);
  LogPrintf("                     caller \"%s\" [%s]", caller, caller_label ? caller_label : "");
  return true;
}

}  // namespace

int tolua__save(lua_State* L) {
  CHECK_ARGS("_save", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                          tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // The restoring test comes first, so a restore neither logs a nesting warning nor resets the
  // counters below.
  if (g_ScenarioModes.restoring || WarnNestedSave()) return 0;
  const char* caption = TextArgument(L, 1);
  // Only one leading star is dropped: "**A" becomes "*A".
  if (caption[0] == '*') ++caption;
  // A CP932 character can take two bytes, so a plain cut at the limit could split one. The string
  // also keeps the text alive for SaveGame below.
  const std::string cut = CutCp932(caption, kSaveLabelLimit);
  const char* label = TextArgument(L, 2);
  const bool commit = tolua_toboolean(L, 3, 0) != 0;
  // These resets happen even when nothing is written afterwards. From here on, choices and pages
  // are counted from this save point.
  g_FastForward.save_point_has_no_label = label[0] == '\0';
  ChoiceRecord.clear();
  ChoiceReplayIndex = 0;
  g_PageWait.page_counter = 0;
  if (IsSystemFlagSet(kSaveEnable) && velkor::data::game_in_progress()) {
    // An empty label is handed over as null, not as an empty string.
    velkor::save::SaveGame(cut.c_str(), label[0] ? label : nullptr, commit, false, 0);
  }
  return 0;
}

int tolua__saved_label(lua_State* L) {
  CHECK_ARGS("_saved_label", tolua_isnoobj(L, 1, &tolua_err));
  // Pushes a pointer to the save body's header, not a copy. Lua does not own it, so it is not
  // collected with the script's value.
  tolua_pushusertype(L, &velkor::save::OrdinarySaveBody().header, "const");
  return 1;
}

int tolua__abort_save_point(lua_State* L) {
  CHECK_ARGS("_abort_save_point", tolua_isnoobj(L, 1, &tolua_err));
  // During a restore the page counter jumps straight to its target; at other times the call
  // changes nothing.
  if (g_ScenarioModes.restoring) g_PageWait.page_counter = static_cast<uint32_t>(g_FastForward.target_pages);
  return 0;
}

int tolua__request_snapshot_for_save(lua_State* L) {
  CHECK_ARGS("_request_snapshot_for_save", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // True asks for a snapshot, false only marks the save point; neither takes the picture here.
  if (tolua_toboolean(L, 1, 0) != 0) {
    RequestSaveSnapshot();
  } else {
    MarkSavePoint();
  }
  return 0;
}

int tolua__snapshot_for_save(lua_State* L) {
  CHECK_ARGS("_snapshot_for_save", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // False takes only what is already pending and leaves the suppression alone.
  if (tolua_toboolean(L, 1, 0) == 0) {
    TakePendingSnapshot();
    return 0;
  }
  // A reference, so the assignments below change the system flag itself.
  int32_t& disable = SystemFlagWord(kDisableSavePoint);
  const int32_t saved_disable = disable;
  const int32_t saved_hold = g_SavePoint.suppression;
  // Both blocks are lifted just for the three calls below: request, update, take. The old values
  // are put back afterwards, so whatever was suppressing save points goes on doing so.
  disable = 0;
  g_SavePoint.suppression = 0;
  RequestSaveSnapshot();
  UpdateSavePointState();
  TakePendingSnapshot();
  disable = saved_disable;
  g_SavePoint.suppression = saved_hold;
  return 0;
}

int tolua__LoadGameData(lua_State* L) {
  CHECK_ARGS("_LoadGameData", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  int slot = IntegerArgument(L, 1);
  // A negative slot stands for the auto-save cursor, which is picked first if it is still -1.
  if (slot < 0) {
    if (velkor::save::AutoSaveCursor() == -1) velkor::save::PickAutoSaveCursor();
    slot = velkor::save::AutoSaveCursor();
  }
  // 110 is the last slot accepted; anything higher is ignored without an error.
  if (slot > 110) return 0;
  // The load releases the script host that is running this call: it runs once the call is over.
  DeferUntilScriptReturns([slot] { velkor::save::LoadGameData(false, velkor::save::kFirstLoadCommand + slot, false); });
  return 0;
}

int tolua__RedefinitionMemoryVar(lua_State* L) {
  CHECK_ARGS("_RedefinitionMemoryVar", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const char* name = TextArgument(L, 1);
  if (name[0] == '\0') return 0;
  // A name that starts with a star is sent as null, whatever follows the star. An empty name was
  // already turned away above.
  velkor::save::UpdateGlobalData(name[0] == '*' ? nullptr : name);
  return 0;
}

int tolua__SaveGameFile(lua_State* L) {
  CHECK_ARGS("_SaveGameFile", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 3, &tolua_err));
  velkor::save::PostSaveGameFile(IntegerArgument(L, 1), IntegerArgument(L, 2));
  return 0;
}

int tolua__LoadGameFile(lua_State* L) {
  CHECK_ARGS("_LoadGameFile", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 3, &tolua_err));
  velkor::save::PostLoadGameFile(IntegerArgument(L, 1), IntegerArgument(L, 2));
  return 0;
}

int tolua__SaveMenu(lua_State* L) {
  CHECK_ARGS("_SaveMenu", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushboolean(L, velkor::save::OpenSaveMenu(true, tolua_toboolean(L, 1, 0) != 0));
  return 1;
}

int tolua__LoadMenu(lua_State* L) {
  CHECK_ARGS("_LoadMenu", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, velkor::save::OpenLoadMenu(true));
  return 1;
}
