/*
 * Keeps framebuffer objects in a flat list searched by key. Get fills the list on demand, and
 * Forget must run when attached textures or renderbuffers are deleted: OpenGL may reuse their
 * names, and a stale entry would then match a new image's key.
 */
#include "platform/gfx/resources/framebuffer_cache.h"

#include <algorithm>

namespace platform::gfx {

GLuint FramebufferCache::Get(const GlApi& gl, const FramebufferKey& key) {
  // A hit returns without binding, so the caller has to bind the result itself.
  for (const auto& [known, framebuffer] : entries_) {
    if (known == key) return framebuffer;
  }
  GLuint framebuffer = 0;
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (key.colorTexture) {
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, key.colorTarget,
                            key.colorTexture, key.colorLevel);
  }
  if (key.depthRenderbuffer) {
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, key.depthAttachment, GL_RENDERBUFFER,
                               key.depthRenderbuffer);
  }
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // An incomplete framebuffer is not remembered, so asking for the same key again repeats the
  // attempt.
  if (!complete) {
    gl.DeleteFramebuffers(1, &framebuffer);
    return 0;
  }
  entries_.emplace_back(key, framebuffer);
  return framebuffer;
}

void FramebufferCache::Forget(const GlApi& gl, const std::vector<GLuint>& textures,
                              const std::vector<GLuint>& renderbuffers) {
  auto uses = [&](const FramebufferKey& key) {
    // Name 0 means no attachment, so it is never matched against the lists.
    return (key.colorTexture &&
            std::find(textures.begin(), textures.end(), key.colorTexture) != textures.end()) ||
           (key.depthRenderbuffer &&
            std::find(renderbuffers.begin(), renderbuffers.end(), key.depthRenderbuffer) !=
                renderbuffers.end());
  };
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (uses(it->first)) {
      gl.DeleteFramebuffers(1, &it->second);
      // Erasing invalidates the iterator; the returned one already points at the next entry.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void FramebufferCache::Clear(const GlApi& gl) {
  for (auto& entry : entries_) gl.DeleteFramebuffers(1, &entry.second);
  entries_.clear();
}

}  // namespace platform::gfx
