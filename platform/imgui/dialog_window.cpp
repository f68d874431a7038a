/*
 * Shows one dialog in an SDL window of its own, with a separate OpenGL and ImGui context. Open
 * sets these up, HandleEvent feeds in user input, and RenderFrame first brings the window in line
 * with the dialog, then draws it. Actions queued during drawing run at the end of RenderFrame,
 * once the frame is finished. Title, size and position are cached so that changes on the dialog's
 * side can be told from what is already shown.
 */
#include "platform/imgui/dialog_window.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cfloat>
#include <utility>

#include "platform/codepage/codepage.h"
#include "platform/imgui/event_capture.h"
#include "platform/imgui/imgui_gl_context.h"
#include "platform/imgui/menu_hosts.h"
#include "platform/win/dialog_accelerators.h"
#include "platform/win/dialog_input.h"
#include "platform/win/gl_current_context.h"
#include "platform/win/key_map.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window_object.h"

namespace platform::imgui {
namespace {

std::string TitleUtf8(const std::wstring& title) { return codepage::wide_to_utf8(title); }

}  // namespace

// With placed set, the window opens at the dialog's own position and the two follow each other;
// otherwise it is centred and the dialog takes over the position it got.
std::unique_ptr<DialogWindow> DialogWindow::Open(win::Dialog* dialog, bool hidden, bool placed) {
  if (!win::IsWindow(dialog)) return nullptr;
  std::string error;
  if (!win::EnsureVideo(&error)) return nullptr;
  std::unique_ptr<DialogWindow> window(new DialogWindow());
  window->dialog_ = dialog;
  // An empty or inverted rectangle still gives a window of at least one pixel. A rectangle from
  // (100, 50) to (420, 290) gives 320 by 240.
  window->width_ = std::max(1, static_cast<int>(dialog->rect.right - dialog->rect.left));
  window->height_ = std::max(1, static_cast<int>(dialog->rect.bottom - dialog->rect.top));
  window->shown_title_ = dialog->title;
  window->placed_ = placed;
  const int x = placed ? static_cast<int>(dialog->rect.left) : SDL_WINDOWPOS_CENTERED;
  const int y = placed ? static_cast<int>(dialog->rect.top) : SDL_WINDOWPOS_CENTERED;

  ContextKeeper keeper;
  // SDL takes the attributes into account when it creates the window and context, so they come
  // first.
  SetGlAttributes();
  const Uint32 flags = SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  window->window_ = SDL_CreateWindow(TitleUtf8(dialog->title).c_str(), x, y, window->width_, window->height_,
                                     flags);
  if (!window->window_) return nullptr;
  window->gl_ = win::CreateGlContext(window->window_);
  if (!window->gl_ || win::MakeGlContextCurrent(window->window_, window->gl_) != 0 || !Gl().ok()) {
    if (window->gl_) win::DeleteGlContext(window->gl_);
    SDL_DestroyWindow(window->window_);
    return nullptr;
  }
  // Swaps do not wait for the display; otherwise each open dialog drawn in a loop pass could add
  // its own wait.
  SDL_GL_SetSwapInterval(0);
  window->window_id_ = SDL_GetWindowID(window->window_);

  window->imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(window->imgui_);
  ImGuiIO& io = ImGui::GetIO();
  // Keeps ImGui from writing its settings file.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.WindowBorderSize = 0;
  style.FrameRounding = 0;
  style.Colors[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
  ImGui_ImplSDL2_InitForOpenGL(window->window_, window->gl_);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  if (placed) {
    window->x_ = x;
    window->y_ = y;
  } else {
    int shown_x = 0;
    int shown_y = 0;
    // A centred 320 by 240 window shown at (800, 420) gives the dialog the rectangle (800, 420,
    // 1120, 660).
    SDL_GetWindowPosition(window->window_, &shown_x, &shown_y);
    dialog->rect = {shown_x, shown_y, shown_x + window->width_, shown_y + window->height_};
  }
  CaptureWindowEvents(window->window_id_);
  // A pop-up menu opened over the dialog is drawn in its window, which the menu has drawn again.
  DialogWindow* shown = window.get();
  // The raw pointer stays good when the unique_ptr is moved, and the destructor withdraws the host
  // before anything else.
  SetDialogMenuHost(window->window_, [shown] { shown->RenderFrame(false); });
  return window;
}

// Menu host and event capture go first, so neither refers to a window being torn down. The ImGui
// backends then shut down while both contexts are current, since they release OpenGL objects, and
// the OpenGL context goes before its window.
DialogWindow::~DialogWindow() {
  ForgetDialogMenuHost(window_);
  ReleaseWindowEvents(window_id_);
  {
    ContextKeeper keeper;
    win::MakeGlContextCurrent(window_, gl_);
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imgui_);
  }
  // The keeper may have made this context current again when it was current before.
  if (SDL_GL_GetCurrentContext() == gl_) win::MakeGlContextCurrent(window_, nullptr);
  if (ImGui::GetCurrentContext() == imgui_) ImGui::SetCurrentContext(nullptr);
  win::DeleteGlContext(gl_);
  SDL_DestroyWindow(window_);
}

// ImGui sees the event first, whatever the dialog then does with it. Keys are offered to the
// accelerators before Enter and Escape get their dialog meaning.
void DialogWindow::HandleEvent(const SDL_Event& event) {
  ContextKeeper keeper;
  ImGui::SetCurrentContext(imgui_);
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
    win::CloseDialogBox(dialog_);
    return;
  }
  // Updating x_ and y_ together with the rectangle keeps SyncWindowToDialog from taking the user's
  // move for one made by the program.
  if (placed_ && event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MOVED &&
      win::IsWindow(dialog_)) {
    // The user moved the window: the dialog stands where it is shown.
    x_ = event.window.data1;
    y_ = event.window.data2;
    dialog_->rect = {x_, y_, x_ + width_, y_ + height_};
    return;
  }
  // Repeats are dropped, so holding Enter down presses the button once.
  if (event.type != SDL_KEYDOWN || event.key.repeat) return;
  if (const win::KeyMapping* key = win::FindKeyMapping(event.key.keysym.scancode)) {
    const Uint16 held = event.key.keysym.mod;
    const uint8_t modifiers = ((held & KMOD_SHIFT) ? win::FSHIFT : 0) | ((held & KMOD_CTRL) ? win::FCONTROL : 0) |
                              ((held & KMOD_ALT) ? win::FALT : 0);
    if (win::PressDialogAccelerator(dialog_, key->virtual_key, modifiers)) return;
  }
  const bool popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  switch (event.key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // The flag was left by the last frame drawn, since events are handled between frames.
      if (!popup_open && !state_.edit_takes_return) win::PressDialogKey(dialog_, win::VK_RETURN);
      break;
    case SDLK_ESCAPE:
      // An open drop-down list takes Escape for itself.
      if (!popup_open) win::PressDialogKey(dialog_, win::VK_ESCAPE);
      break;
    default:
      break;
  }
}

