#pragma once
// The back buffer and its depth-stencil buffer, kept in a framebuffer object of their own size.
// Row 0 of the framebuffer is the top row of the Direct3D screen, so pixel coordinates, locked
// rows and (later) texture rows all keep Direct3D's order and the rasteriser's top-left rule
// falls on the edges where Direct3D puts it; presenting flips the picture into the window.
#include "platform/win/sdl_headers.h"

#include <cstdint>
#include <memory>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/resources/format_table.h"
#include "platform/gfx/gl/gl_api.h"
#include "platform/win/types.h"

namespace platform::gfx {

class SwapChain {
 public:
  // `depthFormat` D3DFMT_UNKNOWN: no depth-stencil buffer. Null when OpenGL refuses the formats.
  static std::unique_ptr<SwapChain> Create(const GlApi& gl, uint32_t width, uint32_t height,
                                           D3DFORMAT colorFormat, D3DFORMAT depthFormat);
  ~SwapChain();  // the owning context must be current
  SwapChain(const SwapChain&) = delete;
  SwapChain& operator=(const SwapChain&) = delete;

  // Forgets the OpenGL names without deleting them, for a context that cannot be made current.
  void Abandon() { framebuffer_ = colorTexture_ = depthBuffer_ = 0; }

  GLuint framebuffer() const { return framebuffer_; }
  GLuint colorTexture() const { return colorTexture_; }  // GL_TEXTURE_2D, one level
  GLuint depthBuffer() const { return depthBuffer_; }    // a renderbuffer; 0 without one
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  const FormatInfo& color() const { return *color_; }
  const FormatInfo* depth() const { return depth_; }  // null without a depth buffer

  // Copies `source` of the back buffer (all when null) onto `dest` of the window (all when
  // null) and shows it. Leaves framebuffer bindings and the scissor test changed.
  HRESULT Present(SDL_Window* window, const platform::win::RECT* source,
                  const platform::win::RECT* dest);

  // Colour pixels of a rectangle, rows top to bottom, tightly packed in the format's layout.
  // Leave framebuffer and texture bindings changed.
  void ReadColor(int x, int y, int width, int height, void* pixels);
  void WriteColor(int x, int y, int width, int height, const void* pixels);

 private:
  explicit SwapChain(const GlApi& gl) : gl_(gl) {}

  const GlApi& gl_;
  GLuint framebuffer_ = 0;
  GLuint colorTexture_ = 0;
  GLuint depthBuffer_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  const FormatInfo* color_ = nullptr;
  const FormatInfo* depth_ = nullptr;
};

}  // namespace platform::gfx
