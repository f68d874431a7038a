#pragma once
// The player's status record as the game data keeps it and saves it (section "status").
#include <cstdint>
#include <map>
#include <memory>

#include "data/condition_map.h"

namespace velkor::data {

// A companion's stored status; the game data model owns its definition.
struct valet_status_t;

struct player_status_t {
  double hp;      // readers clamp it below at 0
  int32_t mp;     // read clamped into [0, maximum MP]: the initial value reads as full
  int32_t tp;     // read clamped into [0, maximum TP]
  float dp;
  condition_map_t passives;  // lasting conditions
  std::map<int32_t, std::shared_ptr<valet_status_t>> valets;  // by companion race
  int32_t vision;       // 0: not worked out yet
  int32_t kind16_mask;  // -1: not worked out yet
  int32_t kind58_id;    // 0: not worked out yet

  player_status_t();
};

}  // namespace velkor::data
