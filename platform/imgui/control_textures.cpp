/*
 * Keeps one OpenGL texture per control that shows an image and hands it to ImGui as a texture id.
 * Get marks the control's entry as used and uploads when the entry has no texture or its serial
 * differs from the control's; EndFrame then drops the entries left unmarked and clears the marks
 * for the next frame. A control that is not drawn for a frame therefore loses its texture and is
 * uploaded again when it returns.
 */
#include "platform/imgui/control_textures.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace platform::imgui {
namespace {

// The OpenGL calls made here, looked up through SDL like the rest of the dialog windows' own.
struct TextureCalls {
  void (*GenTextures)(GLsizei, GLuint*) = nullptr;
  void (*DeleteTextures)(GLsizei, const GLuint*) = nullptr;
  void (*BindTexture)(GLenum, GLuint) = nullptr;
  void (*TexParameteri)(GLenum, GLenum, GLint) = nullptr;
  void (*PixelStorei)(GLenum, GLint) = nullptr;
  void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;

  // One missing entry point turns uploading off, since the callers use the pointers without
  // checking them singly.
  bool ok() const { return GenTextures && DeleteTextures && BindTexture && TexParameteri && PixelStorei && TexImage2D; }
};

template <typename Function>
void Find(Function& function, const char* name) {
  function = reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

const TextureCalls& TextureGl() {
  // Looked up once, at the first call; the callers test for a current context before they come
  // here, as the lookup may need one.
  static const TextureCalls calls = [] {
    TextureCalls found;
    Find(found.GenTextures, "glGenTextures");
    Find(found.DeleteTextures, "glDeleteTextures");
    Find(found.BindTexture, "glBindTexture");
    Find(found.TexParameteri, "glTexParameteri");
    Find(found.PixelStorei, "glPixelStorei");
    Find(found.TexImage2D, "glTexImage2D");
    return found;
  }();
  return calls;
}

}  // namespace

ImTextureID ControlTextures::Get(const win::DialogControl& control) {
  const win::ControlImage& image = control.picture;
  if (image.rgba.empty() || !SDL_GL_GetCurrentContext() || !TextureGl().ok()) return nullptr;
  const TextureCalls& gl = TextureGl();
  Entry& entry = entries_[&control];
  entry.used = true;
  if (entry.texture != 0 && entry.serial == control.picture_serial) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(entry.texture));
  }
  // A changed picture keeps its texture name and just gets new contents.
  if (entry.texture == 0) gl.GenTextures(1, &entry.texture);
  if (entry.texture == 0) return nullptr;
  gl.BindTexture(GL_TEXTURE_2D, entry.texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                image.rgba.data());
  gl.BindTexture(GL_TEXTURE_2D, 0);
  entry.serial = control.picture_serial;
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(entry.texture));
}

void ControlTextures::EndFrame() {
  const bool can_delete = SDL_GL_GetCurrentContext() && TextureGl().ok();
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.used) {
      it->second.used = false;
      ++it;
      continue;
    }
    if (can_delete && it->second.texture != 0) TextureGl().DeleteTextures(1, &it->second.texture);
    // erase returns the next position; the erased iterator must not be advanced.
    it = entries_.erase(it);
  }
}

}  // namespace platform::imgui
