#include "platform/imgui/modeless_dialogs.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/imgui/dialog_renderer.h"
#include "platform/imgui/dialog_window.h"
#include "platform/imgui/event_capture.h"
#include "platform/win/dialog_object.h"

namespace platform::imgui {
namespace {

// About sixty frames a second; passes in between only take the events.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

struct ModelessWindows {
  std::vector<std::unique_ptr<DialogWindow>> open;
  // Dialogs whose window could not be opened are not tried on every pass.
  std::vector<win::Dialog*> refused;
  std::chrono::steady_clock::time_point last_frame;
};

// Never destroyed at exit: exit() can come from Xlib when the display is gone, and closing a
// window then waits for an answer that never comes; the system takes the windows with the process.
ModelessWindows& Windows() {
  static auto* windows = new ModelessWindows();
  return *windows;
}

bool WantsWindow(win::Dialog* dialog) {
  return win::IsWindow(dialog) && !dialog->modal && !dialog->parent && !dialog->host && dialog->visible &&
         !dialog->ended && !dialog->destroying;
}

DialogWindow* WindowOf(win::Dialog* dialog) {
  for (const auto& window : Windows().open) {
    if (window->dialog() == dialog) return window.get();
  }
  return nullptr;
}

// Closes the windows of dialogs that are gone or hidden, and opens the missing ones.
void SyncWindows() {
  ModelessWindows& windows = Windows();
  std::erase_if(windows.open, [](const auto& window) { return !WantsWindow(window->dialog()); });
  std::erase_if(windows.refused, [](win::Dialog* dialog) { return !WantsWindow(dialog); });
  for (win::Dialog* dialog : win::LiveDialogs()) {
    if (!WantsWindow(dialog) || WindowOf(dialog) ||
        std::find(windows.refused.begin(), windows.refused.end(), dialog) != windows.refused.end()) {
      continue;
    }
    if (std::unique_ptr<DialogWindow> window = DialogWindow::Open(dialog, false, true)) {
      windows.open.push_back(std::move(window));
    } else {
      windows.refused.push_back(dialog);
    }
  }
}

void HandleEvents() {
  for (const SDL_Event& event : TakeCapturedEvents()) {
    const uint32_t id = EventWindowId(event);
    // An earlier event may have closed a dialog: look its window up each time.
    for (const auto& window : Windows().open) {
      if (window->window_id() == id && WantsWindow(window->dialog())) {
        window->HandleEvent(event);
        break;
      }
    }
  }
}

}  // namespace

bool RenderModelessDialogs() {
  SyncWindows();
  ModelessWindows& windows = Windows();
  if (windows.open.empty() && windows.refused.empty()) return false;
  const bool modal_running = IsModalDialogRunning();
  if (!modal_running) {
    HandleEvents();
    // The modal loop delivers them while it runs; otherwise nobody else does.
    win::DispatchDialogMessages();
    SyncWindows();
  }
  if (windows.open.empty()) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - windows.last_frame >= kFrameInterval) {
    windows.last_frame = now;
    // Drawing runs the clicks of the frame, which may close dialogs: walk a copy of the list.
    std::vector<DialogWindow*> drawn;
    for (const auto& window : windows.open) drawn.push_back(window.get());
    for (DialogWindow* window : drawn) {
      if (WindowOf(window->dialog()) == window && WantsWindow(window->dialog())) {
        window->RenderFrame(!modal_running);
      }
    }
    SyncWindows();
  }
  return !windows.open.empty();
}

uint32_t ModelessDialogWindowId(win::Dialog* dialog) {
  DialogWindow* window = WantsWindow(dialog) ? WindowOf(dialog) : nullptr;
  return window ? window->window_id() : 0;
}

bool SnapshotModelessDialog(win::Dialog* dialog, std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!rgba || !width || !height) return false;
  DialogWindow* window = WantsWindow(dialog) ? WindowOf(dialog) : nullptr;
  if (!window) return false;
  window->RenderFrame(false, rgba);
  *width = window->width();
  *height = window->height();
  return !rgba->empty();
}

}  // namespace platform::imgui
