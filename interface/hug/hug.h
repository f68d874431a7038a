#pragma once
// One actor's figure hugging another: it hops onto a point in front of its partner, follows the
// partner while held, and hops back to its own place when released. The hugger's own position
// updates do not reach its figure while the hug holds it.
#include <cstdint>
#include <memory>

#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"
#include "scene/node/render.h"
#include "scene/node/suicider.h"
#include "vlib/noncopyable.h"

namespace velkor::puppet {
class puppet_t;
}

namespace velkor::Interface {

class actor_t;
class implement_t;

class hug_t : public pre_shared::enable_pre_shared_from_this<hug_t>,
              public render::node_t,
              public advancer::node_t,
              public suicider::node_t {
 public:
  enum hug_state_t : std::int32_t { approaching = 0, attached = 1, releasing = 2, finished = 3 };

  // Where the partner stands and how it is scaled and turned, as the hugger aims at it.
  struct pose_t {
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
    float x_ratio = 1.0f;
    float y_ratio = 1.0f;
    float facing = 0.0f;
  };

  // The partner record's hug values: distance and height factors, the same at double scale
  // (NaN: unset), and the tilt in degrees.
  struct params_t {
    float distance;
    float height;
    float double_distance;
    float double_height;
    float angle;
  };

  hug_t(std::weak_ptr<hug_t> self, implement_t* view, actor_t& partner, actor_t& hugger, bool at_once);

  // Immediate: the hug ends where the figure stands. Otherwise the figure plays its release
  // motion and hops back; a hug already releasing goes on as it is.
  void finish(bool immediate);

  void pre_render(const render::view_capture_t& view) override;
  void render(render::context_t&) override {}
  void advance(const inputter::state_t& state) override;

  static pose_t pose_of(const actor_t& actor);

  actor_t* partner;
  actor_t* hugger;
  std::weak_ptr<actor_t> partner_ref;
  std::weak_ptr<actor_t> hugger_ref;
  std::weak_ptr<puppet::puppet_t> figure;
  std::shared_ptr<const void> hug_motion;
  std::int32_t state = approaching;
  double elapsed;
  D3DXVECTOR3 start{0.0f, 0.0f, 0.0f};
  params_t params;
  std::shared_ptr<D3DXVECTOR3> anchor;
  pose_t pose;

 private:
  void hold(puppet::puppet_t* held);
  void release(puppet::puppet_t* held);
  // Back to the hugger's own place and pose, then gone.
  void restore_and_leave();
};

}  // namespace velkor::Interface
