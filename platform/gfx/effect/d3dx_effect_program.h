#pragma once
// One pass of an effect as the program the device draws with in place of its generated one:
// built from the pass's GLSL, and filled before each draw with the effect's committed parameter
// values, the device uniforms and the textures its samplers name.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect/d3dx_effect_definition.h"
#include "platform/gfx/effect/d3dx_effect_gl.h"
#include "platform/gfx/effect/d3dx_effect_parameter.h"
#include "platform/gfx/gl/gl_api.h"
#include "platform/gfx/gl/gl_program_override.h"

namespace platform::gfx {

class GlDevice;

// What the pass programs of one effect read at draw time; owned by the effect.
struct EffectDrawContext {
  IDirect3DDevice9Ex* device = nullptr;
  GlDevice* glDevice = nullptr;
  EffectGlApi gl;
  std::vector<EffectParameter> committed;
};

class EffectPassProgram final : public GlProgramOverride {
 public:
  // Texture units of texture parameters start after the device's stages.
  static constexpr GLint kFirstParameterUnit = 8;

  // The device's context must be current. Null, with the reason in `log`, when the program does
  // not build or a sampler names no texture parameter.
  static std::unique_ptr<EffectPassProgram> Build(const GlApi& gl,
                                                  const EffectPassDefinition& pass,
                                                  const EffectDrawContext& context,
                                                  std::string* log);
  EffectPassProgram(const EffectPassProgram&) = delete;
  EffectPassProgram& operator=(const EffectPassProgram&) = delete;
  ~EffectPassProgram();

  // Deletes the OpenGL objects; the context must be current. Without it they are forgotten.
  void Destroy(const GlApi* gl);

  GLuint Program() override { return program_; }
  void SetUniforms(const GlApi& gl, const FixedFunctionDevice& device) override;

  const EffectPassDefinition& definition() const { return *pass_; }

 private:
  struct Sampler {
    GLint location = -1;
    GLint unit = 0;
    int stage = -1;      // a device stage (bound by the device), or
    int parameter = -1;  // an index into the effect's parameters
    bool cube = false;
    GLuint object = 0;   // sampler object of a texture parameter's unit
  };

  EffectPassProgram(const EffectPassDefinition& pass, const EffectDrawContext& context)
      : pass_(&pass), context_(&context) {}

  void SetDeviceUniforms(const FixedFunctionDevice& device);
  void SetParameter(const EffectParameter& parameter, GLint location);
  void BindSampler(const GlApi& gl, const FixedFunctionDevice& device, const Sampler& sampler);

  const EffectPassDefinition* pass_;
  const EffectDrawContext* context_;
  GLuint program_ = 0;
  std::vector<GLint> parameterLocations_;  // per parameter of the effect, -1 when unused
  std::vector<Sampler> samplers_;
  GLint screenToClip_ = -1;
  GLint pretransformed_ = -1;
  GLint worldViewProjection_ = -1;
  GLint stageCoordSet_ = -1;
  GLint fogColor_ = -1;
  GLint pixelOffset_ = -1;
};

}  // namespace platform::gfx
