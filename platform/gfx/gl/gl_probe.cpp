#include "platform/gfx/gl/gl_probe.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/gfx/gl/gl_context.h"

namespace platform::gfx {
namespace {

constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;

std::string GlString(const GlApi& gl, GLenum name) {
  const GLubyte* text = gl.GetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

GlProbe Probe() {
  GlProbe probe;
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return probe;
  {
    CurrentContextKeeper keeper;
    if (std::unique_ptr<GlContext> context = GlContext::Create(window)) {
      const GlApi& gl = context->gl();
      probe.available = true;
      probe.renderer = GlString(gl, GL_RENDERER);
      probe.version = GlString(gl, GL_VERSION);
      gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &probe.maxTextureSize);
      gl.GetIntegerv(GL_MAX_DRAW_BUFFERS, &probe.maxDrawBuffers);
      // Without the anisotropic-filtering extension the query is an invalid enum and leaves
      // the value alone.
      GLint anisotropy = 1;
      gl.GetIntegerv(kMaxTextureMaxAnisotropy, &anisotropy);
      while (gl.GetError() != GL_NO_ERROR) {
      }
      probe.maxAnisotropy = std::max(anisotropy, 1);
    }
  }
  SDL_DestroyWindow(window);
  return probe;
}

}  // namespace

GlProbe ProbeOpenGl() {
  // A failed probe is asked again next time: the display may have come up since.
  static std::mutex mutex;
  static GlProbe probe;
  std::lock_guard<std::mutex> lock(mutex);
  if (!probe.available) probe = Probe();
  return probe;
}

}  // namespace platform::gfx
