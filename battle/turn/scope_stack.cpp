/*
 * Keeps the open scopes in one static vector of weak references; both entry points trim expired
 * entries off its end before they look at it or push.
 */
#include "battle/turn/scope_stack.h"

#include "battle/logic/context/rules_pool.h"

namespace velkor::battle::turn {

namespace {

std::vector<std::weak_ptr<scope_record_t>>& scope_stack() {
  static std::vector<std::weak_ptr<scope_record_t>> stack;
  return stack;
}

// Only the end is trimmed: a dead entry under a live one stays until all above it have expired.
void pop_dead_tops() {
  auto& stack = scope_stack();
  while (!stack.empty() && stack.back().expired()) stack.pop_back();
}

}  // namespace

std::shared_ptr<scope_record_t> acquire_command_scope() {
  pop_dead_tops();
  auto& stack = scope_stack();
  if (!stack.empty()) {
    // The trim has just left a live entry on top, so the lock yields a record.
    std::shared_ptr<scope_record_t> top = stack.back().lock();
    if (top->kind == kCommandScope) return top;
  }
  auto made = logic::make_rules_pooled<scope_record_t>();
  made->kind = kCommandScope;
  stack.push_back(made);
  return made;
}

std::shared_ptr<scope_record_t> open_id_scope(const std::vector<std::int32_t>& ids, std::int32_t kind) {
  pop_dead_tops();
  auto made = logic::make_rules_pooled<scope_record_t>();
  made->kind = kind;
  made->ids = ids;
  scope_stack().push_back(made);
  return made;
}

}  // namespace velkor::battle::turn
