#pragma once
// What sits around one skill or item use: the target wrappers with a fresh generator, the start
// of a player's use (its position memory cleared) and one use run with its sight follow-up.
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class skill_targets_t;
class use_context_t;
struct use_flags_t;

// What a use run needs of the turn logic, which installs it; until then a run holds no scope and
// dispatches no moves.
struct use_run_hooks_t {
  // The command scope a player's self-targeting use holds while it runs.
  std::function<std::shared_ptr<void>()> acquire_command_scope;
  // Before a use: the units' positions noted. The call it returns runs after the use and hands
  // the units that moved to the post-move dispatch (with the action the use left, if any).
  using after_use_t = std::function<void(act::orders_t&, const std::shared_ptr<act::action_t>&)>;
  std::function<after_use_t(system_t&)> watch_positions;
};
use_run_hooks_t& use_run_hooks();

// The targets of `record` with the caller's generator (copied).
void resolve_skill_targets(skill_targets_t& out, const info::skillinf_t& record,
                           const Xorshift::xorshift_t<64>& generator, unit::unit_t& unit,
                           std::int32_t direction, bool byte87_flag, bool random_dir);
// The targets of an item or skill use, with the record's own battle generator.
void resolve_use_targets(skill_targets_t& out, const info::skillinf_t& record, unit::unit_t& unit,
                         std::int32_t direction);

// The reserve record's position memory is forgotten and both use counters advance; the
// player's chain set is emptied.
void clear_position_memory(system_t& system);

// One use: 1 performed, 0 not, -1 when the unit ended it with its area elsewhere.
std::int32_t run_skill_use(act::orders_t& orders, unit::unit_t& unit, use_context_t& context,
                           const use_flags_t* pre_use_flags, std::int32_t value, bool turned);
// A use of the player's: the position memory cleared first.
std::int32_t run_player_use(act::orders_t& orders, unit::unit_t& player, use_context_t& context,
                            std::int32_t value, bool turned);
// A use of a bare skill record by the player, with the context's two values and mode byte.
std::int32_t use_skill_record(act::orders_t& orders, unit::unit_t& player, std::int32_t value_a,
                              std::int32_t value_b, const info::skillinf_t* record, std::uint8_t mode_byte);

}  // namespace velkor::battle::logic
