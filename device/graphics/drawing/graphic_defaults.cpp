#include "device/graphics/drawing/graphic_defaults.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_no_deleter.h"
#include "device/graphics/drawing/graphic_settings.h"

namespace velkor::graphic {

std::shared_ptr<const D3DMATERIAL9> default_material() {
  static const auto material = std::make_shared<const D3DMATERIAL9>(D3DMATERIAL9{
      {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f});
  return material;
}

std::shared_ptr<const D3DVIEWPORT9> default_viewport() {
  // The whole back buffer of the device in use: a device made again at another size (another
  // display mode) must not keep the first one's.
  static D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  if (g_D3DApplication != nullptr && g_D3DApplication->device) {
    viewport.Width = g_D3DApplication->present.BackBufferWidth;
    viewport.Height = g_D3DApplication->present.BackBufferHeight;
  }
  static const std::shared_ptr<const D3DVIEWPORT9> handle =
      smart_ptr::share_constant<const D3DVIEWPORT9>(viewport);
  return handle;
}

D3DTEXTUREFILTERTYPE filter_for_content_scale(double scale) {
  return scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
}

D3DTEXTUREFILTERTYPE default_filter() {
  static const D3DTEXTUREFILTERTYPE filter = filter_for_content_scale(content_scale());
  return filter;
}

}  // namespace velkor::graphic
