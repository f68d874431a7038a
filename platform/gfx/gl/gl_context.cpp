/*
 * Creates a 3.3 core context with its entry points loaded, and makes it current again only when
 * the count of context changes shows that it may have been displaced.
 */
#include "platform/gfx/gl/gl_context.h"

#include "platform/win/window_object.h"

namespace platform::gfx {

GlContext::GlContext(SDL_Window* window, SDL_GLContext context)
    : window_(window), context_(context), owner_(std::this_thread::get_id()) {}

std::unique_ptr<GlContext> GlContext::Create(SDL_Window* window) {
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return nullptr;
  // SDL applies these attributes when a context is created, so they have to be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GLContext context = win::CreateGlContext(window);
  if (!context) return nullptr;
  std::unique_ptr<GlContext> result(new GlContext(window, context));
  if (!result->gl_.Load()) return nullptr;
  // The new context is current now, so the next MakeCurrent can return without asking SDL.
  result->currentAt_ = win::GlContextChanges();
  return result;
}

std::unique_ptr<GlContext> GlContext::Create(HWND window) {
  return Create(window != nullptr ? window->sdl : nullptr);
}

GlContext::~GlContext() {
  if (SDL_GL_GetCurrentContext() == context_) win::MakeGlContextCurrent(window_, nullptr);
  win::DeleteGlContext(context_);
}

void GlContext::Swap() { SDL_GL_SwapWindow(window_); }

bool GlContext::MakeCurrentAgain() {
  // The count may have moved while this context stayed current, so it is switched only if needed.
  if (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window_) {
    if (win::MakeGlContextCurrent(window_, context_) != 0) return false;
  }
  currentAt_ = win::GlContextChanges();
  return true;
}

}  // namespace platform::gfx
