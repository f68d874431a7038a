/*
 * Keeps one set of camp callbacks for the whole program; until one is installed they are empty and
 * camp_runs answers false.
 */
#include "battle/core/camp_hooks.h"

#include <utility>

namespace velkor::battle {
namespace {

camp_hooks_t& installed() {
  static camp_hooks_t hooks;
  return hooks;
}

}  // namespace

void install_camp_hooks(camp_hooks_t hooks) { installed() = std::move(hooks); }

const camp_hooks_t& camp_hooks() { return installed(); }

bool camp_runs() {
  const camp_hooks_t& hooks = installed();
  return hooks.camp_runs && hooks.camp_runs();
}

}  // namespace velkor::battle
