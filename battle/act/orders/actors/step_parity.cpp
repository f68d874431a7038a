/*
 * One parity for the whole program, zero until first written.
 */
#include "battle/act/orders/actors/step_parity.h"

namespace velkor::battle::act {

std::int32_t& step_parity() {
  static std::int32_t parity = 0;
  return parity;
}

}  // namespace velkor::battle::act
