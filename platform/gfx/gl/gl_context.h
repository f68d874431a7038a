#pragma once
// An OpenGL 3.3 core context on an SDL window. It belongs to the thread that made it: only that
// thread may make it current, which every call into the device checks.
#include "platform/win/sdl_headers.h"

#include <memory>
#include <thread>

#include "platform/gfx/gl/gl_api.h"
#include "platform/win/gl_current_context.h"
#include "platform/win/window_handle.h"

namespace platform::gfx {

class GlContext {
 public:
  // Null when the window cannot carry such a context or an entry point is missing.
  static std::unique_ptr<GlContext> Create(SDL_Window* window);
  static std::unique_ptr<GlContext> Create(HWND window);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // False on any thread but the owner's, or when SDL refuses. Asks SDL only when a context was
  // made, deleted or switched since this one was last found current.
  bool MakeCurrent() {
    if (std::this_thread::get_id() != owner_) return false;
    return currentAt_ == win::GlContextChanges() || MakeCurrentAgain();
  }
  // Shows what was drawn into the window's default framebuffer.
  void Swap();
  const GlApi& gl() const { return gl_; }
  SDL_Window* window() const { return window_; }

 private:
  GlContext(SDL_Window* window, SDL_GLContext context);
  bool MakeCurrentAgain();

  SDL_Window* window_;
  SDL_GLContext context_;
  std::thread::id owner_;
  uint64_t currentAt_ = 0;  // the count of context changes when this one was last current
  GlApi gl_;
};

// Keeps whatever context was current on this thread and makes it current again on leaving.
class CurrentContextKeeper {
 public:
  CurrentContextKeeper()
      : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {}
  ~CurrentContextKeeper() { Restore(); }
  // Makes the kept context current again while the keeper lives on.
  void Restore() const {
    if (context_) win::MakeGlContextCurrent(window_, context_);
  }
  CurrentContextKeeper(const CurrentContextKeeper&) = delete;
  CurrentContextKeeper& operator=(const CurrentContextKeeper&) = delete;

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

}  // namespace platform::gfx
