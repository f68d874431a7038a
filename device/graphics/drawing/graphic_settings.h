#pragma once
// The settings the drawing helpers read. They live with the application shell; start-up hands
// the device layer a way to read each of them.
#include <functional>

namespace velkor::graphic {

struct settings_links_t {
  // The window's content scale (1.0 at the base resolution of 1280 x 720).
  std::function<double()> content_scale;
  // The "MipMap" setting (cleared at start-up when the device has no mipmapped textures).
  std::function<bool()> mipmap;
  // The "ShaderEnable" setting's variable: inverted-colour drawing clears it for a while.
  int* shader_use = nullptr;
  // The "TextureFilterMin" and "TextureFilterMag" settings: 0 point, 1 linear, 2 and above
  // anisotropic.
  std::function<int()> texture_filter_min;
  std::function<int()> texture_filter_mag;
};

// Replaces the links. Until then: content scale 1.0, mipmapping on, a shader flag of the device
// layer's own that starts at 1, and linear texture filters.
void set_settings_links(settings_links_t links);

double content_scale();
bool mipmap_enabled();
int& shader_use_flag();
int texture_filter_min();
int texture_filter_mag();

}  // namespace velkor::graphic
