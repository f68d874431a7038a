#pragma once
// What the backlog asks of the scenario player around it: the message windows' states and
// their button bar, the player's guards and menus, the settings and a few input bindings. The
// start-up (or the message windows) installs the real answers; until then each member has a
// plain default: layers and the name plate kept in a small store of their own, the LOG button
// judged by its own rule, nothing open, no page waiting, sounds through the effect player.
#include <functional>

#include "script/message/text_runs.h"

class D3DFont;

struct backlog_host_links_t {
  std::function<void(const char* name)> play_effect;
  std::function<bool()> voice_skip;                 // "VoiceSkip"
  // The page waits at its end on the shown current layer.
  std::function<bool()> page_waiting;
  std::function<bool()> toplevel_menu_open;
  std::function<bool()> save_load_menu_open;
  std::function<bool()> scenario_locked;
  std::function<bool()> choice_listed;
  std::function<bool()> log_button_enabled;         // the LOG button's enable rule
  // Presses the LOG button of the bar (opening the backlog at the newest entry).
  std::function<void()> press_log_button;
  std::function<void()> refresh_button_enables;
  std::function<void()> update_mode_indicator;
  std::function<void()> clear_choice_hover;         // sprite choices lose their hover
  // Message layer states: 2 shown, 1 hidden but restorable, 0 off.
  std::function<int(int layer)> layer_state;
  std::function<void(int layer, int state)> set_layer_state;
  std::function<bool()> linked_layers;
  std::function<bool()> name_plate;
  std::function<void(bool shown)> set_name_plate;
  std::function<void(double seconds)> set_bar_hide_timer;
  std::function<void(double seconds)> start_input_guard;    // menu callbacks ignored meanwhile
  std::function<void(double seconds)> start_consume_guard;
  std::function<bool()> pointer_in_use;             // the pointer cursor, not the pad cursor
  std::function<void(int shape)> set_cursor_type;   // 2: the pointing shape
  std::function<void()> refresh_window_hover;       // a synthetic mouse move over the window
  std::function<void()> set_voice_replayed;
  std::function<bool()> decide_pushed;              // the decide binding
  std::function<bool()> cancel_pushed;              // the cancel binding
  // The scenario's text layout for one row: lays out as much of `text` as fits on a line from
  // (x, y) after the indentation text, hands the row to `draw` and returns the bytes it consumed
  // (at least one for a non-empty text).
  std::function<int(int x, int y, const char* text, const char* indent, D3DFont* font, TextRunDraw draw)>
      layout_row;
};

// Replaces the links; a missing member logs its first call and answers with its default.
void SetBacklogHostLinks(backlog_host_links_t links);
const backlog_host_links_t& BacklogHost();
// The default store behind layer_state and name_plate (tests).
void ResetBacklogHostStore();
