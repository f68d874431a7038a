#pragma once
// What a holder reads of the render pass the 3D scene hands its render nodes: the pass's camera,
// its kind and its two flag bytes.
#include <cstdint>

namespace velkor::graphic {
struct raw_camera_t;
}

namespace velkor::puppet {

struct render_pass_t {
  const graphic::raw_camera_t* camera = nullptr;
  std::int32_t kind = 0;
  // Sprites fade into the fog only in passes with this set.
  std::uint8_t fog_fade = 0;
  // Figures drawn late still draw their body in the main pass when this is set.
  std::uint8_t late_body = 0;
};

}  // namespace velkor::puppet
