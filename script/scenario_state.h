#pragma once
// What the scenario player keeps beside its system flags and what the text and voice services
// read of it: the shell's settings (through a links record the start-up installs), the message
// area, the auto-mode wait and a few mode words.
#include <cstdint>
#include <functional>

struct scenario_settings_links_t {
  std::function<int()> text_speed;           // "TextSpeed"
  std::function<bool()> pause_inactive;      // "PauseInactive"
  std::function<bool()> msg_skip_unseen;     // "MsgSkipUnseen"
  std::function<int()> back_level;           // background-voice level 0..10000
  std::function<bool()> back_mute;           // "BackMute"
  std::function<bool()> main_window_active;  // the main window is the active window
  std::function<int()> font_height;          // the message font height setting
  std::function<bool()> skip_key_pushed;     // the skip key binding was pressed this frame
  std::function<bool()> skip_pad_held;       // pad button 2 is held
  // The key configuration: a binding's virtual key, 0 for none (4 decide, 5 cancel).
  std::function<uint32_t(int binding)> bound_key;
};
// Replaces the links; a missing member logs its first call and answers with its default (text
// speed 8, everything else off or full, the window active, font height 25, no bound keys).
void SetScenarioSettingsLinks(scenario_settings_links_t links);
const scenario_settings_links_t& ScenarioSettings();

// The message rectangle, the message character height and the interface scale.
struct ScenarioMessageArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 1280;
  int32_t bottom = 720;
  int32_t char_height = 25;
  double scale = 1.0;
};
extern ScenarioMessageArea g_MessageArea;

// The auto mode's page wait: restarted whenever a voice starts.
struct AutoModeWait {
  int32_t timer_word = 0;
  double elapsed = 0.0;
  int32_t pending_marker = -1;
};
extern AutoModeWait g_AutoModeWait;
void RestartAutoModeWait();

// Scenario mode words that are not system flags.
struct ScenarioModes {
  bool frozen = false;     // the scenario is frozen
  bool skip_held = false;  // the stored answer of IsSkipHeld
  bool restoring = false;  // a load is re-running the scenario up to its saved position
  bool name_plate = false;  // cleared while the backlog is open, restored when it closes
};
extern ScenarioModes g_ScenarioModes;

// Points the layer commands at the scenario's skip flag (once, at start-up).
void LinkLayerCommandsToSkipFlag();
