#pragma once
// What the choices, links and message box ask of the shell and of the message windows. The
// start-up installs every member; a missing one logs its first call and then does nothing,
// answers "no" or, for the sound and the cursor, uses the device directly.
#include <functional>

#include "platform/win/types.h"

struct choice_services_t {
  // Plays a sound resource once at the sound-effect volume.
  std::function<void(const char* name)> play_sound_effect;
  std::function<HWND()> main_window;
  // The mouse in client coordinates.
  std::function<platform::win::POINT()> mouse_position;
  // 0 after a link decision, 1 normal, 2 over a link.
  std::function<void(int type)> set_cursor_type;
  // Puts the system cursor on a client point and forgets any cursor glide.
  std::function<void(platform::win::POINT client)> place_cursor;
  // Forgets any cursor glide (its target, position and steps).
  std::function<void()> cancel_cursor_glide;
  std::function<bool()> cursor_auto_move;  // "CursorAutoMove"
  // A menu or the sizing loop of the main window runs.
  std::function<bool()> modal_loop;
  // The toplevel menu layer exists and is visible.
  std::function<bool()> toplevel_layer_visible;

  // Message windows.
  std::function<void()> layout_message_window;
  // The top of the message-window buttons while they are usable; unset: not usable.
  std::function<bool(int* top)> message_buttons_top;
  std::function<void()> open_message_window_now;
  std::function<void()> close_message_window_now;
  std::function<void(bool visible)> set_enter_cursor_visible;
  // The text lines queued in the current window go into its message entry.
  std::function<void()> flush_queued_lines;
  // A choice closed: the current window's line counter -1 and its speaker name emptied.
  std::function<void()> choice_closed;
  std::function<void()> open_backlog_by_key;
  // The 0.2 s guard after the backlog closed runs.
  std::function<bool()> input_guard_running;
  // The save point is marked (a choice or a link choice starts).
  std::function<void()> mark_save_point;
};

// Replaces the services; a member left empty gets a stand-in that logs its first call.
void SetChoiceServices(choice_services_t services);
const choice_services_t& ChoiceServices();
