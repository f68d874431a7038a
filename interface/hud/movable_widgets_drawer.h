#pragma once
// A status block with a screen position that slides smoothly to a newly requested position and
// can remove itself when a slide ends.
#include <memory>

#include "interface/hud/widgets_drawer.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {

class movable_widgets_drawer_t : public widgets_drawer_t, public advancer::node_t, public suicider::node_t {
 public:
  struct slide_t {
    double x;
    double y;
    double target_x;
    double target_y;
    bool vanish;
  };

  movable_widgets_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, float x, float y);

  // Immediate: stands at the target at once (with vanish, removes itself on its next running
  // frame). Otherwise slides there from where it has got to.
  void move(float target_x, float target_y, bool immediate, bool vanish);
  // The slide; derived drawers run their own step first.
  void advance(const inputter::state_t& state) override;

  bool attached() const { return owner != nullptr; }
  float x() const { return position_x; }
  float y() const { return position_y; }
  const slide_t* slide() const { return slide_.get(); }

 protected:
  void slide_step(const inputter::state_t& state);

 private:
  std::unique_ptr<slide_t> slide_;
  float position_x;
  float position_y;
};

}  // namespace velkor::Interface
