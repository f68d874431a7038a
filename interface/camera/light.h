#pragma once
// A light the battle view adds to the scene for as long as a holder object lives: it takes the
// lowest free of the scene's eight light slots, fades in from black, stays, and after its holder
// died fades out from the colours it had reached, then frees its slot.
#include <cstdint>
#include <memory>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor {
class render_state_t;
}

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class light_t : public advancer::node_t, public suicider::node_t, public suicider::has_on_suicide {
 public:
  enum fade_state_t : std::int32_t { fading_in = -1, steady = 0, fading_out = 1 };

  // Takes the lowest free slot (none when all eight are in use) and shows the light there at
  // once, black while a fade-in is asked for. The render states are held weakly: the scene
  // that owns them may go before the core that owns the light.
  light_t(const std::shared_ptr<render_state_t>& states, std::weak_ptr<const void> holder, const D3DLIGHT9& light,
          double fade_in, double fade_out);

  void advance(const inputter::state_t& frame) override;
  void on_suicide(bool by_owner) override;

  bool has_slot() const { return has_slot_; }
  std::int32_t slot() const { return slot_; }
  fade_state_t state() const { return state_; }
  const D3DLIGHT9& current() const { return current_; }

 private:
  // Writes the current light into the slot while the light is kept alive by its owner list.
  void apply();
  void store(render_state_t& states);

  std::weak_ptr<render_state_t> states_;
  std::int32_t slot_;
  std::weak_ptr<const void> holder_;
  D3DLIGHT9 target_;
  D3DLIGHT9 current_;
  double fade_in_;
  double fade_out_;
  double elapsed_ = 0.0;
  fade_state_t state_ = steady;
  bool has_slot_;
};

// The light command's body: nothing for an empty holder; a light that found a slot joins the
// core's advancers and its owner list, one that found none is dropped.
void add_light(core::core_t& core, const std::shared_ptr<render_state_t>& states,
               const std::shared_ptr<const void>& holder, const D3DLIGHT9& light, double fade_in, double fade_out);

}  // namespace velkor::Interface
