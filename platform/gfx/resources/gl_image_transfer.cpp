/*
 * Moves pixel rectangles between client memory and an OpenGL texture image, reading through a
 * temporary framebuffer and writing with a texture sub-image update. Both directions take the row
 * stride from `pitch`, turned from bytes into pixels.
 */
#include "platform/gfx/resources/gl_image_transfer.h"

namespace platform::gfx {

void ReadGlImage(const GlApi& gl, const GlImage& image, const FormatInfo& format,
                 const platform::win::RECT& rect, uint8_t* pixels, size_t pitch) {
  // The image is attached to a throwaway framebuffer because glReadPixels reads from a
  // framebuffer, not from a texture.
  GLuint framebuffer = 0;
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image.target, image.texture,
                          image.level);
  gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL counts the row length in pixels: a pitch of 400 at 4 bytes per pixel gives 100. The
  // pitch must be a whole number of pixels, or the division drops the rest and the rows drift.
  gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / format.bytesPerPixel));
  gl.ReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                format.pixelFormat, format.pixelType, pixels);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &framebuffer);
}

void WriteGlImage(const GlApi& gl, const GlImage& image, const FormatInfo& format,
                  const platform::win::RECT& rect, const uint8_t* pixels, size_t pitch) {
  // A cube face is an upload target but not a binding point, so the query and the bind use the
  // whole cube map while TexSubImage2D below gets the face itself.
  const GLenum binding = image.target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D
                                                       : GL_TEXTURE_BINDING_CUBE_MAP;
  const GLenum bindTarget = image.target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
  GLint previous = 0;
  gl.GetIntegerv(binding, &previous);
  gl.BindTexture(bindTarget, image.texture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / format.bytesPerPixel));
  gl.TexSubImage2D(image.target, image.level, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, format.pixelFormat, format.pixelType, pixels);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl.BindTexture(bindTarget, static_cast<GLuint>(previous));
}

}  // namespace platform::gfx
