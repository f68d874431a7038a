/*
 * Constructors here copy the serial, cell and direction out of the units when the order is made,
 * so the order keeps those values even if a unit later moves or goes away.
 */
#include "battle/act/orders/turns/turn_orders.h"

#include "battle/unit/object.h"

namespace velkor::battle::act {

add_unit_actor_t::add_unit_actor_t(const unit::unit_t* cause, const std::shared_ptr<unit::unit_t>& unit,
                                   std::int32_t flag)
    : unit(unit), flag(flag) {
  if (cause != nullptr) {
    subject = cause->serial;
    barrier = 1;
  }
  if (unit) {
    serial = unit->serial;
    cell = {unit->area.x0, unit->area.z0};
    dir = unit->dir;
  }
}

// Zero counts as no unit and is left out; the causing unit comes before the new one.
std::vector<std::int32_t> add_unit_actor_t::serials() const {
  std::vector<std::int32_t> named;
  if (subject != 0) named.push_back(subject);
  if (serial != 0) named.push_back(serial);
  return named;
}

indicator_order_t::indicator_order_t(const unit::unit_t* unit, bool shown) : shown(shown) {
  barrier = 1;
  if (unit != nullptr) subject = unit->serial;
}

}  // namespace velkor::battle::act
