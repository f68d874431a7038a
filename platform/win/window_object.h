#pragma once
// Inside the platform layer only: what a window handle stands for.
#include <SDL.h>

#include "platform/win/window_handle.h"

namespace platform::win {

struct Window {
  SDL_Window* sdl = nullptr;  // created with SDL_WINDOW_OPENGL so the graphics layer can render into it
};

}  // namespace platform::win
