#pragma once
// The window's scenario service on the scenario player: its system flags, message window,
// backlog and text input dialog.
#include "app/window/window_services.h"

class ScriptScenarioService : public ScenarioService {
 public:
  ScenarioState state() override;
  bool message_window_has_content() override;
  bool message_window_busy() override;
  void toggle_skip() override;
  void toggle_auto_mode() override;
  void open_backlog() override;
  void restart_game_script() override;
  void log_debug_status() override;
  void run_text_input_dialog(INPUTTEXTINFO& request) override;
};
