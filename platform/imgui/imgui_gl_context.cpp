/*
 * Looks up a few OpenGL entry points, sets the attributes for new contexts, and finishes a frame
 * that ImGui has already built. PresentImGuiFrame makes no context current itself: the window's
 * OpenGL context and the ImGui context holding the draw data must both be current when it is
 * called. Code that switches contexts holds a ContextKeeper meanwhile, whose destructor restores
 * what its constructor found.
 */
#include "platform/imgui/imgui_gl_context.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstring>

#include "platform/imgui/menu_hosts.h"
#include "platform/win/gl_current_context.h"

namespace platform::imgui {
namespace {

template <typename Function>
void Load(Function& function, const char* name) {
  function = reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

}  // namespace

const GlCalls& Gl() {
  static GlCalls calls;
  if (!calls.ok()) {
    Load(calls.Viewport, "glViewport");
    Load(calls.ClearColor, "glClearColor");
    Load(calls.Clear, "glClear");
    Load(calls.ReadPixels, "glReadPixels");
    Load(calls.ReadBuffer, "glReadBuffer");
  }
  return calls;
}

// SDL reads these when a window and its context are created, so they must be set before that; an
// existing context does not change.
void SetGlAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

void PresentImGuiFrame(SDL_Window* window, int width, int height, const float (&clear)[3],
                       std::vector<uint8_t>* pixels) {
  int drawable_width = width;
  int drawable_height = height;
  SDL_GL_GetDrawableSize(window, &drawable_width, &drawable_height);
  const GlCalls& gl = Gl();
  gl.Viewport(0, 0, drawable_width, drawable_height);
  gl.ClearColor(clear[0], clear[1], clear[2], 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // A pop-up menu opened over the window is drawn over it.
  PaintMenuOverlay(window);
  if (pixels && drawable_width > 0 && drawable_height > 0) {
    const size_t row = static_cast<size_t>(drawable_width) * 4;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(drawable_height));
    // The read has to precede the swap, which leaves the back buffer's contents undefined.
    gl.ReadBuffer(GL_BACK);
    gl.ReadPixels(0, 0, drawable_width, drawable_height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    pixels->resize(flipped.size());
    // OpenGL returns the bottom row first: with a height of 3, output row 0 comes from row 2.
    for (int y = 0; y < drawable_height; ++y) {
      std::memcpy(pixels->data() + row * static_cast<size_t>(y),
                  flipped.data() + row * static_cast<size_t>(drawable_height - 1 - y), row);
    }
  }
  SDL_GL_SwapWindow(window);
}

ContextKeeper::ContextKeeper()
    : window_(SDL_GL_GetCurrentWindow()), gl_(SDL_GL_GetCurrentContext()), imgui_(ImGui::GetCurrentContext()) {}

ContextKeeper::~ContextKeeper() {
  // A caller without an OpenGL context gets none restored, while the ImGui context is put back
  // even when it was null.
  if (gl_) win::MakeGlContextCurrent(window_, gl_);
  ImGui::SetCurrentContext(imgui_);
}

}  // namespace platform::imgui
