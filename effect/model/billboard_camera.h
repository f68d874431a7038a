#pragma once
// The camera direction kept in the billboard view, for models that face the camera. The
// billboard layer installs the source; until it does, such models keep their own rotation.
#include <functional>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

using camera_direction_source_t = std::function<D3DXVECTOR3()>;

void set_billboard_camera_direction_source(camera_direction_source_t source);
const camera_direction_source_t& billboard_camera_direction_source();

}  // namespace efEffect
