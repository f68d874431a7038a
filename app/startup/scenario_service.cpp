/*
 * Answers the window's questions about the scenario and carries its commands to the script player.
 * The state is built afresh from the system flags at each call and returned by value, so a kept
 * copy does not follow later flag changes. The other methods forward directly, and the service
 * stores nothing itself.
 */
#include "app/startup/scenario_service.h"

#include "app/window/text_input_dialog.h"
#include "script/backlog/backlog_window.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/scenario_status.h"
#include "script/message_window/system_flag_commands.h"
#include "script/scenario_reset.h"
#include "script/system_flags.h"

ScenarioState ScriptScenarioService::state() {
  ScenarioState state;
  state.skipRequested = IsSystemFlagSet(kMsgSkipMode);
  // Skip mode and skip in effect are separate flags, so a request can be on while no skipping
  // takes place.
  state.skipInEffect = IsSystemFlagSet(kMsgSkipFlag);
  state.autoMode = IsSystemFlagSet(kMsgAutoMode);
  state.loadAllowed = IsSystemFlagSet(kLoadEnable);
  state.saveAllowed = IsSystemFlagSet(kSaveEnable);
  state.titleReturnAllowed = IsSystemFlagSet(kRestartEnable);
  state.commandBlocked = IsSystemFlagSet(kDisableInput);
  state.backlogBlocked = IsSystemFlagSet(kDisableLog);
  state.skipBlocked = IsSystemFlagSet(kDisableSkip);
  state.postingAllowed = IsSystemFlagSet(kSSUploadEnable);
  // Inverted because the flag forbids while the field permits; the blocked fields above take their
  // disable flags unchanged.
  state.systemMenuAllowed = !IsSystemFlagSet(kDisableSystemMenu);
  return state;
}

bool ScriptScenarioService::message_window_has_content() { return MessageLogEntryCount() > 0; }
bool ScriptScenarioService::message_window_busy() { return IsMessageWindowBusy(); }
void ScriptScenarioService::toggle_skip() { ToggleSkip(); }
void ScriptScenarioService::toggle_auto_mode() { ToggleAuto(); }
void ScriptScenarioService::open_backlog() { OpenBacklogByKey(); }
void ScriptScenarioService::restart_game_script() { RestartGameScript(); }
void ScriptScenarioService::log_debug_status() { LogDebugStatus(); }
void ScriptScenarioService::run_text_input_dialog(INPUTTEXTINFO& request) { RunTextInputDialog(request); }
