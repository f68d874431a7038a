#pragma once
// What the menus and the dialog windows share to draw with their own OpenGL and ImGui contexts:
// the few OpenGL calls made besides ImGui's backend, and a keeper that gives the caller its
// contexts back.
#include "platform/win/sdl_headers.h"
#include <SDL_opengl.h>

#include <cstdint>
#include <vector>

struct ImGuiContext;

namespace platform::imgui {

struct GlCalls {
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void (*Clear)(GLbitfield) = nullptr;
  void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
  void (*ReadBuffer)(GLenum) = nullptr;
  bool ok() const { return Viewport && ClearColor && Clear && ReadPixels && ReadBuffer; }
};

// Looked up through SDL on first use (again while any is missing).
const GlCalls& Gl();

// Asks for the OpenGL 3.3 core, double-buffered context the ImGui backend draws with.
void SetGlAttributes();

// Clears the current drawable of `window` to the colour, lets ImGui's backend draw its last
// frame, copies the result top row first into `pixels` (RGBA) when asked, and swaps.
void PresentImGuiFrame(SDL_Window* window, int width, int height, const float (&clear)[3],
                       std::vector<uint8_t>* pixels);

// Whatever OpenGL and ImGui context the caller had is current again on leaving: the graphics
// device's context must not notice the menus or dialogs.
class ContextKeeper {
 public:
  ContextKeeper();
  ~ContextKeeper();
  ContextKeeper(const ContextKeeper&) = delete;
  ContextKeeper& operator=(const ContextKeeper&) = delete;

 private:
  SDL_Window* window_;
  SDL_GLContext gl_;
  ImGuiContext* imgui_;
};

}  // namespace platform::imgui
