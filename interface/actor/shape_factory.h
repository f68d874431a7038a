#pragma once
// The shape factory: the figure an actor information record asks for, and its opacity factor.
#include <memory>

namespace velkor::core {
class has_3d_t;
}
namespace velkor::puppet {
class puppet_t;
}

namespace velkor::Interface {

struct actorinf_t;

struct actor_shape_t {
  std::shared_ptr<puppet::puppet_t> puppet;
  // Set when the opacity asked for is not exactly 1.0 and a figure was made.
  std::shared_ptr<double> opacity;
};

// A registered figure enters the scene's draw and advance containers; an unregistered one does not.
actor_shape_t make_shape(core::has_3d_t* scene, const actorinf_t& record, bool pre_roll, float scale, float opacity,
                   bool figure_flag, bool registered);

}  // namespace velkor::Interface
