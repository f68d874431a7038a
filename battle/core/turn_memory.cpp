#include "battle/core/turn_memory.h"

#include "battle/core/system.h"
#include "battle/logic/execution/effect_evaluation_calls.h"
#include "battle/logic/targets/reach_memo.h"
#include "battle/logic/targets/resolution_memo.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle_records/mastered_skills.h"

namespace velkor::battle {

namespace {

// Blocks up to this size come from the pool's own chunks; larger ones (the lists of a floor of
// thousands of units) go to the heap each time.
constexpr std::size_t kLargestPooledBlock = 64 * 1024;

}  // namespace

turn_memory_t::turn_memory_t() : pool(std::pmr::pool_options{0, kLargestPooledBlock}) {}

turn_memory_t::~turn_memory_t() = default;

turn_memory_t& turn_memory_of(system_t* system) {
  if (system == nullptr) {
    static turn_memory_t without_system;
    return without_system;
  }
  if (!system->turn_memory) system->turn_memory = std::make_unique<turn_memory_t>();
  return *system->turn_memory;
}

running_turn_t::running_turn_t(system_t* system) : memory_(turn_memory_of(system)) { ++memory_.turn_depth; }

running_turn_t::~running_turn_t() {
  if (--memory_.turn_depth > 0) return;
  if (memory_.reaches) memory_.reaches->forget();
}

}  // namespace velkor::battle
