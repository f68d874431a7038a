/*
 * Keeps one process-wide set of rule callbacks; installing replaces the whole set, and until then
 * its functions are empty.
 */
#include "battle/core/rule_calls.h"

#include <utility>

namespace velkor::battle {

namespace {

rule_calls_t& installed_calls() {
  static rule_calls_t calls;
  return calls;
}

}  // namespace

void install_rule_calls(rule_calls_t calls) { installed_calls() = std::move(calls); }
const rule_calls_t& rule_calls() { return installed_calls(); }

}  // namespace velkor::battle
