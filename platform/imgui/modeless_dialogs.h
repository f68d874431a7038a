#pragma once
// Modeless dialogs on screen: every visible top-level dialog that is not modal gets its own
// window, served from the window layer's message pump (win/pump_hooks.h) so that the program's
// own loop keeps running. InstallDialogRenderer registers it.
#include <cstdint>
#include <vector>

#include "platform/win/dialog.h"

namespace platform::imgui {

// One pass: opens windows for modeless dialogs that became visible, closes those whose dialog
// was hidden or destroyed, hands the windows' events to their dialogs (none while a modal
// dialog runs: the windows behind it take no input), delivers the dialogs' posted messages and
// timers (the modal loop does that while it runs) and draws them at most every 16 ms. Never
// waits. Returns whether any modeless window is open.
bool RenderModelessDialogs();

// The SDL window id showing the dialog, 0 when it has none.
uint32_t ModelessDialogWindowId(win::Dialog* dialog);

// Draws the dialog's window once more and returns its pixels (RGBA rows, top row first). False
// when the dialog has no modeless window.
bool SnapshotModelessDialog(win::Dialog* dialog, std::vector<uint8_t>* rgba, int* width, int* height);

}  // namespace platform::imgui
