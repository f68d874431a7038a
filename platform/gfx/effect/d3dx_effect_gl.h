#pragma once
// The OpenGL entry points only effect programs use (uniform arrays, integer and matrix uniforms),
// beside the device's own list in gl_api.h.
#include <GL/glcorearb.h>

#define MARROWEN_GL_EFFECT_FUNCTIONS(X)              \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                   \
  X(PFNGLUNIFORM1IVPROC, Uniform1iv)                 \
  X(PFNGLUNIFORM2IVPROC, Uniform2iv)                 \
  X(PFNGLUNIFORM3IVPROC, Uniform3iv)                 \
  X(PFNGLUNIFORM4IVPROC, Uniform4iv)                 \
  X(PFNGLUNIFORM1FVPROC, Uniform1fv)                 \
  X(PFNGLUNIFORM2FVPROC, Uniform2fv)                 \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                 \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                 \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)     \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)

namespace platform::gfx {

struct EffectGlApi {
#define MARROWEN_GL_EFFECT_MEMBER(type, name) type name = nullptr;
  MARROWEN_GL_EFFECT_FUNCTIONS(MARROWEN_GL_EFFECT_MEMBER)
#undef MARROWEN_GL_EFFECT_MEMBER

  // Looks the entry points up for the current context; false when any is missing.
  bool Load();
};

}  // namespace platform::gfx
