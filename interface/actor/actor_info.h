#pragma once
// The actor information table (data\btActor.dat): one 124-byte record per race telling how the
// battle view shows it. The record kind itself lives with the other record kinds, so the data
// tool packs and dumps the table by name.
//
// offset size
//      0    4  key: race id; the table is ordered by it
//      4    4  figure kind: 'S' sprite, 'M' model ('m' too), 'E' effect
//      8    4  image number ("unit\ch%03d"); effect id of an effect figure
//     12   24  model file name, zero-terminated unless it fills the field
//     36   12  passive (idle) motion name
//     48    4  folder selector: below 0 "OBJ", else "ENEMY"; first effect parameter
//     52    4  second effect parameter
//     56    4  size factor
//     60    4  value given to the puppet with the depth offset
//     64    4  vertical offset factor of the puppet centre
//     68    4  depth offset of the puppet centre
//     72    4  base lift
//     76    4  width in cells (NaN: the informer reports 5.0)
//     80    4  height (NaN: the informer reports 1.0)
//     84   20  hug: distance, height, distance and height at double scale, angle
//    104    4  flat figure x offset, in units of its scaled size
//    108    4  flat figure y offset
//    112    4  flat figure scale
//    116    4  unused
//    120    4  flags (actor_flag)
#include <cstddef>
#include <cstdint>

#include "battle/core/game_ids.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::Interface {

static_assert(sizeof(actorinf_t) == 124);
static_assert(offsetof(actorinf_t, model_name) == 12 && offsetof(actorinf_t, idle_motion) == 36);
static_assert(offsetof(actorinf_t, folder_selector) == 48 && offsetof(actorinf_t, size_factor) == 56);
static_assert(offsetof(actorinf_t, width_cells) == 76 && offsetof(actorinf_t, height) == 80);
static_assert(offsetof(actorinf_t, flat_x) == 104 && offsetof(actorinf_t, flat_scale) == 112);

// Figure kinds of the record.
enum figure_kind : int32_t {
  figure_sprite = 'S',
  figure_model = 'M',
  figure_model_lower = 'm',
  figure_effect = 'E',
};

// Flag bits of the record.
enum actor_flag : uint32_t {
  actor_flag_aura_1 = 1u << 0,
  actor_flag_bobbing = 1u << 2,
  actor_flag_fixed_pose = 1u << 3,  // random facing base; turning and warping keep yaw and tilt
  actor_flag_marker_3 = 1u << 4,
  actor_flag_aura_3 = 1u << 5,
  actor_flag_aura_4 = 1u << 6,
  actor_flag_no_variant = 1u << 7,
  actor_flag_face_set = 1u << 8,
};

// The record of the race, or null. Loads the table on first use.
const actorinf_t* find_actorinf(gameid::RACE_ID race);

}  // namespace velkor::Interface
