/*
 * Fills a floor with its first enemies, stops and traps, and sets flags on the running battle.
 * Every binding fetches the current battle anew and answers false when there is none. The flag
 * setters share set_switch, which hands the battle to a small function, while the adding calls
 * report what the battle's methods yield. Of the flags, finish_soon is the one a script can read
 * back here.
 */
#include "bindings/battle_initial_bindings.h"

#include <tolua++.h>

#include "battle/core/system.h"
#include "bindings/argument_checks.h"

namespace battle = velkor::battle;

namespace {

// A switch: false without a battle, else sets it and answers true.
template <class Set>
int set_switch(lua_State* L, Set set) {
  battle::system_t* system = battle::current_system();
  // The function gets the battle by reference and runs before set_switch returns, so it changes
  // the live battle at once. The answer tells that a battle was there, not that a value changed.
  if (system != nullptr) set(*system);
  tolua_pushboolean(L, system != nullptr);
  return 1;
}

}  // namespace

int tolua__BTL_AddInitialEnemy(lua_State* L) {
  CHECK_ARGS("_BTL_AddInitialEnemy", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                         tolua_isnoobj(L, 3, &tolua_err));
  battle::system_t* system = battle::current_system();
  tolua_pushboolean(L, system != nullptr && system->add_initial_enemies(IntegerArgument(L, 1), IntegerArgument(L, 2)));
  return 1;
}

int tolua__BTL_AddInitialRescueEnemy(lua_State* L) {
  CHECK_ARGS("_BTL_AddInitialRescueEnemy", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  battle::system_t* system = battle::current_system();
  // Uses the same method as the ordinary initial enemies, but with the fixed pair 0 and 1.
  tolua_pushboolean(L, system != nullptr && system->add_initial_enemies(0, 1));
  return 1;
}

int tolua_BTL_AddInitialStop(lua_State* L) {
  CHECK_ARGS("BTL_AddInitialStop", tolua_isnoobj(L, 1, &tolua_err));
  battle::system_t* system = battle::current_system();
  // The record is asked for only when a battle exists, so a non-null record also proves that
  // system can be used in the block below.
  const velkor::info::floorinf_t* record = system != nullptr ? system->get_trap_floor_record() : nullptr;
  // Starts false, so a missing battle or a missing record gives the script false.
  bool placed = false;
  if (record != nullptr) {
    // Two passes, one for each count in the record, with the three flags reversed between them:
    // false, true, false for stop_count1 and true, false, true for stop_count2.
    system->add_initial_stops(record->stop_count1, false, true, false, placed);
    system->add_initial_stops(record->stop_count2, true, false, true, placed);
  }
  tolua_pushboolean(L, placed);
  return 1;
}

int tolua__BTL_AddInitialTrap(lua_State* L) {
  CHECK_ARGS("_BTL_AddInitialTrap", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                        tolua_isnoobj(L, 3, &tolua_err));
  battle::system_t* system = battle::current_system();
  // The first flag is fixed to false; the script's boolean goes in as the second.
  tolua_pushboolean(L, system != nullptr && system->add_initial_traps_for_floor(false, tolua_toboolean(L, 1, 0) != 0));
  return 1;
}

int tolua__BTL_ZakoKotodamaCanceller(lua_State* L) {
  CHECK_ARGS("_BTL_ZakoKotodamaCanceller", tolua_isnoobj(L, 1, &tolua_err));
  return set_switch(L, [](battle::system_t& s) { s.zako_kotodama = false; });
}
int tolua__BTL_ZakoYoukonCanceller(lua_State* L) {
  CHECK_ARGS("_BTL_ZakoYoukonCanceller", tolua_isnoobj(L, 1, &tolua_err));
  return set_switch(L, [](battle::system_t& s) { s.zako_youkon = false; });
}
int tolua__BTL_ZakoYourikiCanceller(lua_State* L) {
  CHECK_ARGS("_BTL_ZakoYourikiCanceller", tolua_isnoobj(L, 1, &tolua_err));
  return set_switch(L, [](battle::system_t& s) { s.zako_youriki = false; });
}
int tolua__BTL_BossGrabCanceller(lua_State* L) {
  CHECK_ARGS("_BTL_BossGrabCanceller", tolua_isnoobj(L, 1, &tolua_err));
  // Clears the three boss flags in one call, while the zako flags above have a binding each.
  return set_switch(L, [](battle::system_t& s) {
    s.boss_kotodama = false;
    s.boss_youkon = false;
    s.boss_youriki = false;
  });
}
int tolua_BTL_ReserveZako(lua_State* L) {
  CHECK_ARGS("BTL_ReserveZako", tolua_isnoobj(L, 1, &tolua_err));
  return set_switch(L, [](battle::system_t& s) { s.general.zako_reserved = true; });
}
int tolua_BTL_ReserveMutant(lua_State* L) {
  CHECK_ARGS("BTL_ReserveMutant", tolua_isnoobj(L, 1, &tolua_err));
  return set_switch(L, [](battle::system_t& s) {
    // Only 0 moves to 1. A value already past 0 is kept, so a repeated call cannot set it back: 2
    // stays 2, and the script still gets true.
    if (s.general.mutant_reserved == 0) s.general.mutant_reserved = 1;
  });
}
int tolua_BTL_FinishAsSoonAsPossible(lua_State* L) {
  CHECK_ARGS("BTL_FinishAsSoonAsPossible", tolua_isnoobj(L, 1, &tolua_err));
  // No binding here clears this flag again, so repeated calls have no further effect.
  return set_switch(L, [](battle::system_t& s) { s.finish_soon = true; });
}
int tolua_BTL_IsFinishAsSoonAsPossible(lua_State* L) {
  CHECK_ARGS("BTL_IsFinishAsSoonAsPossible", tolua_isnoobj(L, 1, &tolua_err));
  battle::system_t* system = battle::current_system();
  tolua_pushboolean(L, system != nullptr && system->finish_soon);
  return 1;
}
int tolua__BTL_ReserveWinEvent(lua_State* L) {
  CHECK_ARGS("_BTL_ReserveWinEvent", tolua_isnoobj(L, 1, &tolua_err));
  // Overwrites whatever state was held, unlike the guarded step for mutant_reserved.
  return set_switch(L, [](battle::system_t& s) { s.general.win_event_state = 2; });
}
