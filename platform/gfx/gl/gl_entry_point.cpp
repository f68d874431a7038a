/*
 * Forwards to SDL, keeping its include out of the header.
 */
#include "platform/gfx/gl/gl_entry_point.h"

#include <SDL.h>

namespace platform::gfx {

void* GlEntryPoint(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace platform::gfx
