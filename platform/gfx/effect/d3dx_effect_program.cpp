/*
 * Builds a pass's GLSL into a linked program with sampler objects, then refreshes its uniforms and
 * textures for each draw. Build resolves names to locations and indices once; SetUniforms sends
 * values the program does not already hold, judged by serials for effect parameters and by shadow
 * copies for device state. The program keeps pointers to the pass and the draw context, so both
 * must outlive it, and the order of the committed parameters must not change after Build. Destroy
 * has to be called with the context current, because the destructor deletes no OpenGL objects.
 */
#include "platform/gfx/effect/d3dx_effect_program.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/fixed_function/fixed_function_device.h"
#include "platform/gfx/state/gl_state_values.h"
#include "platform/gfx/resources/gl_texture_binding.h"
#include "platform/gfx/fixed_function/shader_generator.h"
#include "platform/gfx/resources/vertex_format.h"

namespace platform::gfx {

// Pretransformed positions are multiplied by w so that the later perspective divide cancels out,
// and their depth goes from 0..1 to -1..1. On the other path clip.z * 2 - clip.w does the same
// before the divide: z = 0 becomes -w and z = w stays w. The stage count of 4 must match the array
// SetDeviceUniforms sends.
const char* const kEffectVertexShader = R"(#version 330 core
in vec4 a_position;
in vec4 a_diffuse;
in vec4 a_texcoord0;
in vec4 a_texcoord1;
in vec4 a_texcoord2;
in vec4 a_texcoord3;
in vec4 a_texcoord4;
in vec4 a_texcoord5;
in vec4 a_texcoord6;
in vec4 a_texcoord7;
uniform vec4 u_screenToClip;
uniform bool u_pretransformed;
uniform mat4 u_worldViewProjection;
uniform int u_stageCoordSet[4];
out vec4 v_diffuse;
out vec4 v_stageCoord[4];
vec4 CoordSet(int set) {
  switch (set) {
    case 0: return a_texcoord0;
    case 1: return a_texcoord1;
    case 2: return a_texcoord2;
    case 3: return a_texcoord3;
    case 4: return a_texcoord4;
    case 5: return a_texcoord5;
    case 6: return a_texcoord6;
    default: return a_texcoord7;
  }
}
void main() {
  if (u_pretransformed) {
    // Pixel centres on integers, as the generated programs take them.
    float w = 1.0 / a_position.w;
    vec2 ndc = a_position.xy * u_screenToClip.xy + u_screenToClip.zw;
    gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);
  } else {
    // Row 0 of the target is the top of the picture, and depth runs from 0 to w.
    vec4 clip = u_worldViewProjection * vec4(a_position.xyz, 1.0);
    gl_Position = vec4(clip.x, -clip.y, clip.z * 2.0 - clip.w, clip.w);
  }
  v_diffuse = a_diffuse;
  for (int stage = 0; stage < 4; ++stage) v_stageCoord[stage] = CoordSet(u_stageCoordSet[stage]);
}
)";