// Carries changes the program made to the dialog over to the window. Comparing with the cached
// values limits the SDL calls to real changes.
void DialogWindow::SyncWindowToDialog() {
  if (dialog_->title != shown_title_) {
    shown_title_ = dialog_->title;
    SDL_SetWindowTitle(window_, TitleUtf8(shown_title_).c_str());
  }
  // Must clamp as Open does, or an empty rectangle would look like a change on every frame.
  const int width = std::max(1, static_cast<int>(dialog_->rect.right - dialog_->rect.left));
  const int height = std::max(1, static_cast<int>(dialog_->rect.bottom - dialog_->rect.top));
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    SDL_SetWindowSize(window_, width_, height_);
  }
  if (placed_ && (dialog_->rect.left != x_ || dialog_->rect.top != y_)) {
    x_ = static_cast<int>(dialog_->rect.left);
    y_ = static_cast<int>(dialog_->rect.top);
    SDL_SetWindowPosition(window_, x_, y_);
  }
}

void DialogWindow::RenderFrame(bool interactive, std::vector<uint8_t>* pixels) {
  if (!win::IsWindow(dialog_)) return;
  {
    ContextKeeper keeper;
    win::MakeGlContextCurrent(window_, gl_);
    ImGui::SetCurrentContext(imgui_);
    SyncWindowToDialog();
    ImGuiIO& io = ImGui::GetIO();

    // Text is noted and the atlas rebuilt before the frame begins, because ImGui does not allow
    // fonts to change within one.
    NoteDialogText(dialog_, fonts_);
    if (fonts_.NeedsRebuild()) {
      // Before the first frame there is no texture to replace; the backend's first NewFrame makes
      // it from the atlas just built.
      if (backend_ready_) ImGui_ImplOpenGL3_DestroyFontsTexture();
      fonts_.Rebuild(io.Fonts);
      if (backend_ready_) ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    backend_ready_ = true;
    // Hides the mouse from a window that must not react. This sits after the backend's NewFrame,
    // which can write mouse state, and before ImGui::NewFrame, which reads it.
    if (!interactive) {
      io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
      for (bool& down : io.MouseDown) down = false;
      io.MouseWheel = 0;
      io.MouseWheelH = 0;
    }
    ImGui::NewFrame();

    state_.fonts = &fonts_;
    state_.actions = &actions_;
    state_.interactive = interactive;
    state_.edit_takes_return = false;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width_), static_cast<float>(height_)));
    // Without padding, the ImGui window's contents start at the window's corner, matching the
    // dialog's pixel coordinates.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(240, 240, 240, 255));
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    DrawDialogTree(dialog_, ImVec2(0, 0), state_);
    DrawHint(dialog_, state_);
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::Render();

    // The background is the same grey as the ImGui window's, 240 of 255 in each channel.
    PresentImGuiFrame(window_, width_, height_, {240 / 255.0f, 240 / 255.0f, 240 / 255.0f}, pixels);
  }
  // Runs outside the block, after the frame has ended and the keeper is gone, since an action may
  // open another dialog that draws with its own contexts.
  RunActions();
}

void DialogWindow::RunActions() {
  // The queue is emptied before anything runs. An action that starts a nested modal loop gets this
  // window drawn again, which comes back here; it must neither repeat these actions nor alter the
  // list being walked.
  std::vector<std::function<void()>> actions = std::exchange(actions_, {});
  for (auto& action : actions) action();
}

}  // namespace platform::imgui
