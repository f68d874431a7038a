#pragma once
// The battle view until its actors exist: the recording view, with a puppet of each unit's
// figure standing on the unit's cell. The battle view replaces it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "battle/core/recording_view.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::puppet {
class puppet_t;
}

namespace velkor::Interface {

class puppet_bridge_view_t : public recording_view_t {
 public:
  explicit puppet_bridge_view_t(battle::system_t& system);
  ~puppet_bridge_view_t() override;

  using recording_view_t::add_actor;
  command_t add_actor(where_t& where, std::int32_t serial) override;
  command_t erase_actor(where_t& where, std::int32_t serial) override;

  // Every puppet onto its unit's current cell, facing the unit's direction; run every frame.
  void follow_units();

  std::map<std::int32_t, std::shared_ptr<puppet::puppet_t>> puppets;

 private:
  void make_puppet(std::int32_t serial);

  battle::system_t& system_;
  std::shared_ptr<void> follower_;
};

// The puppet table's figure of a race: "ENEMY\UNIT" and the race in eight upper-case hex digits.
std::string race_figure_name(std::int32_t race);

// Makes every battle's view a bridge view.
void install_puppet_bridge_view();

}  // namespace velkor::Interface
