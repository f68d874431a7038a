#pragma once
// The default material, viewport and texture filter of the drawing code.
#include <memory>

#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/d3d9/d3d9_types.h"

namespace velkor::graphic {

// Diffuse and ambient white, no specular or emissive colour, power 0.
std::shared_ptr<const D3DMATERIAL9> default_material();
// The whole back buffer (1280 x 720 without a device), depth 0 to 1; fixed on the first call.
std::shared_ptr<const D3DVIEWPORT9> default_viewport();
// POINT when the content scale is exactly 1.0, else LINEAR.
D3DTEXTUREFILTERTYPE filter_for_content_scale(double scale);
// filter_for_content_scale of the window's content scale, fixed on the first call.
D3DTEXTUREFILTERTYPE default_filter();

}  // namespace velkor::graphic
