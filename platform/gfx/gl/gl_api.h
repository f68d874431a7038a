/*
 * Turns one list of OpenGL functions into GlApi, a struct of function pointers. The list is a
 * macro that takes another macro, X, and applies it to each row. Here X declares a null member per
 * row; in Load it looks up the function whose name is "gl" plus the member's name. Because both
 * come from the same rows, a member cannot be declared and then forgotten in the lookup. Load
 * needs a current context and must return true before the members are called through.
 */
#pragma once
// The OpenGL 3.3 core entry points the device uses, looked up through SDL for the context that
// is current (so the same code serves GLX and EGL contexts). Inside platform/gfx only.
#include <GL/glcorearb.h>

#include "platform/gfx/gl/gl_api_resources.h"

// Each row pairs a pointer type from glcorearb.h with the function's name without its "gl" prefix:
// X(PFNGLCLEARPROC, Clear) gives a member Clear that is loaded from "glClear". The list is a
// single macro, so every row but the last needs its trailing backslash. Adding a row also makes
// that function mandatory, since Load returns false when one is missing and GlContext::Create then
// returns null; a function from an optional extension would shut out contexts without it. The last
// row passes the same X on to the resource list, whose entries become members in the same way.
#define MARROWEN_GL_FUNCTIONS(X)                                 \
  X(PFNGLGETSTRINGPROC, GetString)                               \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                           \
  X(PFNGLGETERRORPROC, GetError)                                 \
  X(PFNGLENABLEPROC, Enable)                                     \
  X(PFNGLDISABLEPROC, Disable)                                   \
  X(PFNGLVIEWPORTPROC, Viewport)                                 \
  X(PFNGLSCISSORPROC, Scissor)                                   \
  X(PFNGLDEPTHRANGEPROC, DepthRange)                             \
  X(PFNGLCLEARCOLORPROC, ClearColor)                             \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                             \
  X(PFNGLCLEARSTENCILPROC, ClearStencil)                         \
  X(PFNGLCLEARPROC, Clear)                                       \
  X(PFNGLCOLORMASKPROC, ColorMask)                               \
  X(PFNGLDEPTHMASKPROC, DepthMask)                               \
  X(PFNGLSTENCILMASKPROC, StencilMask)                           \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
  X(PFNGLCULLFACEPROC, CullFace)                                 \
  X(PFNGLFRONTFACEPROC, FrontFace)                               \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
  X(PFNGLREADPIXELSPROC, ReadPixels)                             \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                             \
  X(PFNGLFINISHPROC, Finish)                                     \
  X(PFNGLGENTEXTURESPROC, GenTextures)                           \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                             \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                       \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                   \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)           \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
  X(PFNGLCREATESHADERPROC, CreateShader)                         \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
  X(PFNGLDELETESHADERPROC, DeleteShader)                         \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
  X(PFNGLATTACHSHADERPROC, AttachShader)                         \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                               \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
  X(PFNGLBUFFERDATAPROC, BufferData)                             \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                     \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                             \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)               \
  X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)       \
  X(PFNGLBLENDCOLORPROC, BlendColor)                             \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                               \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                           \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                     \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                           \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)               \
  X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                \
  X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)             \
  X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate)           \
  X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate)               \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                       \
  X(PFNGLPOLYGONMODEPROC, PolygonMode)                           \
  X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex)                   \
  X(PFNGLPOINTSIZEPROC, PointSize)                               \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)     \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                       \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                 \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                 \
  X(PFNGLUNIFORMMATRIX4X3FVPROC, UniformMatrix4x3fv)             \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                             \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                               \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
  MARROWEN_GL_RESOURCE_FUNCTIONS(X)

namespace platform::gfx {

// A plain table of pointers that does not know which context it was loaded for. A call through it
// acts on the context current on the calling thread, so GlDevice makes its own context current
// before it draws on the table. GlContext holds the table by value, and FixedFunctionDevice keeps
// only a reference to the one it is given, so the table must outlive that device. After a failed
// Load at least one member is null.
struct GlApi {
// For the row (PFNGLCLEARPROC, Clear) this yields `PFNGLCLEARPROC Clear = nullptr;`. The name is
// undefined right after its use so that it does not reach the files that include this header.
#define MARROWEN_GL_MEMBER(type, name) type name = nullptr;
  // No semicolon follows because each expanded row brings its own.
  MARROWEN_GL_FUNCTIONS(MARROWEN_GL_MEMBER)
#undef MARROWEN_GL_MEMBER

  // Looks every entry point up for the current context; false when any is missing.
  bool Load();
};

}  // namespace platform::gfx
