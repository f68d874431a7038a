/*
 * Copies the state of live units into an action's snapshots and lists the serials the action
 * concerns.
 */
#include "battle/act/action.h"

#include "battle/unit/object.h"

namespace velkor::battle::act {

namespace {
constexpr std::int32_t kCannotActCondition = 0x24000005;
}

// The user comes first, then the subjects in order; a unit that is both appears twice.
std::vector<std::int32_t> action_t::serials() const {
  std::vector<std::int32_t> out{user.serial};
  for (const subject_t& subject : subjects) out.push_back(subject.serial);
  return out;
}

// Writes only these fields; all others keep what the snapshot held before.
void take_snapshot(subject_t& snapshot, const unit::unit_t& unit) {
  snapshot.serial = unit.serial;
  snapshot.side_word = unit.type;
  snapshot.info = unit.info;
  snapshot.kind = unit.info != nullptr ? unit.info->id : 0;
  snapshot.area = unit.area;
  snapshot.to_area = unit.area;
  snapshot.held = unit.has_condition(kCannotActCondition) ? 1 : 0;
  snapshot.ai_inactive = unit.ai_inactive() ? 1 : 0;
  snapshot.inactive_flag = unit.inactive ? 1 : 0;
}

void take_snapshot(user_t& snapshot, const unit::unit_t& unit) {
  // The cast picks the subject overload; without it this function would call itself without end.
  take_snapshot(static_cast<subject_t&>(snapshot), unit);
  snapshot.direction = unit.dir;
}

}  // namespace velkor::battle::act
