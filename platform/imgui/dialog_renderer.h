#pragma once
// Dialogs on screen: each modal dialog in its own window, drawn with Dear ImGui over SDL2 and
// OpenGL, with clicks and keys turned into the dialog's messages (dialog_input.h).
#include <cstdint>
#include <vector>

#include "platform/win/dialog.h"

namespace platform::imgui {

// Makes DialogBoxParamA show dialogs with this renderer, and the message pump show modeless
// dialogs (modeless_dialogs.h) (idempotent).
void InstallDialogRenderer();

// The modal loop: shows the dialog and runs until it has ended, delivering the dialog's posted
// messages and timers and the other windows' non-input messages (the windows behind a modal
// dialog take no input). Returns the dialog's result; -1 when no window can be opened.
win::INT_PTR RunModalDialog(win::Dialog* dialog);
// True while RunModalDialog runs (on any level).
bool IsModalDialogRunning();

// Draws the dialog once in a hidden window and returns its pixels (RGBA rows, top row first).
// False when no window can be opened.
bool SnapshotDialog(win::Dialog* dialog, std::vector<uint8_t>* rgba, int* width, int* height);

}  // namespace platform::imgui
