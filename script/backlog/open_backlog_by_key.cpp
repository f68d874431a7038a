/*
 * Opens the log from a key by pressing the log button, provided the script is the top process, no
 * menu blocks it and the log has entries.
 */
#include "scene/process/process_stack.h"
#include "script/backlog/backlog_host.h"
#include "script/backlog/backlog_window.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"

void OpenBacklogByKey() {
  const backlog_host_links_t& host = BacklogHost();
  if (!IsTopProcess("Script") || host.toplevel_menu_open() || host.save_load_menu_open()) return;
  if (g_ScenarioModes.frozen || g_SystemFlags[kDisableLog] != 0 || GetMessageWindow().log.empty()) return;
  host.press_log_button();
}
