/*
 * Keeps the event serial in a function-local static and returns it by reference, so callers raise
 * it in place.
 */
#include "battle/core/event_serial.h"

namespace velkor::battle::act {

std::int64_t& event_serial() {
  static std::int64_t serial = 0;
  return serial;
}

}  // namespace velkor::battle::act
