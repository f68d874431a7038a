#pragma once
// Generated programs, compiled on first use and kept for the context's life.
#include <cstdint>
#include <map>

#include "platform/gfx/gl/gl_api.h"
#include "platform/gfx/fixed_function/shader_generator.h"

namespace platform::gfx {

// Where the values of a generated program go; -1 for uniforms the program does not use.
struct FixedFunctionUniforms {
  GLint screenToClip = -1;
  GLint pixelOffset = -1;
  GLint world = -1;
  GLint view = -1;
  GLint projection = -1;
  GLint normalMatrix = -1;
  GLint textureMatrix = -1;
  GLint clipPlane = -1;
  GLint fogParams = -1;
  GLint fogUseW = -1;
  GLint fogColor = -1;
  GLint lightDiffuse = -1;
  GLint lightSpecular = -1;
  GLint lightAmbient = -1;
  GLint lightPosition = -1;
  GLint lightDirection = -1;
  GLint lightAttenuation = -1;
  GLint lightSpot = -1;
  GLint materialDiffuse = -1;
  GLint materialAmbient = -1;
  GLint materialSpecular = -1;
  GLint materialEmissive = -1;
  GLint materialPower = -1;
  GLint globalAmbient = -1;
  GLint textureFactor = -1;
  GLint stageConstant = -1;
  GLint alphaRef = -1;
};

struct FixedFunctionProgram {
  GLuint program = 0;
  FixedFunctionUniforms uniforms;
  // The device's uniform generation this program last received; values are sent again only
  // when the device's changed.
  uint64_t uploadedGeneration = 0;
};

class ShaderCache {
 public:
  explicit ShaderCache(const GlApi& gl) : gl_(gl) {}
  ~ShaderCache();  // the owning context must be current
  ShaderCache(const ShaderCache&) = delete;
  ShaderCache& operator=(const ShaderCache&) = delete;

  // Forgets the programs without deleting them, for a context that cannot be made current.
  void Abandon() {
    programs_.clear();
    last_ = nullptr;
  }

  // Null when the key cannot be generated or the program does not build.
  FixedFunctionProgram* Get(const FixedFunctionKey& key);
  // Programs built (or attempted) since the cache was made.
  uint64_t compiled() const { return compiled_; }

 private:
  const GlApi& gl_;
  std::map<FixedFunctionKey, FixedFunctionProgram> programs_;
  // The entry found last: draws in a row mostly ask for the same program.
  const FixedFunctionKey* lastKey_ = nullptr;
  FixedFunctionProgram* last_ = nullptr;
  uint64_t compiled_ = 0;
};

}  // namespace platform::gfx
