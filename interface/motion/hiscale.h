#pragma once
// A figure scaled with its height while something lives: at the reference height it has the end
// scale, on the floor its normal size; when the watched object goes, the scale goes back to 1.
#include <cstdint>
#include <memory>

#include "interface/command/command.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class hiscale_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  hiscale_t(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched, float reference_height,
            float end_scale);

  void advance(const inputter::state_t& state) override;

  std::weak_ptr<const void> watched;
  // NaN for a negative reference height.
  float root_height;
  float end_scale;
};

}  // namespace velkor::Interface
