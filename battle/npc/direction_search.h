#pragma once
// Where an NPC aims a picked skill: the directions in which it hits something useful, narrowed to
// the ones the unit prefers, and the main target of the chosen direction.
#include <cstdint>
#include <memory>

#include "battle/npc/direction_filters.h"
#include "battle/npc/skill_choice.h"

namespace velkor::battle::logic {
class skill_targets_t;
}

namespace velkor::battle::npc {

struct aim_t {
  // -1: the skill has nowhere to go.
  std::int32_t dir = -1;
  std::weak_ptr<unit::unit_t> main_target;
  // The opposite-side unit an attack goes at, handed to the execution as its only target.
  std::shared_ptr<unit::unit_t> locked;
  bool p116 = false;
  bool p130 = false;
};

// The cells around the unit within which most skills' ranges lie: the direction search keeps the
// units standing there apart from the rest.
inline constexpr std::int32_t kAimNearReach = 4;

// Steps 25 to 32 for one candidate; `targets` is the call's state of the filters and picks.
aim_t aim_skill(skill_choice_t& choice, const info::skillinf_t& rec, evaluation_cache_t& cache,
                target_choice_t& targets);

// The execution's fixed targets for a locked unit: one entry aimed at its area.
std::shared_ptr<logic::skill_targets_t> locked_targets(const std::shared_ptr<unit::unit_t>& unit);

}  // namespace velkor::battle::npc
