#pragma once
// A pop-up: a shape that springs up above a floor cell, grows, rises, holds and fades out over
// its motion, then removes itself. Only the core's suicider owner keeps it.
#include <cstdint>
#include <memory>

#include "battle_records/grid_point.h"
#include "interface/hud/pop_motions.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {
class shape_t;
}

namespace velkor::Interface::POP_ANY {

class pop_any_t final : public advancer::node_t,
                        public suicider::node_t,
                        public pre_shared::enable_pre_shared_from_this<pop_any_t> {
 public:
  pop_any_t(std::weak_ptr<pop_any_t> self, core::core_t& core, horizontal_t<int> cell, const motion_t* motion,
            std::shared_ptr<shape_t> shape);

  void advance(const inputter::state_t& state) override;
  // Places the shape for the current age.
  void update();

  D3DXVECTOR3 anchor;
  const motion_t* motion;
  std::shared_ptr<shape_t> shape;
  double age = 0.0;
};

// The cell's world point at height 0; an invalid coordinate gives not-a-number.
D3DXVECTOR3 cell_anchor(horizontal_t<int> cell);
// Where the 3D view shows a world point, in layout units of the 1280 x 720 screen.
D3DXVECTOR2 project_to_layout(const D3DXVECTOR3& point);

std::shared_ptr<pop_any_t> make_pop(core::core_t& core, horizontal_t<int> cell, const motion_t* motion,
                                    std::shared_ptr<shape_t> shape);
// Motion 0.
std::shared_ptr<pop_any_t> make_pop_image(core::core_t& core, horizontal_t<int> cell, std::shared_ptr<shape_t> shape);
// Motion 3, for an actor's figure.
std::shared_ptr<pop_any_t> make_pop_figure(core::core_t& core, horizontal_t<int> cell, std::shared_ptr<shape_t> shape);

}  // namespace velkor::Interface::POP_ANY
