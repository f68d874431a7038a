/*
 * Builds an OpenGL program for a fixed-function key on its first request and hands back the stored
 * one afterwards. Get asks the generator for GLSL, Link compiles both stages and joins them, and
 * the result is stored even when it is 0. A key's first Get therefore needs the owning context
 * current, just as the destructor does.
 */
#include "platform/gfx/shader_cache.h"

namespace platform::gfx {
namespace {

GLuint Compile(const GlApi& gl, GLenum stage, const std::string& text) {
  GLuint shader = gl.CreateShader(stage);
  const GLchar* source = text.c_str();
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint compiled = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const GlApi& gl, const ShaderSource& source) {
  GLuint vertex = Compile(gl, GL_VERTEX_SHADER, source.vertex);
  GLuint fragment = Compile(gl, GL_FRAGMENT_SHADER, source.fragment);
  GLuint program = 0;
  if (vertex && fragment) {
    program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
      gl.DeleteProgram(program);
      program = 0;
    }
  }
  // Deleting an attached shader only marks it, and the program keeps it until the program itself
  // goes. This also frees a stage that compiled when the other did not.
  if (vertex) gl.DeleteShader(vertex);
  if (fragment) gl.DeleteShader(fragment);
  return program;
}

}  // namespace

ShaderCache::~ShaderCache() {
  for (const auto& [key, entry] : programs_) {
    if (entry.program) gl_.DeleteProgram(entry.program);
  }
}

const FixedFunctionProgram* ShaderCache::Get(const FixedFunctionKey& key) {
  auto found = programs_.find(key);
  if (found == programs_.end()) {
    FixedFunctionProgram entry;
    ShaderSource source;
    if (GenerateFixedFunctionShader(key, &source)) {
      entry.program = Link(gl_, source);
      if (entry.program) {
        entry.screenToClip = gl_.GetUniformLocation(entry.program, kScreenToClipUniform);
        entry.alphaRef = gl_.GetUniformLocation(entry.program, kAlphaRefUniform);
      }
    }
    // A key that fails is remembered too, so it is not rebuilt on every draw.
    found = programs_.emplace(key, entry).first;
  }
  // Map nodes do not move, so the pointer holds across later insertions, until Abandon or
  // destruction.
  return found->second.program ? &found->second : nullptr;
}

}  // namespace platform::gfx
