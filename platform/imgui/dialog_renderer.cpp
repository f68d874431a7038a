#include "platform/imgui/dialog_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/imgui/dialog_window.h"
#include "platform/imgui/event_capture.h"
#include "platform/imgui/modeless_dialogs.h"
#include "platform/win/dialog_input.h"
#include "platform/win/end_session.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/pump_hooks.h"

namespace platform::imgui {
namespace {

// A frame every 10 ms is smooth enough for dialogs and leaves the processor alone.
constexpr Uint32 kFrameDelayMs = 10;
// Messages of other windows handled per frame, so a message that stays queued cannot hold the
// dialog up.
constexpr int kMessagesPerFrame = 64;

// The open modal dialogs, innermost last.
std::vector<DialogWindow*>& Stack() {
  static std::vector<DialogWindow*> stack;
  return stack;
}

bool IsInputMessage(win::UINT message) {
  return (message >= win::WM_KEYFIRST && message <= win::WM_KEYLAST) ||
         (message >= win::WM_MOUSEFIRST && message <= win::WM_MOUSELAST) || message == win::WM_NCMOUSEMOVE ||
         message == win::WM_CLOSE;
}

// The rest of the program keeps its timers and painting while the dialog is up; its windows
// take no input, as windows disabled behind a modal dialog.
void DispatchOtherMessages(win::Dialog* dialog) {
  win::MSG message;
  for (int n = 0; n < kMessagesPerFrame && win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE); ++n) {
    if (message.message == win::WM_QUIT) {
      win::PostQuitMessage(static_cast<int>(message.wParam));
      win::EndDialog(dialog, win::IDCANCEL);
      return;
    }
    if (IsInputMessage(message.message)) continue;
    win::DispatchMessage(&message);
  }
}

bool Running(win::Dialog* dialog) { return win::IsWindow(dialog) && !win::IsDialogEnded(dialog, nullptr); }

}  // namespace

// A loop installed by someone else (a test driving the dialogs) stays in charge, and then the
// modeless dialogs are left to it as well.
void InstallDialogRenderer() {
  win::ModalDialogLoop previous = win::SetModalDialogLoop(&RunModalDialog);
  if (previous && previous != &RunModalDialog) {
    win::SetModalDialogLoop(previous);
    return;
  }
  win::MessagePumpHook hook = win::SetMessagePumpHook(&RenderModelessDialogs);
  if (hook && hook != &RenderModelessDialogs) win::SetMessagePumpHook(hook);
}

bool IsModalDialogRunning() { return !Stack().empty(); }

win::INT_PTR RunModalDialog(win::Dialog* dialog) {
  std::unique_ptr<DialogWindow> window = DialogWindow::Open(dialog, false);
  if (!window) return -1;
  Stack().push_back(window.get());
  while (Running(dialog)) {
    // The end of the session cannot be refused: no dialog procedure gets to ask anything.
    if (win::EndSessionRequested()) {
      win::EndDialog(dialog, win::IDCANCEL);
      break;
    }
    if (TakeQuitRequest()) win::CloseDialogBox(dialog);
    for (const SDL_Event& event : TakeCapturedEvents()) {
      // Windows below the innermost dialog ignore the user until it has ended.
      if (EventWindowId(event) == window->window_id() && Running(dialog)) window->HandleEvent(event);
    }
    if (!Running(dialog)) break;
    DispatchOtherMessages(dialog);
    win::DispatchDialogMessages();
    if (!Running(dialog)) break;
    for (DialogWindow* open : Stack()) open->RenderFrame(open == window.get());
    SDL_Delay(kFrameDelayMs);
  }
  std::erase(Stack(), window.get());
  win::INT_PTR result = 0;
  win::IsDialogEnded(dialog, &result);
  return result;
}

bool SnapshotDialog(win::Dialog* dialog, std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!rgba || !width || !height) return false;
  std::unique_ptr<DialogWindow> window = DialogWindow::Open(dialog, true);
  if (!window) return false;
  // The first frame builds the fonts and lays out ImGui's windows; the next one is complete.
  window->RenderFrame(false);
  window->RenderFrame(false, rgba);
  *width = window->width();
  *height = window->height();
  return !rgba->empty();
}

}  // namespace platform::imgui
