// The parameters from which the view builds the actors of units and floor objects, and the
// longest appear motion the battle waits for.
#include <cmath>

#include "battle/core/system.h"

namespace velkor::battle {

namespace {

constexpr std::int32_t kActorNoCategory = 0x21FFFFFF;

std::int32_t unit_actor_kind(const unit::unit_t& unit) {
  const auto type = static_cast<std::uint32_t>(unit.type);
  if ((type & 0xFF) != 0) return 12 + static_cast<std::int32_t>(type & 1);
  if ((type & 0x200) != 0) {
    const std::int32_t size = unit::info_int(unit.base_info, 16);
    return size <= 1 ? 9 : size == 2 ? 10 : 11;
  }
  if ((type & 0x400) != 0) return 8;
  if ((type & 0xFF00) != 0) return (unit::info_byte(unit.info, 0x46) & 0x02) != 0 ? 6 : 7;
  return 0;
}

std::int32_t lower_actor_kind(const info::unitinf_t* info) {
  const std::int32_t kind = unit::info_int(info, 12);
  if (kind >= 6 && kind <= 11) return 2;
  if ((unit::info_byte(info, 0x46) & 0x01) != 0) return 5;
  switch (kind) {
    case 3: return 1;
    case 4: return 4;
    case 5: return 3;
    default: return 0;
  }
}

double current_field_value(const system_t& system) {
  return system.stratum && system.stratum->structure ? system.stratum->structure->field_info.value : 0.0;
}

}  // namespace

// The unit's appearance (race form, scale and opacity) comes with the order builders; until
// then the figure is its base race's at scale 1 and full opacity.
std::shared_ptr<Interface::unit_actor_init_t> system_t::make_unit_actor_init(const unit::unit_t& unit) const {
  auto init = std::make_shared<Interface::unit_actor_init_t>();
  init->unit = static_cast<gameid::UNIT_ID>(unit.serial);
  init->race = static_cast<gameid::RACE_ID>(unit.base_info ? unit.base_info->id : 0);
  init->direction = unit.dir;
  init->size = unit::info_int(unit.info, 16);
  init->cell[0] = unit.area.x0;
  init->cell[1] = unit.area.z0;
  init->kind = unit_actor_kind(unit);
  if (init->kind == 8) {
    init->aura.kind = 5;
    std::tie(init->aura.scale, init->aura.particle_size) = unit.get_passive119_pair();
  }
  init->footer_flag = (unit.type & 1) != 0;
  init->flag12 = true;
  init->flag_a = false;
  init->flag_b = true;
  init->figure_flag = (unit::info_byte(unit.info, 0x46) & 0x08) != 0;
  init->pre_roll = (unit.type & 0xFF00) != 0;
  init->shadow_param = current_field_value(*this);
  return init;
}

std::shared_ptr<Interface::unit_actor_init_t> system_t::make_lower_actor_init(const unit::lower_t& object) const {
  auto init = std::make_shared<Interface::unit_actor_init_t>();
  init->unit = static_cast<gameid::UNIT_ID>(object.serial);
  const std::int32_t category = unit::info_int(object.info, 8);
  init->race = static_cast<gameid::RACE_ID>(category == kActorNoCategory ? unit::info_int(object.info, 0) : category);
  init->kind = lower_actor_kind(object.info);
  const battle::grid_rect_t area = object.get_area();
  init->cell[0] = area.x0;
  init->cell[1] = area.z0;
  init->shadow_param = current_field_value(*this);
  // A trap that lies hidden must be able to fade out: the view lets an actor disappear only
  // when it was made with flag_a.
  const bool hides = (unit::info_byte(object.info, 0x47) & 0x01) != 0;
  init->flag_a = hides;
  init->flag_b = hides;
  return init;
}

void system_t::track_appear_time(const unit::unit_t& unit) {
  if (!view) return;
  const double length = view->anime_time(unit.serial, "appear_motion");
  if (!std::isfinite(length)) return;
  if (std::isnan(longest_appear_time) || length > longest_appear_time) longest_appear_time = length;
}

}  // namespace velkor::battle
