#pragma once
// The effect a companion menu plays when it strengthens a companion: a white flash and two
// rising lights near the lower right corner, or, inside a battle, three sounds.
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::camp {

class system_t;

// Mixed into the menus that strengthen companions.
class buildup_effect_t {
 public:
  virtual ~buildup_effect_t() = default;

  void play(system_t& scene);
};

// The two rising lights at a world position.
void launch_strengthening_effect(const D3DXVECTOR3& position, float size);

// The world point under the virtual screen point (x, y) at depth `depth`, with the viewport and
// transforms given; the window point is the virtual one scaled and offset like the game area.
D3DXVECTOR3 unproject_virtual_point(float x, float y, float depth, const D3DVIEWPORT9& viewport,
                                    const D3DXMATRIX& projection, const D3DXMATRIX& view);

}  // namespace velkor::camp
