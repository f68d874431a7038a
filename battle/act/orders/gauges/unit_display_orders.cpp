/*
 * Creates a consumed-value display for one unit, its values still unset.
 */
#include "battle/act/orders/gauges/unit_display_orders.h"

namespace velkor::battle::act {

std::unique_ptr<show_consumed_t> make_show_consumed(std::int32_t unit) {
  return std::make_unique<show_consumed_t>(unit);
}

}  // namespace velkor::battle::act
