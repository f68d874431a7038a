#pragma once
// What the OpenGL implementation offers, asked once per process through a hidden window before
// any device exists, so the adapter's identity and capabilities are known to the settings code.
#include <string>

namespace platform::gfx {

struct GlProbe {
  bool available = false;  // an OpenGL 3.3 core context could be made
  std::string renderer;
  std::string version;
  int maxTextureSize = 0;
  int maxDrawBuffers = 0;
  int maxAnisotropy = 1;  // 1 without the anisotropic-filtering extension
};

GlProbe ProbeOpenGl();

}  // namespace platform::gfx
