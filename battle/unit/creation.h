#pragma once
// How the battle brings objects onto a floor: construction records with serials and seeds,
// and the factories of every object class.
#include <array>
#include <cstdint>
#include <memory>

#include "battle/unit/enemy.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"

namespace velkor::battle {

// A fresh serial and the unit's two seeds from the table; a replaced unit hands on its
// controllers, attachment, general value and hug.
unit::object_args_t make_object_args(system_t* owner, std::int32_t& counter, const info::unitinf_t* info,
                                     grid_point_t cell, std::int32_t dir, const std::array<std::uint32_t, 4>& seeds,
                                     std::int32_t type, const unit::unit_t* replaced);

std::shared_ptr<unit::player_unit_t> make_player_unit(const unit::object_args_t& args);
std::shared_ptr<unit::enemy_unit_t> make_enemy_unit(const unit::enemy_args_t& args);
std::shared_ptr<unit::valet_unit_t> make_valet_unit(const unit::valet_args_t& args);
std::shared_ptr<unit::lower_t> make_lower(const unit::object_args_t& args);
std::shared_ptr<unit::ltrap_t> make_ltrap(const unit::trap_args_t& args);
std::shared_ptr<unit::litem_t> make_litem(const unit::litem_args_t& args);

}  // namespace velkor::battle
