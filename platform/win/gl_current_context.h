#pragma once
// Changes of this thread's current OpenGL context. The graphics device checks at every call that
// its context is current; asking SDL costs two thread-local lookups inside SDL, so the device
// compares a count instead, which every change made through these functions raises. Whatever in
// the platform layer makes, deletes or switches a context (the device, the menus, the dialog
// windows) goes through them.
#include <cstdint>

#include "platform/win/sdl_headers.h"

namespace platform::win {

namespace detail {
inline thread_local uint64_t t_gl_context_changes = 1;
}  // namespace detail

// Raised by every change below on this thread; never 0.
inline uint64_t GlContextChanges() { return detail::t_gl_context_changes; }

inline int MakeGlContextCurrent(SDL_Window* window, SDL_GLContext context) {
  ++detail::t_gl_context_changes;
  return SDL_GL_MakeCurrent(window, context);
}

// SDL makes a new context current.
inline SDL_GLContext CreateGlContext(SDL_Window* window) {
  ++detail::t_gl_context_changes;
  return SDL_GL_CreateContext(window);
}

// Deleting the current context leaves none current.
inline void DeleteGlContext(SDL_GLContext context) {
  ++detail::t_gl_context_changes;
  SDL_GL_DeleteContext(context);
}

}  // namespace platform::win
