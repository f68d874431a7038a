#pragma once
// The player's three commands (act with a skill or item, step, wait) as order producers that
// the turn step runs first in the turn, and the two ways the controller starts an act command.
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/turn/turn_step.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class use_context_t;

// The command ids kept in the player controller while the turn runs; an act command with a
// record keeps the record's own id.
inline constexpr std::uint32_t kActWithoutRecordCommand = 0x10000080;
inline constexpr std::uint32_t kMoveCommand = 0x10000081;
inline constexpr std::uint32_t kWaitCommand = 0x10000082;

// The producers. Each holds the unit and context (or direction) it was made with, which must
// outlive it; the direction is read when the producer runs.
turn::producer_t single_use(unit::unit_t& unit, use_context_t& context);
turn::producer_t double_use(unit::unit_t& unit, use_context_t& context);
turn::producer_t no_use();
turn::producer_t no_attack();
turn::producer_t step_move(unit::unit_t& unit, const std::int32_t* direction);
turn::producer_t stay(unit::unit_t& unit, const std::int32_t* direction);

// The act producer for a context: none without a record, two swings for a double-swing record
// (or a byte-0x54 record with passive 64), else one.
enum class act_producer_kind_t { no_use, single_use, double_use };
act_producer_kind_t choose_act_producer(const unit::unit_t& unit, const use_context_t& context);

// The turn step the act commands run their producer through: (unit, producer, reduced turn,
// resume). The turn logic installs it; until then a command runs its producer alone.
using turn_runner_t =
    std::function<act::orders_t(unit::unit_t&, const turn::producer_t&, bool reduced_turn, bool resume)>;
// Returns the runner it replaces.
turn_runner_t install_turn_runner(turn_runner_t runner);

act::orders_t act_with_context(unit::unit_t& unit, bool reduced_turn, use_context_t& context);
// The plain attack: the unit's standard attack, or a turn without an action.
act::orders_t act_with_attack(unit::unit_t& unit, bool reduced_turn);

}  // namespace velkor::battle::logic
