#pragma once
// The listeners that hear when the first toplevel menu (system menu, message box, save or load
// menu) opens and when the last one has gone. Game modes register here when they are built and
// unregister when they are destroyed. Main thread only.
#include <cstdint>

using toplevel_listener_fn = void (*)(bool opening, bool game_changed, void* user, int32_t menu_result);

// The code the system menu leaves for the first listener told of the closing.
extern int32_t menu_result;

void AddToplevelListener(toplevel_listener_fn callback, void* user);
// Removes the first entry with both equal; false when none matched.
bool RemoveToplevelListener(toplevel_listener_fn callback, void* user);
// Opening: front to back, each (true, false, user, 0). Closing: back to front, each
// (false, game_changed, user, menu_result), menu_result cleared after every call. Every entry is
// called at most once per notification, also when callbacks change the list.
void NotifyToplevelListeners(bool opening, bool game_changed);
