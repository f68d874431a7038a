#pragma once
// An item that flies between two points on an arc, swelling to a quarter more than its size
// halfway, then lands and goes.
#include <memory>

#include "interface/flash/parabola.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"
#include "vlib/text/basic_string.h"

namespace velkor::core {
class core_t;
class has_3d_t;
}  // namespace velkor::core
namespace velkor::puppet {
class puppet_t;
}
namespace efEffect {
struct SEffectRequest;
}

namespace velkor::Interface {

class fly_appearance_t final : public suicider::node_t, public advancer::node_t {
 public:
  // A flight time of 0 or less (or not a number) becomes the smallest normal float.
  fly_appearance_t(const D3DXVECTOR3& start, const D3DXVECTOR3& end, double flight_time, float arc,
                   std::shared_ptr<puppet::puppet_t> item);
  ~fly_appearance_t() override;

  // Only while time runs.
  void advance(const inputter::state_t& frame) override;

  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  double flight_time;
  parabola_t height;
  parabola_t scale;
  double elapsed = 0.0;
  std::shared_ptr<puppet::puppet_t> item;

 private:
  void place(const D3DXVECTOR3& point, float factor);
};

// The flight of an effect request: from its position to its target, over its first parameter
// in seconds, its second parameter the arc; the item shows `item_name` on a "BATTLE\ITEM" sprite.
std::weak_ptr<fly_appearance_t> start_fly_appearance(core::core_t& core, core::has_3d_t* scene,
                                                     const efEffect::SEffectRequest& request,
                                                     const velkor::string_t& item_name);

// a + (b − a) × t per coordinate; a itself when both are the same point.
D3DXVECTOR3 lerp_point(float t, const D3DXVECTOR3& a, const D3DXVECTOR3& b);

}  // namespace velkor::Interface
