/*
 * Fills the entry-point table by expanding the header's function list once per name.
 */
#include "platform/gfx/effect/d3dx_effect_gl.h"

#include "platform/gfx/gl/gl_entry_point.h"

namespace platform::gfx {

bool EffectGlApi::Load() {
  bool complete = true;
  MARROWEN_GL_EFFECT_FUNCTIONS(MARROWEN_GL_LOAD_ENTRY)
  return complete;
}

}  // namespace platform::gfx
