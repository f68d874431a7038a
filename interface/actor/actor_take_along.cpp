/*
 * Reads the stop flag from the back of the inversion list, where the newest request stands.
 */
#include "interface/actor/actor_take_along.h"

namespace velkor::Interface {

bool is_passive_stopped(const std::weak_ptr<actor_t::invert_color_t>& holder) {
  const std::shared_ptr<actor_t::invert_color_t> inversions = holder.lock();
  if (!inversions) return false;
  // Pruning must come first: it leaves either a live entry at the back or an empty list, which the
  // next line tests before it calls back().
  inversions->prune();
  return !inversions->entries.empty() && std::get<1>(inversions->entries.back().second);
}

}  // namespace velkor::Interface
