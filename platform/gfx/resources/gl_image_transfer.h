#pragma once
// Reading and writing rectangles of colour images that live in OpenGL (render targets, the back
// buffer), in the format's own memory layout. The device's context must be current; framebuffer
// bindings are left changed (tell the state cache), texture bindings and pixel-store state are
// kept.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/resources/format_table.h"
#include "platform/gfx/gl/gl_api.h"
#include "platform/win/types.h"

namespace platform::gfx {

struct GlImage {
  GLuint texture = 0;
  GLenum target = GL_TEXTURE_2D;  // or one cube face
  GLint level = 0;
};

// Rows of `rect`, top to bottom, `pitch` bytes apart.
void ReadGlImage(const GlApi& gl, const GlImage& image, const FormatInfo& format,
                 const platform::win::RECT& rect, uint8_t* pixels, size_t pitch);
void WriteGlImage(const GlApi& gl, const GlImage& image, const FormatInfo& format,
                  const platform::win::RECT& rect, const uint8_t* pixels, size_t pitch);

}  // namespace platform::gfx
