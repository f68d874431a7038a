/*
 * Starts motions on an actor's figure and replaces the handles the actor keeps for them. A motion
 * played by kind returns a handle, which goes into a watcher that the core advances and owns; the
 * watcher drops the handle once the watched object is gone. A motion played by name needs no
 * watcher and goes straight to the figure.
 */
#include "interface/state/anime.h"

#include "interface/actor/actor.h"
#include "interface/actor/motion_table.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {
namespace {

// Drops every handle kept for earlier motions; a null `keep` leaves the list empty.
void keep_only(actor_t& actor, const std::shared_ptr<const void>& keep) {
  actor.motions.clear();
  if (keep) actor.motions.push_back(keep);
}

// The motion lasts until the watched object goes.
void hold_while(core::core_t& core, const std::weak_ptr<const void>& watch, std::shared_ptr<void> motion) {
  // Every watched motion makes one: it takes its block from the driver's pool, as the commands do.
  auto watcher = std::allocate_shared<motion_watcher_t>(
      std::pmr::polymorphic_allocator<motion_watcher_t>(driver::node_pool()),
      std::weak_ptr<void>(std::const_pointer_cast<void>(watch.lock())), std::move(motion));
  // Two registrations: this one gets the watcher its advance calls, the next hands it to the core
  // to own, since no one else holds it after this function returns.
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(watcher));
  core.owned->attach(watcher);
}

}  // namespace

// While game time stands still the motion is held even if the watched object has gone; it is let
// go on the first running advance after that.
void motion_watcher_t::advance(const inputter::state_t& state) {
  if (!state.running || !watched.expired()) return;
  motion.reset();
  suicide();
}

void play_motion_kind(actor_t& actor, core::core_t* core, const motion_entry_t& motion, std::uint32_t kind,
                      const std::weak_ptr<const void>& watch, bool loop, const std::shared_ptr<const void>& keep) {
  // An expired watch is refused here, since its motion would be dropped at the next running
  // advance anyway.
  if (actor.puppet && !motion.name.empty() && !watch.expired() && core != nullptr) {
    std::shared_ptr<void> handle = actor.puppet->add_passive(motion.name, static_cast<std::int32_t>(kind), false, loop,
                                                             motion.number, motion.flag ? 1 : 0);
    if (handle) hold_while(*core, watch, std::move(handle));
  }
  // Runs even when nothing was played, so a refused request still ends the hold on the earlier
  // motions.
  keep_only(actor, keep);
}

void play_motion_named(actor_t& actor, const velkor::string_t& name, bool flag, const std::shared_ptr<const void>& keep,
                       std::int32_t first, std::int32_t second, double length) {
  if (!name.empty() && actor.puppet) actor.puppet->play(name, first, second, flag ? 1 : 0, length);
  keep_only(actor, keep);
}

}  // namespace velkor::Interface
