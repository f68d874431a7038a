#pragma once
// A full-screen colour that fades out over half a second of running time above everything the
// camp draws, menus included; it removes itself when faded.
#include <cstdint>
#include <memory>

#include "camp/effects/has_toplevel_draw.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::camp {

class solid_flash_t : public advancer::node_t, public suicider::node_t, public has_toplevel_draw_t {
 public:
  // Pre-transformed position and diffuse colour.
  struct vertex_t {
    float x, y, z, rhw;
    uint32_t colour;
  };
  static constexpr uint32_t kVertexFormat = 0x44;
  static constexpr int32_t kDrawPriority = 0;

  // Registers the draw hook and joins the system's advancers and keep-alive list.
  solid_flash_t(std::weak_ptr<solid_flash_t> self, core::core_t& system);

  void advance(const inputter::state_t& state) override;
  void draw() override;

  // The colour at the current elapsed time.
  uint32_t current_colour() const;

  uint32_t colour = 0xFFFFFFFFu;
  double duration = 0.5;
  double elapsed = 0.0;
};

// Makes and starts a white flash in the camp scene.
std::shared_ptr<solid_flash_t> make_solid_flash(core::core_t& system);

}  // namespace velkor::camp
