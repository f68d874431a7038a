/*
 * Turns an event's modifier bits into four on/off selectors, and tests a subject's class against
 * them. A caller gets the class from a subject's result and asks `selects` whether the part acts
 * on it. Steps and fades read the subject bits alike and differ only in when the user is taken.
 */
#include "battle/act/motion/unit_selectors.h"

#include "battle/act/motion/modifier_bits.h"

namespace velkor::battle::act {

namespace {

// The marked and staged bits only widen the subjects bit: without kSubjects all three subject
// flags stay false, whatever else is set.
unit_selectors_t subject_selectors(std::uint32_t modifiers) {
  const bool subjects = (modifiers & modifier::kSubjects) != 0;
  unit_selectors_t selectors;
  selectors.plain = subjects;
  selectors.marked = subjects && (modifiers & modifier::kMarked) != 0;
  selectors.hit = subjects && (modifiers & modifier::kStaged) != 0;
  return selectors;
}

}  // namespace

// Hit is tested first, so a cue source matters only to a subject that was missed or is below level
// 2: a missed one at level 3 with a cue source is marked.
subject_class_t subject_class(bool missed, std::int32_t level, bool has_cue_source) {
  if (!missed && level >= 2) return subject_class_t::hit;
  return has_cue_source ? subject_class_t::marked : subject_class_t::plain;
}

bool selects(const unit_selectors_t& selectors, subject_class_t subject) {
  switch (subject) {
    case subject_class_t::hit: return selectors.hit;
    case subject_class_t::marked: return selectors.marked;
    case subject_class_t::plain: return selectors.plain;
  }
  return false;
}

unit_selectors_t step_selectors(std::uint32_t modifiers) {
  unit_selectors_t selectors = subject_selectors(modifiers);
  selectors.user = (modifiers & modifier::kUser) != 0 || (modifiers & modifier::kSubjects) == 0;
  return selectors;
}

unit_selectors_t fade_selectors(std::uint32_t modifiers) {
  unit_selectors_t selectors = subject_selectors(modifiers);
  selectors.user = (modifiers & modifier::kUser) != 0;
  // Nothing chosen means everyone. A marked or staged bit without the subjects bit also ends up
  // here, since it selects nobody by itself.
  if (!selectors.user && !selectors.plain && !selectors.marked && !selectors.hit)
    selectors = {true, true, true, true};
  return selectors;
}

}  // namespace velkor::battle::act
