#pragma once
// Flat figures of a race for screens outside the battle view's actors: the camp's companions
// and the battle widgets' pop-ups.
#include <cstdint>
#include <memory>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::core {
class core_t;
class has_3d_t;
}  // namespace velkor::core

namespace velkor::Interface {

struct actorinf_t;
class interface_t;
class puppet_t;
class shape_t;

// The race's figure at `position` (layout units from the game screen's corner) at `scale`:
// a sprite for an 'S' record, a model for an 'M' record when a scene is given, else empty.
// `view` (may be null) is the battle view whose radar a model figure moves out of the way.
// The draw priority argument is not used: sprite figures always draw at 0x7fff8011.
std::shared_ptr<puppet_t> load_puppet(core::core_t& core, core::has_3d_t* scene, interface_t* view,
                                      std::int32_t race, const D3DXVECTOR2& position, float scale,
                                      std::int32_t priority, double opacity);

// The shape of a record for a pop-up: a model for 'M' (in `scene`), a sprite at `priority` for
// 'S' (in `core`'s draw container), else empty.
std::shared_ptr<shape_t> make_shape(core::core_t& core, core::has_3d_t* scene, std::int32_t priority,
                                    const actorinf_t& record);

}  // namespace velkor::Interface
