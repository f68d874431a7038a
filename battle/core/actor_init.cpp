// The parameters from which the view builds the actors of units and floor objects, and the
// longest appear motion the battle waits for.
#include <cmath>

#include "battle/core/system.h"

namespace velkor::battle {

namespace {

constexpr std::int32_t kActorNoCategory = 0x21FFFFFF;

// The order builders fill the appearance values; until they land the actor keeps its default
// look and only the inputs are kept.
void fill_actor_appearance(Interface::actor_appearance_t& appearance, const unit::unit_t&, bool inactive_form) {
  appearance.inactive_form = inactive_form;
}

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

std::shared_ptr<Interface::unit_actor_init_t> system_t::make_unit_actor_init(const unit::unit_t& unit) const {
  auto init = std::make_shared<Interface::unit_actor_init_t>();
  init->serial = unit.serial;
  init->dir = unit.dir;
  init->size = unit::info_int(unit.info, 16);
  init->area = {unit.area.x0, unit.area.z0, 0, 0};
  init->kind = unit_actor_kind(unit);
  if (init->kind == 8) {
    init->scale_mode = 5;
    std::tie(init->scale_x, init->scale_y) = unit.get_passive119_pair();
  }
  fill_actor_appearance(init->appearance, unit, unit.has_condition(unit::kInactiveCondition));
  init->player = (unit.type & 1) != 0;
  init->shown = true;
  init->group = 256;
  init->flag_a_bit3 = (unit::info_byte(unit.info, 0x46) & 0x08) != 0;
  init->npc = (unit.type & 0xFF00) != 0;
  init->field_value = current_field_value(*this);
  return init;
}

std::shared_ptr<Interface::unit_actor_init_t> system_t::make_lower_actor_init(const unit::lower_t& object) const {
  auto init = std::make_shared<Interface::unit_actor_init_t>();
  init->serial = object.serial;
  const std::int32_t category = unit::info_int(object.info, 8);
  init->id = category == kActorNoCategory ? unit::info_int(object.info, 0) : category;
  init->kind = lower_actor_kind(object.info);
  init->area = object.get_area();
  init->field_value = current_field_value(*this);
  init->flag_b_bit0 = (unit::info_byte(object.info, 0x47) & 0x01) != 0;
  return init;
}

void system_t::track_appear_time(const unit::unit_t& unit) {
  if (!view) return;
  const double length = view->anime_time(unit.serial, "appear_motion");
  if (!std::isfinite(length)) return;
  if (std::isnan(longest_appear_time) || length > longest_appear_time) longest_appear_time = length;
}

}  // namespace velkor::battle
