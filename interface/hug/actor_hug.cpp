// The actor's side of a hug: which hug holds its figure, and starting one.
#include "interface/actor/actor.h"
#include "interface/hug/hug.h"

namespace velkor::Interface {

bool actor_t::is_hugged() const {
  const std::shared_ptr<hug_t> live = hug.lock();
  return live && live->hugger == this;
}

void actor_t::start_hug(actor_t& partner, bool at_once) {
  const std::shared_ptr<hug_t> live = hug.lock();
  if (live && live->partner == &partner) return;
  if (live) live->finish(true);
  hug = pre_shared::make<hug_t>(view, partner, *this, at_once);
}

void actor_t::hug_at_once(actor_t& partner) {
  if (const std::shared_ptr<hug_t> live = hug.lock()) live->finish(true);
  hug = pre_shared::make<hug_t>(view, partner, *this, true);
}

}  // namespace velkor::Interface
