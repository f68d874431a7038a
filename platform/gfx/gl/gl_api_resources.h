#pragma once
// The OpenGL entry points only the resource side of the device uses (textures, surfaces,
// framebuffers, copies), kept apart from the drawing side's list in gl_api.h.
#define MARROWEN_GL_RESOURCE_FUNCTIONS(X) \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture) \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)
