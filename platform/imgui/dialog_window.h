#pragma once
// One top-level dialog shown in its own SDL window with its own OpenGL context and ImGui
// context. Child dialogs (tab pages) are drawn inside their parent's window.
#include "platform/win/sdl_headers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/imgui/dialog_drawing.h"
#include "platform/imgui/dialog_font.h"
#include "platform/win/dialog_object.h"

struct ImGuiContext;

namespace platform::imgui {

class DialogWindow {
 public:
  // Null when SDL's video, the window or its OpenGL context cannot be had. A hidden window is
  // drawn but never shown (snapshots). A modal dialog's window is centred on the screen; a
  // `placed` one (modeless dialogs) stands where the dialog's rectangle says and follows it.
  static std::unique_ptr<DialogWindow> Open(win::Dialog* dialog, bool hidden, bool placed = false);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  win::Dialog* dialog() const { return dialog_; }
  uint32_t window_id() const { return window_id_; }

  // An event addressed to this window: the dialog's accelerators, keys Enter and Escape, the
  // close box, moves of a placed window, and ImGui's input.
  void HandleEvent(const SDL_Event& event);
  // Draws one frame and presents it; `interactive` false (a modal dialog above this one) keeps
  // the pointer away. With `pixels`, the frame is read back first (RGBA rows, top row first).
  void RenderFrame(bool interactive, std::vector<uint8_t>* pixels = nullptr);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  DialogWindow() = default;
  void SyncWindowToDialog();
  void RunActions();

  win::Dialog* dialog_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  uint32_t window_id_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool placed_ = false;
  int x_ = 0;  // where a placed window stands on the screen
  int y_ = 0;
  std::wstring shown_title_;
  bool backend_ready_ = false;
  DialogFonts fonts_;
  DrawState state_;
  std::vector<std::function<void()>> actions_;
};

}  // namespace platform::imgui
