#pragma once
// The creation records the battle hands the view for the actor of a unit or floor object.
#include <cstdint>

#include "battle/core/game_ids.h"

namespace velkor::Interface {

struct aura_param_t {
  std::int32_t kind = 0;
  float scale = 1.0f;
  float particle_size = 1.0f;
};

struct actor_init_t {
  actor_init_t() = default;
  actor_init_t(const actor_init_t&) = default;
  actor_init_t& operator=(const actor_init_t&) = default;
  virtual ~actor_init_t() = default;

  std::int32_t reserved = 0;
  // 0: no actor is made.
  gameid::UNIT_ID unit{};
  bool flag12 = false;
  bool footer_flag = false;
  gameid::RACE_ID race{};
  std::int32_t kind = 0;
  std::int32_t size = 1;
  // Handed, as float, to the figure's shadow.
  double shadow_param = 0.0;
  float scale = 1.0f;
  // 1.0: no opacity factor.
  float opacity = 1.0f;
  bool flag_a = false;
  bool flag_b = false;
  aura_param_t aura;
};

struct unit_actor_init_t : actor_init_t {
  static constexpr std::int32_t kNoCell = static_cast<std::int32_t>(0x80000000u);

  unit_actor_init_t() = default;
  unit_actor_init_t(gameid::UNIT_ID unit_id, gameid::RACE_ID race_id, std::int32_t unit_kind, std::int32_t x,
                    std::int32_t z, double shadow, bool flag) {
    unit = unit_id;
    race = race_id;
    kind = unit_kind;
    cell[0] = x;
    cell[1] = z;
    shadow_param = shadow;
    flag_a = flag;
  }

  // { x, z }; kNoCell: none.
  std::int32_t cell[2] = {kNoCell, kNoCell};
  // 0..7; 8 and above: no facing.
  std::int32_t direction = 4;
  bool figure_flag = false;
  bool pre_roll = true;
};

}  // namespace velkor::Interface
