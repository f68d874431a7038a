#pragma once
// The player of the puppet's current motion, and the store of what the motion's events keep
// alive while it plays: both die when the next motion replaces the player.
#include <cstdint>
#include <memory>
#include <vector>

#include "puppet/implement.h"

namespace velkor::puppet {

struct implement_t::motion_store_t {
  // Show requests of accessories watch these entries weakly.
  std::vector<std::shared_ptr<std::int32_t>> handles;
};

struct implement_t::player_t {
  std::unique_ptr<motion_store_t> store;
};

}  // namespace velkor::puppet
