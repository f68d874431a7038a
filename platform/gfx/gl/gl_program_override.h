#pragma once
// A program drawn with in place of the generated fixed-function one (an effect's pass). The
// vertex attributes keep the generated programs' locations (shader_generator.h).
#include "platform/gfx/gl/gl_api.h"

namespace platform::gfx {

struct FixedFunctionDevice;

class GlProgramOverride {
 public:
  virtual GLuint Program() = 0;
  // Called before each draw with the program in use, to set its uniforms from the device's
  // current transforms, lights, material and textures.
  virtual void SetUniforms(const GlApi& gl, const FixedFunctionDevice& device) = 0;

 protected:
  ~GlProgramOverride() = default;
};

}  // namespace platform::gfx
