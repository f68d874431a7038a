// The pop-ups over units and the single effects that the gauge orders place.
#include "interface/effect/popups.h"
#include "interface/effect/unit_effects.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

// Battle code's pop-up requests are turned into commands by makers that receive the battle area
// and a unit serial, and the result is pushed where the caller says. The view is dereferenced
// during the call itself, not later in a lambda, so it must exist when the command is built.
interface_t::command_t view_facade_t::pop_hp_number(where_t& where, const battle::grid_rect_t& area,
                                                    std::int32_t serial, double value, bool negative) {
  return where.push(pop_hp(*view, area, serial, value, negative));
}
interface_t::command_t view_facade_t::pop_level_up(where_t& where, const battle::grid_rect_t& area,
                                                   std::int32_t serial, bool sound) {
  return where.push(pop_level(*view, area, serial, sound));
}

interface_t::command_t view_facade_t::pop_miss(where_t& where, const battle::grid_rect_t& area, std::int32_t unit,
                                               float height) {
  return where.push(pop_subject(*view, area, unit, height));
}

}  // namespace velkor::Interface
