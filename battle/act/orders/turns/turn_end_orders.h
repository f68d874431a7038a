#pragma once
// Top-level orders of a unit's turn end: its speech, its death pose, the mirror flash of a
// reflected loss, and the start of an enemy's turn end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"

namespace velkor::battle::act {

// The speech entries are shared with the command that speaks them.
class speak_t : public toppable_t {
 public:
  using lines_t = std::vector<sound::voice_t>;
  // One voice cue per source, as the unit's effect sources list them.
  static std::shared_ptr<lines_t> lines_of(const std::vector<unit::object_t::effect_source_t>& sources);
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "speak"; }
  std::vector<std::int32_t> serials() const override {
    return units.empty() ? std::vector{subject} : units;
  }

  std::shared_ptr<lines_t> lines;
};

// The death pose, kept as long as the actor.
class dead_anime_t : public target_order_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "dead_anime"; }

  double delay = 0.0;
};

// Every unit of the floor takes part: the flash holds up the whole turn.
// Answers a node half a second after its previous one.
class mirror_t : public target_order_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "mirror"; }
  std::vector<std::int32_t> serials() const override {
    std::vector<std::int32_t> named{target};
    named.insert(named.end(), units.begin(), units.end());
    return named;
  }

  std::int32_t info_id = 0;
  grid_rect_t area{0, 0, 0, 0};
};

// Everything the enemies do after it waits for the player's action to finish playing.
class on_enemy_t : public toppable_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "on_enemy"; }
  std::vector<std::int32_t> serials() const override {
    return units.empty() ? std::vector{subject} : units;
  }
};

}  // namespace velkor::battle::act
