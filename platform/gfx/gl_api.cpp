/*
 * Fills the table through SDL's lookup for the current context.
 */
#include "platform/gfx/gl_api.h"

#include <SDL.h>

namespace platform::gfx {

bool GlApi::Load() {
  bool complete = true;
// One null clears `complete` for good, yet later names are still looked up.
#define MARROWEN_GL_LOAD(type, name)                                \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  complete = complete && name != nullptr;
  MARROWEN_GL_FUNCTIONS(MARROWEN_GL_LOAD)
#undef MARROWEN_GL_LOAD
  return complete;
}

}  // namespace platform::gfx
