#pragma once
// One pass of the reward candidates: the drop records of the difficulty and the game mode that
// pass their chance at the floor's level, each put into the reward slot of its kind.
#include <array>
#include <cstdint>
#include <vector>

#include "data/items/item_record.h"

namespace velkor::info {
struct droppedinf_t;
struct unitinf_t;
}

namespace velkor::battle {

class system_t;

struct reward_slot_t {
  std::vector<data::item_t> candidates;
  std::int32_t target = 0;
  bool open = true;
};

struct reward_request_t {
  // Items marked as no reward (bit 1 of byte 68) are left out.
  bool exclude_marked = false;
  // The slot of an equipment item of kind 7 is the index of the record of its class here.
  std::vector<const info::unitinf_t*> equipment_classes;
  std::array<reward_slot_t, 8> slots;
};

void collect_reward_candidates(system_t& system, std::int32_t key, reward_request_t& request);
void offer_reward_candidate(system_t& system, const info::droppedinf_t& record, std::int32_t level,
                            reward_request_t& request);

}  // namespace velkor::battle
