// Construction records and the factories of the battle's object classes.
#include "battle/unit/creation.h"

#include <bit>

namespace velkor::battle {

unit::object_args_t make_object_args(system_t* owner, std::int32_t& counter, const info::unitinf_t* info,
                                     grid_point_t cell, std::int32_t dir, const std::array<std::uint32_t, 4>& seeds,
                                     std::int32_t type, const unit::unit_t* replaced) {
  unit::object_args_t args;
  // Taken first, because both seeds are derived from the serial.
  args.serial = unit::take_serial(counter);
  const std::uint32_t serial = static_cast<std::uint32_t>(args.serial);
  // Serial 100 gives q = 14: `seed1` is word 2 rotated by 14, and `seed0` is word 0 rotated by 7.
  // The unsigned serial keeps the table index in range.
  const std::uint32_t q = serial / 7;
  args.seed1 = std::rotl(seeds[q & 3], static_cast<int>(q & 31));
  args.seed0 = std::rotl(seeds[serial & 3], static_cast<int>(serial % 31));
  // Rotation leaves a zero word zero, so zero table words can make both seeds 0, a state an
  // xorshift generator can never leave.
  if (args.seed0 == 0 && args.seed1 == 0) {
    args.seed0 = 0xCBBF7A44;
    args.seed1 = 0x0139408D;
  }
  args.owner = owner;
  args.info = info;
  args.cell = cell;
  args.dir = dir;
  args.type = type;
  // Only these members come from the replaced unit; serial, seeds, cell, direction and type are
  // the new unit's own.
  if (replaced != nullptr) {
    args.log = replaced->log;
    args.ai = replaced->ai;
    args.pc = replaced->pc;
    args.attachment = replaced->attachment;
    args.general = replaced->general;
    args.hug = replaced->hug;
  }
  return args;
}

std::shared_ptr<unit::player_unit_t> make_player_unit(const unit::object_args_t& args) {
  return std::make_shared<unit::player_unit_t>(args);
}

// The constructor chooses by `is_new` between decoding the saved bytes and setting up a fresh
// enemy with its level, HP and perhaps an item.
std::shared_ptr<unit::enemy_unit_t> make_enemy_unit(const unit::enemy_args_t& args) {
  return std::make_shared<unit::enemy_unit_t>(args);
}

std::shared_ptr<unit::valet_unit_t> make_valet_unit(const unit::valet_args_t& args) {
  return std::make_shared<unit::valet_unit_t>(args);
}

std::shared_ptr<unit::lower_t> make_lower(const unit::object_args_t& args) { return std::make_shared<unit::lower_t>(args); }

std::shared_ptr<unit::ltrap_t> make_ltrap(const unit::trap_args_t& args) { return std::make_shared<unit::ltrap_t>(args); }

std::shared_ptr<unit::litem_t> make_litem(const unit::litem_args_t& args) { return std::make_shared<unit::litem_t>(args); }

}  // namespace velkor::battle
