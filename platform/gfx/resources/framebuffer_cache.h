#pragma once
// Framebuffer objects for the pairs of colour image and depth-stencil buffer drawn into, made
// once per pair and dropped when either OpenGL object is deleted.
#include <utility>
#include <vector>

#include "platform/gfx/gl/gl_api.h"

namespace platform::gfx {

struct FramebufferKey {
  GLuint colorTexture = 0;  // 0: no colour attachment
  GLenum colorTarget = GL_TEXTURE_2D;
  GLint colorLevel = 0;
  GLuint depthRenderbuffer = 0;  // 0: no depth attachment
  GLenum depthAttachment = GL_DEPTH_ATTACHMENT;
  bool operator==(const FramebufferKey&) const = default;
};

class FramebufferCache {
 public:
  // The framebuffer of `key`, made now when new; 0 when OpenGL finds it incomplete. Leaves the
  // framebuffer binding changed when it makes one. Context current.
  GLuint Get(const GlApi& gl, const FramebufferKey& key);
  // The framebuffer of `key` if made already, else 0; binds nothing.
  GLuint Find(const FramebufferKey& key) const {
    for (const auto& [known, framebuffer] : entries_) {
      if (known == key) return framebuffer;
    }
    return 0;
  }
  // Drops (and deletes) the framebuffers that use any of these names. Context current.
  void Forget(const GlApi& gl, const std::vector<GLuint>& textures,
              const std::vector<GLuint>& renderbuffers);
  void Clear(const GlApi& gl);
  // Forgets the names without deleting them, for a context that cannot be made current.
  void Abandon() { entries_.clear(); }

 private:
  std::vector<std::pair<FramebufferKey, GLuint>> entries_;
};

}  // namespace platform::gfx
