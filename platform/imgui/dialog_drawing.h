#pragma once
// Draws a dialog, its controls and its child dialogs with ImGui, each control at its pixel
// rectangle. What the user does is not applied while drawing: it is queued as actions that run
// after the frame, since an action may destroy what is being drawn.
#include <imgui.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/imgui/control_textures.h"
#include "platform/imgui/dialog_font.h"
#include "platform/win/dialog_object.h"

namespace platform::imgui {

struct DrawState {
  DialogFonts* fonts = nullptr;
  std::vector<std::function<void()>>* actions = nullptr;
  bool interactive = true;
  // Set while a multi-line edit that takes the Enter key is being edited.
  bool edit_takes_return = false;
  // Set while drawing the control that is to take the keyboard focus.
  bool focus_next_edit = false;
  // Hint balloon: the control under the pointer and since when.
  win::DialogControl* hovered = nullptr;
  std::chrono::steady_clock::time_point hovered_since;
  // The window's textures of control images (made on first use).
  std::shared_ptr<ControlTextures> textures;
};

// Asks `fonts` for every height and character the dialog tree needs.
void NoteDialogText(win::Dialog* dialog, DialogFonts& fonts);
// Draws the dialog (top-left corner at `origin` in the window) and its child dialogs, once per
// frame with the window's OpenGL context current.
void DrawDialogTree(win::Dialog* dialog, ImVec2 origin, DrawState& state);
// Shows the hint of the control under the pointer once it has rested there long enough.
void DrawHint(win::Dialog* dialog, DrawState& state);

}  // namespace platform::imgui
