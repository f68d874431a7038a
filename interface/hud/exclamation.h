#pragma once
// The exclamation mark that springs up for one second above a floor cell, with "sc701".
#include <memory>

#include "battle_records/grid_point.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}
namespace velkor::widget {
class image_box_t;
}

namespace velkor::Interface {

inline constexpr std::int32_t exclamation_image = 1011;
inline constexpr std::int32_t exclamation_priority = 0x7fff8005;

class pop_exclamation_t final : public suicider::node_t, public advancer::node_t {
 public:
  static constexpr double lifetime = 1.0;

  pop_exclamation_t(core::core_t& core, horizontal_t<int> cell);
  ~pop_exclamation_t() override;

  void advance(const inputter::state_t& state) override;
  void update(double t);

  std::shared_ptr<widget::image_box_t> picture;
  float base_scale = 0.25f;
  horizontal_t<int> cell;
  double age = 0.0;
};

// The mark's opacity and its vertical spring factor at an age.
double exclamation_alpha(double t);
float exclamation_spring(double t);

// Makes the mark and hands it to the core's advancers and owner list.
void start_exclamation(core::core_t& core, horizontal_t<int> cell);

}  // namespace velkor::Interface
