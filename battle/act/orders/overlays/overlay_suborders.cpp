/*
 * Switches the floor-wide overlays from inside an action: each run turns one of the action's
 * moments into a node on the second chain and hangs a single view command there. The time stop
 * waits for moment 3, the others for moment 1, and without an interface nothing is hung. The time
 * stop alone gets something back, a holder that its callback stores in the battle's conditions.
 */
#include <memory>
#include <utility>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/overlays/floor_effect_suborders.h"
#include "battle/act/orders/overlays/floor_timer_orders.h"
#include "battle/act/timing.h"
#include "battle/core/system.h"
#include "battle/core/view.h"

namespace velkor::battle::act {

template <>
void show_alert_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->show_alert(*cached_wait_time(chains.second, timing.moments[1]), show);
}

template <>
void show_anacoustic_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->show_anacoustic(*cached_wait_time(chains.second, timing.moments[1]), show);
}

template <>
void show_loss_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->show_loss(*cached_wait_time(chains.second, timing.moments[1]), show, false);
}

void the_world_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->the_world(*cached_wait_time(chains.second, timing.moments[3]),
                   [keeper = world](std::shared_ptr<const void> holder) {
                     // Tested when the callback is called and not in run, as the stop's record may
                     // have changed in between. On an early return the holder is released with the
                     // parameter.
                     if (!holder || keeper == nullptr || !keeper->conditions.stw) return;
                     keeper->conditions.stw->held = std::move(holder);
                   });
}

void show_dark_so::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  iface->show_dark(*cached_wait_time(chains.second, timing.moments[1]), level, key);
}

}  // namespace velkor::battle::act
