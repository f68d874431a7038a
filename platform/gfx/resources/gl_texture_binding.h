#pragma once
// How the drawing side reaches the OpenGL texture behind a texture of the device.
#include "platform/gfx/gl/gl_api.h"
#include "platform/gfx/d3d9/texture.h"

namespace platform::gfx {

struct GlTextureView {
  GLenum target = 0;  // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
  GLuint name = 0;
};

// For a texture made by `device`: brings the OpenGL texture up to date with what was locked or
// copied into it since the last call and gives it. False for null or for anything else. The
// device's context must be current.
class GlDevice;
bool PrepareTextureForSampling(GlDevice* device, IDirect3DBaseTexture9* texture,
                               GlTextureView* view);

}  // namespace platform::gfx
