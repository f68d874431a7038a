// The condition command: the battle hands the unit's condition ids and the image ids its
// passive entries carry; the images show over the unit's head. The battle passes no aura
// requests with them, so the auras that conditions imply stay as the other commands set them.
#include "interface/command/callback.h"
#include "interface/icon/actor_conditions.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::conditions(where_t& where, std::int32_t serial, const std::vector<std::int32_t>&,
                                                 const std::vector<std::int32_t>& passive_ids) {
  return where.push(make_actor_moment(view, serial, [image_ids = passive_ids](actor_t& actor) {
    set_conditions(actor, image_ids, {}, actor_aura_switch());
  }));
}

}  // namespace velkor::Interface