namespace {

struct AttributeName {
  const char* name;
  GLuint location;
};
// Every program gets the same locations for these names, so one vertex array setup can feed them
// all. A new shader input needs an entry here, or the linker picks its location.
constexpr AttributeName kAttributes[] = {
    {"a_position", kPositionAttribute},
    {"a_blendWeight", kBlendWeightAttribute},
    {"a_blendIndices", kBlendIndicesAttribute},
    {"a_normal", kNormalAttribute},
    {"a_diffuse", kDiffuseAttribute},
    {"a_specular", kSpecularAttribute},
    {"a_texcoord0", kTexCoord0Attribute},
    {"a_texcoord1", kTexCoord0Attribute + 1},
    {"a_texcoord2", kTexCoord0Attribute + 2},
    {"a_texcoord3", kTexCoord0Attribute + 3},
    {"a_texcoord4", kTexCoord0Attribute + 4},
    {"a_texcoord5", kTexCoord0Attribute + 5},
    {"a_texcoord6", kTexCoord0Attribute + 6},
    {"a_texcoord7", kTexCoord0Attribute + 7},
    {"a_tangent", kTangentAttribute},
    {"a_binormal", kBinormalAttribute},
};

std::string ShaderLog(const GlApi& gl, GLuint shader) {
  GLint length = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the terminator and is 0 without a log, so at least one byte is
  // kept for it; the resize below then cuts the text at the terminator.
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  gl.GetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string ProgramLog(const GlApi& gl, GLuint program) {
  GLint length = 0;
  gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  gl.GetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Gives a shader the caller must delete, or 0 after appending the compiler's message to `log`,
// which must not be null.
GLuint Compile(const GlApi& gl, GLenum stage, const char* source, const char* what,
               std::string* log) {
  const GLuint shader = gl.CreateShader(stage);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint compiled = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  *log += std::string(what) + " shader: " + ShaderLog(gl, shader);
  gl.DeleteShader(shader);
  return 0;
}

GLuint Link(const GlApi& gl, const EffectGlApi& effectGl, const EffectPassDefinition& pass,
            std::string* log) {
  // Both stages are compiled before either result is tested, so one attempt reports the errors of
  // both.
  const GLuint vertex = Compile(gl, GL_VERTEX_SHADER, pass.vertexShader, "vertex", log);
  const GLuint fragment = Compile(gl, GL_FRAGMENT_SHADER, pass.fragmentShader, "fragment", log);
  GLuint program = 0;
  if (vertex && fragment) {
    program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    // Attribute locations take effect at the next link, so they must be set before LinkProgram.
    // Binding a name the shader does not declare is no error.
    for (const AttributeName& attribute : kAttributes)
      effectGl.BindAttribLocation(program, attribute.location, attribute.name);
    gl.LinkProgram(program);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
      *log += "link: " + ProgramLog(gl, program);
      gl.DeleteProgram(program);
      program = 0;
    }
  }
  // A shader attached to a program is only marked for deletion and lives as long as the program
  // needs it. This also frees the stage that compiled when the other one failed.
  if (vertex) gl.DeleteShader(vertex);
  if (fragment) gl.DeleteShader(fragment);
  return program;
}

// Matches the exact name, case included, and gives the first index found or -1.
int FindParameter(const std::vector<EffectParameter>& parameters, const char* name) {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (std::strcmp(parameters[i].name(), name) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::unique_ptr<EffectPassProgram> EffectPassProgram::Build(const GlApi& gl,
                                                            const EffectPassDefinition& pass,
                                                            const EffectDrawContext& context,
                                                            std::string* log) {
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<EffectPassProgram> result(new EffectPassProgram(pass, context));
  const std::string where = std::string("pass \"") + pass.name + "\": ";
  std::string problems;

  // Samplers naming a texture parameter take units 8, 9 and so on, in pass order, leaving 0 to 7
  // to the device's stages.
  GLint nextUnit = kFirstParameterUnit;
  for (const EffectSamplerDefinition& sampler : pass.samplers) {
    Sampler entry;
    entry.cube = sampler.cube;
    if (sampler.texture) {
      entry.parameter = FindParameter(context.committed, sampler.texture);
      if (entry.parameter < 0 || !context.committed[entry.parameter].isTexture()) {
        problems += where + "sampler " + sampler.uniform + " names no texture parameter " +
                    sampler.texture + "\n";
        // The loop goes on after a bad sampler so that the log lists them all; any problem makes
        // the build fail below.
        continue;
      }
      entry.unit = nextUnit++;
      gl.GenSamplers(1, &entry.object);
      const GlSamplerParameters p = GlSampler(sampler.filter, sampler.filter, D3DTEXF_NONE,
                                              sampler.address, sampler.address, sampler.address, 1);
      gl.SamplerParameteri(entry.object, GL_TEXTURE_MIN_FILTER, p.minFilter);
      gl.SamplerParameteri(entry.object, GL_TEXTURE_MAG_FILTER, p.magFilter);
      gl.SamplerParameteri(entry.object, GL_TEXTURE_WRAP_S, p.wrapS);
      gl.SamplerParameteri(entry.object, GL_TEXTURE_WRAP_T, p.wrapT);
      gl.SamplerParameteri(entry.object, GL_TEXTURE_WRAP_R, p.wrapR);
    } else if (sampler.stage >= 0 && sampler.stage < kFirstParameterUnit) {
      // A stage sampler reads the unit with the stage's own number and needs no sampler object,
      // since the device binds the one for that stage.
      entry.stage = sampler.stage;
      entry.unit = sampler.stage;
    } else {
      problems += where + "sampler " + sampler.uniform + " samples nothing\n";
      continue;
    }
    result->samplers_.push_back(entry);
  }

  // Linking is tried only when every sampler resolved.
  if (problems.empty()) {
    std::string buildLog;
    result->program_ = Link(gl, context.gl, pass, &buildLog);
    if (!result->program_) problems += where + buildLog;
  }
  if (!problems.empty()) {
    *log += problems;
    // Frees the sampler objects made before the failure, which would otherwise outlive the
    // discarded result.
    result->Destroy(&gl);
    return nullptr;
  }

  const GLuint program = result->program_;
  // One entry is added per committed parameter, textures included, so that the index stays the
  // same in `committed`, `serials` and this list. A name the linked program does not use gives -1.
  for (const EffectParameter& parameter : context.committed)
    result->parameterLocations_.push_back(
        parameter.isTexture() ? -1 : gl.GetUniformLocation(program, parameter.name()));
  // Serial 0 stands for nothing sent yet, so a parameter with a nonzero serial is uploaded on the
  // first draw.
  result->uploadedSerials_.assign(context.committed.size(), 0);
  // Indices match those of pass.samplers because a skipped sampler has already ended the build.
  for (size_t i = 0; i < result->samplers_.size(); ++i)
    result->samplers_[i].location = gl.GetUniformLocation(program, pass.samplers[i].uniform);
  // Each of these is -1 when the shader lacks the uniform, and SetDeviceUniforms then skips the
  // work of computing it.
  result->screenToClip_ = gl.GetUniformLocation(program, kEffectScreenToClipUniform);
  result->pretransformed_ = gl.GetUniformLocation(program, kEffectPretransformedUniform);
  result->worldViewProjection_ = gl.GetUniformLocation(program, kEffectWorldViewProjectionUniform);
  result->stageCoordSet_ = gl.GetUniformLocation(program, kEffectStageCoordSetUniform);
  result->fogColor_ = gl.GetUniformLocation(program, kEffectFogColorUniform);
  result->pixelOffset_ = gl.GetUniformLocation(program, kEffectPixelOffsetUniform);
  return result;
}

EffectPassProgram::~EffectPassProgram() = default;

void EffectPassProgram::Destroy(const GlApi* gl) {
  if (gl) {
    if (program_) gl->DeleteProgram(program_);
    for (Sampler& sampler : samplers_) {
      if (sampler.object) gl->DeleteSamplers(1, &sampler.object);
    }
  }
  // The names are cleared with or without a context, so a second call deletes nothing.
  program_ = 0;
  for (Sampler& sampler : samplers_) sampler.object = 0;
}

// Uniform calls act on the program in use, so this one must already be current.
void EffectPassProgram::SetUniforms(const GlApi& gl, const FixedFunctionDevice& device) {
  SetDeviceUniforms(device);
  const std::vector<EffectParameter>& values = context_->committed;
  const std::vector<uint64_t>& serials = context_->serials;
  for (size_t i = 0; i < values.size() && i < parameterLocations_.size(); ++i) {
    // Each program tracks its own uploads. If a commit raises a serial from 5 to 6, every pass
    // program sends the value once, at its own next draw, and skips it afterwards.
    if (parameterLocations_[i] < 0 || uploadedSerials_[i] == serials[i]) continue;
    SetParameter(values[i], parameterLocations_[i]);
    uploadedSerials_[i] = serials[i];
  }
  // Samplers are visited on every draw because texture bindings belong to the context, not the
  // program, and other draws may have replaced them.
  for (Sampler& sampler : samplers_) BindSampler(gl, device, sampler);
  // BindSampler moves the active unit; this leaves it at 0 whichever units were touched.
  gl.ActiveTexture(GL_TEXTURE0);
}

void EffectPassProgram::SetDeviceUniforms(const FixedFunctionDevice& device) {
  const EffectGlApi& gl = context_->gl;
  if (screenToClip_ >= 0) {
    D3DVIEWPORT9 viewport{};
    context_->device->GetViewport(&viewport);
    // Sizes are held to at least 1 so that an empty viewport does not divide by zero.
    const float width = static_cast<float>(std::max<uint32_t>(viewport.Width, 1));
    const float height = static_cast<float>(std::max<uint32_t>(viewport.Height, 1));
    // Scale in the first two values, offset in the last two. For X = 0 and a width of 800 these
    // are 0.0025 and -0.99875: x = 0 lands on -0.99875, the centre of the first pixel, and x = 799
    // on 0.99875, the centre of the last. Y is not flipped, so row 0 goes to the bottom of
    // OpenGL's range.
    const float value[4] = {2.0f / width, 2.0f / height,
                            (1.0f - 2.0f * static_cast<float>(viewport.X)) / width - 1.0f,
                            (1.0f - 2.0f * static_cast<float>(viewport.Y)) / height - 1.0f};
    if (sentScreenToClip_.Take(value)) gl.Uniform4fv(screenToClip_, 1, value);
  }
  if (pretransformed_ >= 0) {
    const bool pretransformed = device.VertexLayout().pretransformed;
    const GLint value = pretransformed ? 1 : 0;
    if (sentPretransformed_.Take(&value)) gl.Uniform1i(pretransformed_, value);
  }
  if (worldViewProjection_ >= 0) {
    D3DXMATRIX combined;
    const D3DXMATRIX world(device.world[0]);
    const D3DXMATRIX view(device.view);
    const D3DXMATRIX projection(device.projection);
    // Row vectors meet the leftmost matrix first, so the order must be world, view, projection.
    // The second call uses `combined` as both input and output, which D3DXMatrixMultiply has to
    // allow.
    D3DXMatrixMultiply(&combined, &world, &view);
    D3DXMatrixMultiply(&combined, &combined, &projection);
    // Direct3D's rows become OpenGL's columns, so the program's u * v is Direct3D's v * M.
    if (sentWorldViewProjection_.Take(&combined.m[0][0]))
      gl.UniformMatrix4fv(worldViewProjection_, 1, GL_FALSE, &combined.m[0][0]);
  }
  if (pixelOffset_ >= 0) {
    D3DVIEWPORT9 viewport{};
    context_->device->GetViewport(&viewport);
    // One pixel as a fraction of the viewport: 800 by 600 gives 0.00125 and about 0.00167.
    const float value[2] = {1.0f / static_cast<float>(std::max<uint32_t>(viewport.Width, 1)),
                            1.0f / static_cast<float>(std::max<uint32_t>(viewport.Height, 1))};
    if (sentPixelOffset_.Take(value)) gl.Uniform2fv(pixelOffset_, 1, value);
  }
  if (fogColor_ >= 0) {
    uint32_t colour = 0;
    context_->device->GetRenderState(D3DRS_FOGCOLOR, &colour);
    // The colour is packed as ARGB and sent as RGBA: 0xFF804020 becomes about 0.502, 0.251, 0.125
    // and 1.0.
    const float value[4] = {((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                            ((colour >> 24) & 0xFF) / 255.0f};
    if (sentFogColor_.Take(value)) gl.Uniform4fv(fogColor_, 1, value);
  }
  if (stageCoordSet_ >= 0) {
    GLint sets[4];
    for (uint32_t stage = 0; stage < 4; ++stage) {
      // The high half of this state holds coordinate generation flags and the low half the set
      // number, so 0x00010002 selects set 2. Only the number is passed on.
      const uint32_t set = device.stages.get(stage, D3DTSS_TEXCOORDINDEX) & 0xFFFF;
      // The vertex shader has sets 0 to 7, so a larger number such as 12 becomes 7.
      sets[stage] = static_cast<GLint>(std::min<uint32_t>(set, 7));
    }
    if (sentStageCoordSets_.Take(sets)) gl.Uniform1iv(stageCoordSet_, 4, sets);
  }
}

void EffectPassProgram::SetParameter(const EffectParameter& parameter, GLint location) {
  const EffectGlApi& gl = context_->gl;
  const EffectParameterDefinition& definition = parameter.definition();
  // A parameter that is not an array has 0 elements and is sent as one.
  const GLsizei count = std::max<GLsizei>(definition.elements, 1);
  const uint32_t* words = parameter.words().data();
  if (parameter.isMatrix()) {
    // Untransposed, as with the combined matrix above: stored rows become the program's columns,
    // 16 words per element.
    gl.UniformMatrix4fv(location, count, GL_FALSE, reinterpret_cast<const GLfloat*>(words));
    return;
  }
  if (definition.type == EffectValueType::kFloat) {
    const auto* v = reinterpret_cast<const GLfloat*>(words);
    // The column count picks the vector size: a one-row parameter with 3 columns and 2 elements
    // goes out as two vec3 from six words.
    switch (definition.columns) {
      case 1: gl.Uniform1fv(location, count, v); break;
      case 2: gl.Uniform2fv(location, count, v); break;
      case 3: gl.Uniform3fv(location, count, v); break;
      default: gl.Uniform4fv(location, count, v); break;
    }
    return;
  }
  // Integers and booleans share this path, since OpenGL accepts the integer calls for bool
  // uniforms too.
  const auto* v = reinterpret_cast<const GLint*>(words);
  switch (definition.columns) {
    case 1: gl.Uniform1iv(location, count, v); break;
    case 2: gl.Uniform2iv(location, count, v); break;
    case 3: gl.Uniform3iv(location, count, v); break;
    default: gl.Uniform4iv(location, count, v); break;
  }
}

void EffectPassProgram::BindSampler(const GlApi& gl, const FixedFunctionDevice& device,
                                    Sampler& sampler) {
  // The program does not use this sampler, so its unit is left alone.
  if (sampler.location < 0) return;
  if (!sampler.unitSet) {
    context_->gl.Uniform1i(sampler.location, sampler.unit);
    sampler.unitSet = true;
  }
  const GLenum wanted = sampler.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(sampler.unit));
  if (sampler.parameter < 0) {
    // The device has bound its stage textures (with the stage's sampler object); an empty stage
    // must not sample what an earlier draw left on the unit.
    if (!device.textures[sampler.stage]) gl.BindTexture(wanted, 0);
    // Stage samplers end here, keeping the texture and sampler object the device bound.
    return;
  }
  // A bound sampler object overrides the texture's own filter and wrap settings on this unit, so
  // one texture can be sampled differently by different passes.
  gl.BindSampler(static_cast<GLuint>(sampler.unit), sampler.object);
  IDirect3DBaseTexture9* texture = context_->committed[sampler.parameter].texture();
  // The view is read only after PrepareTextureForSampling succeeds, so the target comparison must
  // stay last in the condition.
  GlTextureView view;
  // A texture of the other kind (or none) leaves the unit empty: it samples black.
  if (texture && PrepareTextureForSampling(context_->glDevice, texture, &view) &&
      view.target == wanted) {
    gl.BindTexture(wanted, view.name);
  } else {
    gl.BindTexture(wanted, 0);
  }
}

}  // namespace platform::gfx
