/*
 * Lets scripts ask about and change the player's state, mostly by checking the arguments and
 * passing them to the data section. The boss test is worked out here, from the recorded result or
 * from the running battle's units. Some of the test aids have constant bodies and touch no state.
 */
#include "bindings/player_status_bindings.h"

#include <tolua++.h>

#include <memory>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"
#include "camp/camp_io.h"
#include "data/script_bodies/player_script_bodies.h"
#include "data/sections/latest_result.h"

namespace data = velkor::data;

namespace {

// A bit mask, not a whole value: a unit that carries other type bits as well still matches.
constexpr int32_t kBossUnit = 0x200;

// Before any result is recorded the running battle's boss units tell; after, the result does.
bool IsBossAlive() {
  const data::latest_result_t& result = data::latest_result();
  // A result of -1 means nothing is recorded yet. Any other value makes extra the answer, even
  // while a battle system exists.
  if (result.result != -1) return result.extra;
  const velkor::battle::system_t* system = velkor::battle::current_system();
  if (system == nullptr) return false;
  for (const auto& [serial, unit] : system->units) {
    // One living boss is enough. Hit points are compared with 1.0, so a unit left with 0.5 counts
    // as dead, and empty unit slots are passed over.
    if (unit && (unit->type & kBossUnit) != 0 && unit->get_raw_hp() >= 1.0) return true;
  }
  return false;
}

// Handed to BTL_TestStatus2 as a function, not as a value, so the status sheet is built only if
// that code calls it.
double PlayerSheetMaxHp() {
  velkor::camp::camp_io_t io;
  return io.get_player_status_sheet_default().totals[0];
}

}  // namespace

BOOL_BINDING_0(BTL_ResetItem, data::BTL_ResetItem())
BOOL_BINDING_0(BTL_IsPlayerAlive, data::is_player_alive())
BOOL_BINDING_0(BTL_IsBossAlive, IsBossAlive())
BOOL_BINDING_1(BTL_TestLatestValetLevel, ((void)a1, false))
BOOL_BINDING_1(_BTL_SetBogy, ((void)a1, false))
VOID_BINDING_0(BTL_NormalizeSpoofer, (void)0)
BOOL_BINDING_0(BTL_IsDemoMode, false)

int tolua__BTL_SetShortcut(lua_State* L) {
  CHECK_ARGS("_BTL_SetShortcut", NUMBER_ARG(1) && NUMBER_ARG(2) && NUMBER_ARG(3) && NUMBER_ARG(4) && NO_MORE_ARGS(5));
  return PushBoolean(L, data::set_shortcut(IntegerArgument(L, 1), IntegerArgument(L, 2), IntegerArgument(L, 3),
                                           IntegerArgument(L, 4)));
}

int tolua__BTL_TestStatus2(lua_State* L) {
  CHECK_ARGS("_BTL_TestStatus2", NUMBER_ARG(1) && NUMBER_ARG(2) && NUMBER_ARG(3) && NUMBER_ARG(4) && NUMBER_ARG(5) &&
                                     NUMBER_ARG(6) && NUMBER_ARG(7) && NUMBER_ARG(8) && NUMBER_ARG(9) &&
                                     NO_MORE_ARGS(10));
  // Argument 2 stays a double and keeps its fraction; the other values passed on go through
  // IntegerArgument.
  data::BTL_TestStatus2(IntegerArgument(L, 1), tolua_tonumber(L, 2, 0), IntegerArgument(L, 3), IntegerArgument(L, 4),
                        IntegerArgument(L, 5), PlayerSheetMaxHp);
  return 0;
}

int tolua__BTL_TestPoint(lua_State* L) {
  CHECK_ARGS("_BTL_TestPoint", NUMBER_ARG(1) && NUMBER_ARG(2) && NUMBER_ARG(3) && NUMBER_ARG(4) && NO_MORE_ARGS(5));
  return 0;
}
