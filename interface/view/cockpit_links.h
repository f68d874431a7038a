#pragma once
// What the view asks of the cockpit (the HUD aggregate). The HUD fills the record when it exists;
// until then every answer is empty.
#include <cstdint>
#include <functional>

#include "platform/gfx/d3d9/d3d9_types.h"

namespace velkor::Interface {

class actor_t;

struct spotlight_state_t {
  bool active = false;
  std::int32_t light_index = -1;
  D3DCOLOR ambient = 0;
};

struct cockpit_links_t {
  std::function<spotlight_state_t()> spotlight_state;
  // The unit's actor left the view.
  std::function<void(std::int32_t unit)> drop_unit;
  // An actor made with its pre-roll flag set goes to the widget that keeps such actors.
  std::function<void(actor_t& actor)> pre_roll_handoff;
  // The radar in a display mode, made on first use.
  std::function<void(std::int32_t mode)> show_radar;
  std::function<std::int32_t()> radar_mode;
};

}  // namespace velkor::Interface
