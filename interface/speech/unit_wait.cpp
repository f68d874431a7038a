/*
 * Ends the wait on the first advance that finds the watched object gone.
 */
#include "interface/speech/unit_wait.h"

namespace velkor::Interface {

void unit_wait_t::advance(const inputter::state_t&) {
  if (watched.expired()) finish();
}

}  // namespace velkor::Interface
