#pragma once
// Generated programs, compiled on first use and kept for the context's life.
#include <map>

#include "platform/gfx/gl_api.h"
#include "platform/gfx/shader_generator.h"

namespace platform::gfx {

struct FixedFunctionProgram {
  GLuint program = 0;
  GLint screenToClip = -1;
  GLint alphaRef = -1;  // -1 when the program has no alpha test
};

class ShaderCache {
 public:
  explicit ShaderCache(const GlApi& gl) : gl_(gl) {}
  ~ShaderCache();  // the owning context must be current
  ShaderCache(const ShaderCache&) = delete;
  ShaderCache& operator=(const ShaderCache&) = delete;

  // Forgets the programs without deleting them, for a context that cannot be made current.
  void Abandon() { programs_.clear(); }

  // Null when the key cannot be generated or the program does not build.
  const FixedFunctionProgram* Get(const FixedFunctionKey& key);

 private:
  const GlApi& gl_;
  std::map<FixedFunctionKey, FixedFunctionProgram> programs_;
};

}  // namespace platform::gfx
