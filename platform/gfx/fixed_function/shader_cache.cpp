/*
 * Turns a key into a linked program once and hands the same entry out afterwards. A miss in Get
 * generates the source, compiles and links it, looks up the uniform locations and binds the
 * samplers, then stores the result, whether or not it built. Building, lookup and deletion all go
 * through the GL context, which must therefore be current.
 */
#include "platform/gfx/fixed_function/shader_cache.h"

#include <cstdio>
#include <string>

namespace platform::gfx {
namespace {

void LogFailure(const char* what, const std::string& log, const std::string& source) {
  std::fprintf(stderr, "gfx: generated %s does not build: %s\n%s\n", what, log.c_str(),
               source.c_str());
}

// Returns 0 after logging the driver's message and the full source. Messages longer than the
// buffer are cut, and the zeroed array keeps them terminated.
GLuint Compile(const GlApi& gl, GLenum stage, const std::string& text) {
  GLuint shader = gl.CreateShader(stage);
  const GLchar* source = text.c_str();
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint compiled = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    LogFailure(stage == GL_VERTEX_SHADER ? "vertex shader" : "fragment shader", log, text);
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const GlApi& gl, const ShaderSource& source) {
  GLuint vertex = Compile(gl, GL_VERTEX_SHADER, source.vertex);
  GLuint fragment = Compile(gl, GL_FRAGMENT_SHADER, source.fragment);
  GLuint program = 0;
  // Both stages are compiled before this test, so one run logs the errors of both.
  if (vertex && fragment) {
    program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
      char log[1024] = {};
      gl.GetProgramInfoLog(program, sizeof log - 1, nullptr, log);
      LogFailure("program", log, source.vertex + source.fragment);
      gl.DeleteProgram(program);
      program = 0;
    }
  }
  // Shaders attached to a live program are just marked for deletion and go with it; when the build
  // failed they are freed here.
  if (vertex) gl.DeleteShader(vertex);
  if (fragment) gl.DeleteShader(fragment);
  return program;
}

// The names must match the generator's text exactly: a mismatch yields -1, which the upload code
// takes for an unused uniform and silently skips.
FixedFunctionUniforms Locate(const GlApi& gl, GLuint program) {
  auto at = [&](const char* name) { return gl.GetUniformLocation(program, name); };
  FixedFunctionUniforms u;
  u.screenToClip = at(kScreenToClipUniform);
  u.pixelOffset = at("u_pixelOffset");
  u.world = at("u_world");
  u.view = at("u_view");
  u.projection = at("u_projection");
  u.normalMatrix = at("u_normalMatrix");
  u.textureMatrix = at("u_textureMatrix");
  u.clipPlane = at("u_clipPlane");
  u.fogParams = at("u_fogParams");
  u.fogUseW = at("u_fogUseW");
  u.fogColor = at("u_fogColor");
  u.lightDiffuse = at("u_lightDiffuse");
  u.lightSpecular = at("u_lightSpecular");
  u.lightAmbient = at("u_lightAmbient");
  u.lightPosition = at("u_lightPosition");
  u.lightDirection = at("u_lightDirection");
  u.lightAttenuation = at("u_lightAttenuation");
  u.lightSpot = at("u_lightSpot");
  u.materialDiffuse = at("u_materialDiffuse");
  u.materialAmbient = at("u_materialAmbient");
  u.materialSpecular = at("u_materialSpecular");
  u.materialEmissive = at("u_materialEmissive");
  u.materialPower = at("u_materialPower");
  u.globalAmbient = at("u_globalAmbient");
  u.textureFactor = at("u_textureFactor");
  u.stageConstant = at("u_stageConstant");
  u.alphaRef = at(kAlphaRefUniform);
  return u;
}

}  // namespace

// Failed entries hold program 0 and own nothing in GL. After Abandon the map is empty, so no GL
// call is made.
ShaderCache::~ShaderCache() {
  for (const auto& [key, entry] : programs_) {
    if (entry.program) gl_.DeleteProgram(entry.program);
  }
}

FixedFunctionProgram* ShaderCache::Get(const FixedFunctionKey& key) {
  // The shortcut must also answer null for a remembered failure, as the full lookup below does.
  if (last_ && *lastKey_ == key) return last_->program ? last_ : nullptr;
  auto found = programs_.find(key);
  if (found == programs_.end()) {
    FixedFunctionProgram entry;
    ShaderSource source;
    ++compiled_;
    if (GenerateFixedFunctionShader(key, &source)) {
      entry.program = Link(gl_, source);
      if (entry.program) {
        entry.uniforms = Locate(gl_, entry.program);
        // Samplers never move: stage s samples unit s.
        GLint current = 0;
        // Setting a uniform needs the program in use, so the caller's program is put back
        // afterwards and a build between draws leaves the binding unchanged.
        gl_.GetIntegerv(GL_CURRENT_PROGRAM, &current);
        gl_.UseProgram(entry.program);
        for (int s = 0; s < 8; ++s) {
          const std::string name = "u_sampler" + std::to_string(s);
          const GLint location = gl_.GetUniformLocation(entry.program, name.c_str());
          if (location >= 0) gl_.Uniform1i(location, s);
        }
        gl_.UseProgram(static_cast<GLuint>(current));
      }
    }
    // A key that fails is remembered too, so it is not rebuilt on every draw.
    found = programs_.emplace(key, entry).first;
  }
  // Pointers into the map stay valid because std::map does not move its nodes on insertion.
  lastKey_ = &found->first;
  last_ = &found->second;
  return found->second.program ? &found->second : nullptr;
}

}  // namespace platform::gfx
