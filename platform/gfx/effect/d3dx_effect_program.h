#pragma once
// One pass of an effect as the program the device draws with in place of its generated one:
// built from the pass's GLSL, and filled before each draw with the effect's committed parameter
// values, the device uniforms and the textures its samplers name.
#include <cstring>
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
  // Per parameter: raised whenever its committed value changes, so that a program sends a
  // uniform again only when the value it holds is no longer the committed one.
  std::vector<uint64_t> serials;
  uint64_t lastSerial = 1;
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
    bool unitSet = false;  // the uniform holds `unit`: a program keeps it from then on
  };

  // The value a program uniform was last given; a uniform keeps its value in its program, so
  // sending the same again changes nothing.
  template <class T, size_t N>
  struct UniformShadow {
    bool known = false;
    T value[N] = {};
    // True, taking the value, when it differs from the one held.
    bool Take(const T* next) {
      if (known && std::memcmp(value, next, sizeof value) == 0) return false;
      std::memcpy(value, next, sizeof value);
      known = true;
      return true;
    }
  };

  EffectPassProgram(const EffectPassDefinition& pass, const EffectDrawContext& context)
      : pass_(&pass), context_(&context) {}

  void SetDeviceUniforms(const FixedFunctionDevice& device);
  void SetParameter(const EffectParameter& parameter, GLint location);
  void BindSampler(const GlApi& gl, const FixedFunctionDevice& device, Sampler& sampler);

  const EffectPassDefinition* pass_;
  const EffectDrawContext* context_;
  GLuint program_ = 0;
  std::vector<GLint> parameterLocations_;  // per parameter of the effect, -1 when unused
  std::vector<uint64_t> uploadedSerials_;  // per parameter: the serial of the value sent, 0 none
  std::vector<Sampler> samplers_;
  GLint screenToClip_ = -1;
  GLint pretransformed_ = -1;
  GLint worldViewProjection_ = -1;
  GLint stageCoordSet_ = -1;
  GLint fogColor_ = -1;
  GLint pixelOffset_ = -1;
  UniformShadow<float, 4> sentScreenToClip_;
  UniformShadow<GLint, 1> sentPretransformed_;
  UniformShadow<float, 16> sentWorldViewProjection_;
  UniformShadow<float, 2> sentPixelOffset_;
  UniformShadow<float, 4> sentFogColor_;
  UniformShadow<GLint, 4> sentStageCoordSets_;
};

}  // namespace platform::gfx
