#pragma once
// The process-wide stack of the scopes that are open while a command or an NPC's queued action
// resolves. Its entries are weak: a scope lives while its opener holds the record, and dead
// entries are popped from the top whenever the stack is used.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/orders/order_subjects.h"

namespace velkor::battle::turn {

// Kind 3 is the scope of the player's command.
inline constexpr std::int32_t kCommandScope = 3;

struct scope_record_t {
  std::int32_t kind = 0;
  logic::scope_serials_t ids;
};

// The live command scope on top of the stack, or a new one pushed: a live top of another kind
// stops the search.
std::shared_ptr<scope_record_t> acquire_command_scope();
// A new record of the ids pushed on the stack (an NPC's queued ids).
std::shared_ptr<scope_record_t> open_id_scope(const std::vector<std::int32_t>& ids, std::int32_t kind = 0);

}  // namespace velkor::battle::turn
