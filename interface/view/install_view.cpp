/*
 * Hands battle code a maker that builds a fresh view_facade_t on each call, the one battle system
 * filling all four links and supplying the advancers.
 */
#include "interface/view/install_view.h"

#include <memory>

#include "battle/core/system.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

void install_battle_view() {
  battle::install_view_maker([](battle::system_t& system) -> std::unique_ptr<interface_t> {
    const implement_t::links_t links{&system, &system, &system, &system};
    return std::make_unique<view_facade_t>(links, *system.advancers);
  });
}

}  // namespace velkor::Interface
