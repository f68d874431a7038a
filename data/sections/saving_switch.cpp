/*
 * Holds one process-wide integer that callers read and write through the returned reference.
 */
#include "data/sections/saving_switch.h"

namespace velkor::data {

int32_t& saving_switch() {
  static int32_t value = 0;
  return value;
}

}  // namespace velkor::data
