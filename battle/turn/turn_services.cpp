/*
 * Keeps the single table of turn callbacks that the turn step calls, and puts a do-nothing
 * function into each empty slot, so a caller can invoke a slot without testing it.
 */
#include "battle/turn/turn_services.h"

namespace velkor::battle::turn {

namespace {

void fill_stand_ins(turn_services_t& services) {
  if (!services.run_npc_turn) services.run_npc_turn = [](const npc_call_t&) { return 0; };
  if (!services.run_player_use)
    services.run_player_use = [](act::orders_t&, unit::unit_t&, logic::use_context_t&, std::int32_t, bool) {};
  if (!services.run_skill_use)
    services.run_skill_use = [](act::orders_t&, unit::unit_t&, logic::use_context_t&, logic::use_flags_t,
                                std::int32_t, bool) {};
  if (!services.flick_weapon) services.flick_weapon = [](act::orders_t&, unit::unit_t&) {};
}

turn_services_t& installed() {
  static turn_services_t services = [] {
    turn_services_t made;
    fill_stand_ins(made);
    return made;
  }();
  return services;
}

}  // namespace

turn_services_t& turn_services() { return installed(); }

void install_turn_services(turn_services_t services) {
  fill_stand_ins(services);
  installed() = std::move(services);
}

}  // namespace velkor::battle::turn
