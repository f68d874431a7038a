#pragma once
// The camp node that updates and draws the effects when the camp screen has no 3D scene of its
// own. One at most per process; a play while it lives extends its time.
#include <memory>

#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "scene/node/suicider.h"

namespace velkor::camp {

class system_t;

class effects_t : public advancer::node_t, public draw::node_t, public suicider::node_t {
 public:
  void advance(const inputter::state_t& state) override;
  void draw(const draw::bone_t& parent) override;

  double remaining = 0.0;
};

// The live node of the scene, made and attached when there is none (or it lost its owner); its
// remaining time becomes at least `seconds` and the scene's effect flag is set.
std::shared_ptr<effects_t> ensure_effects_node(system_t& scene, double seconds);

}  // namespace velkor::camp
