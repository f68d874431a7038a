/*
 * Looks up a list of OpenGL functions through SDL and stores their pointers, going on past a
 * missing one but then returning false.
 */
#include "platform/gfx/d3dx_effect_gl.h"

#include <SDL.h>

namespace platform::gfx {

bool EffectGlApi::Load() {
  bool complete = true;
#define MARROWEN_GL_EFFECT_LOAD(type, name)                         \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  complete = complete && name != nullptr;
  MARROWEN_GL_EFFECT_FUNCTIONS(MARROWEN_GL_EFFECT_LOAD)
#undef MARROWEN_GL_EFFECT_LOAD
  return complete;
}

}  // namespace platform::gfx
