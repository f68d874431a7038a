#pragma once
// Sets the mip-level count textures are loaded with and restores the previous one, whatever way
// the load leaves.
#include <cstdint>

#include "device/graphics/resources/d3d_texture.h"

class MipLevelScope {
 public:
  explicit MipLevelScope(uint32_t levels) : saved_(g_TextureMipLevels) { g_TextureMipLevels = levels; }
  ~MipLevelScope() { g_TextureMipLevels = saved_; }
  MipLevelScope(const MipLevelScope&) = delete;
  MipLevelScope& operator=(const MipLevelScope&) = delete;

 private:
  uint32_t saved_;
};
