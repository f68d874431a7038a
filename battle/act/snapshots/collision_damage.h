#pragma once
// The damage a unit took when a knockback drove it into a wall or another unit, as the
// presentation shows it.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_records/grid_point.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::battle::act {

struct collision_damage_t {
  const info::unitinf_t* info = nullptr;
  double hp_before = 0.0;
  double hp_after = 0.0;
  double max_hp = 0.0;
  std::int64_t reserved = 0;
  std::int32_t side_flags = 0;
  // The struck unit's passive-32 ids when the hit makes it react, else empty.
  std::shared_ptr<const std::vector<std::int32_t>> reactions;
  grid_rect_t area{0, 0, 0, 0};
  // Where the unit stood before the push and where it stands after it.
  grid_rect_t from{0, 0, 0, 0};
  grid_rect_t to{0, 0, 0, 0};
  std::int32_t serial = 0;
  std::int32_t death_code = 0;  // 5 the user's own side, 0 the other; only when it died
  std::int32_t damage = 0;
  std::uint8_t striking = 0;  // it ran into the obstacle
  std::uint8_t struck = 1;    // the negation of `striking`
  std::uint8_t last = 0;      // it ended the line
};

}  // namespace velkor::battle::act
