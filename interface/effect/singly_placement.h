#pragma once
// Where an effect of the singly table lands on each of its targets and how
// large it is: raised by the unit's effect height or the record's, or set
// beside the unit at a random angle away from the origin; scaled by the unit's
// effect size or the record's, or not at all.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <vector>

#include "battle/core/game_ids.h"
#include "battle_records/grid_point.h"
#include "interface/effect/effect_player.h"
#include "scene/driver/driver.h"
#include "vlib/random/xorshift.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::Interface {

// The effect size pair of a unit.
struct rs_volume_t {
  float size = 2.5f;
  float height = 7.5f;
};

// Fills the pair for a unit id and answers whether it did.
using size_provider_t = std::function<bool(rs_volume_t& volume, gameid::UNIT_ID unit)>;

// The targets of a placement: areas (required) and unit ids (optional), each
// array walked by its own stride in bytes.
struct singly_targets_t {
  std::int32_t count = 0;
  const gameid::UNIT_ID* units = nullptr;
  std::size_t unit_stride = sizeof(gameid::UNIT_ID);
  const battle::grid_rect_t* areas = nullptr;
  std::size_t area_stride = sizeof(battle::grid_rect_t);
};

// The one process-wide generator of the random placements, seeded on first use.
xorshift32_t& singly_spread_generator();

// One entry per target, in order, in storage from `resource`.
std::pmr::vector<placement_t> place_singly(const singlyinf_t& record, const battle::grid_rect_t& origin,
                                           const singly_targets_t& targets, const size_provider_t& provider,
                                           std::pmr::memory_resource* resource = std::pmr::get_default_resource());

// The player command of the record's effect over the targets; a command that
// does nothing when there is no target or no record of the key.
std::shared_ptr<driver::node_t> play_singly(implement_t* view, std::int32_t key, const battle::grid_rect_t& origin,
                                            const singly_targets_t& targets, const size_provider_t& provider);

}  // namespace velkor::Interface
