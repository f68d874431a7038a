/*
 * Holds one hook set, built on first call and shared by reference.
 */
#include "battle/logic/rule_hooks.h"

namespace velkor::battle::logic {

rule_hooks_t& rule_hooks() {
  static rule_hooks_t hooks;
  return hooks;
}

}  // namespace velkor::battle::logic
