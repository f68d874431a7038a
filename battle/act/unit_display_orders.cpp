/*
 * Builds a show_consumed_t for an id and gives the caller sole ownership.
 */
#include "battle/act/unit_display_orders.h"

namespace velkor::battle::act {

std::unique_ptr<show_consumed_t> make_show_consumed(std::int32_t id) {
  return std::make_unique<show_consumed_t>(id);
}

}  // namespace velkor::battle::act
