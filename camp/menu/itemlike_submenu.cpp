/*
 * Runs the command id held in a chosen row's payload, saves the battle if the command acted, and
 * explains the command when its result is not applied; the same id selects the row's help.
 */
#include "camp/menu/itemlike_submenu.h"

#include <cstdint>

#include "battle/core/lifecycle.h"
#include "camp/menu/menu_dialogs.h"

namespace velkor::camp {

int32_t command_id_of(const any::CAny& payload) {
  if (payload.type() != any::CAny::int_type) return 0;
  const int64_t value = payload.int_value();
  // A value out of range becomes 0 instead of wrapping round to another command's id.
  return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

// An unreadable payload still reaches run_command, as id 0, so implementations must cope with it.
void itemlike_submenu_ex::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  const int32_t id = command_id_of(payload);
  const int32_t result = run_command(id, state, flag);
  // A command that acted is kept even if the game ends before the battle's next save.
  if (result >= 0) battle::save_battle_state(true, false, false);
  if (!apply_result(result, state)) explain_command(id);
}

void itemlike_submenu_ex::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  command_help(payload != nullptr ? command_id_of(*payload) : 0, held);
}

}  // namespace velkor::camp
