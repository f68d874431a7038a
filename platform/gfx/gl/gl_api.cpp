/*
 * Fills the function table for the current context, attempting every entry.
 */
#include "platform/gfx/gl/gl_api.h"

#include "platform/gfx/gl/gl_entry_point.h"

namespace platform::gfx {

bool GlApi::Load() {
  bool complete = true;
  MARROWEN_GL_FUNCTIONS(MARROWEN_GL_LOAD_ENTRY)
  return complete;
}

}  // namespace platform::gfx
