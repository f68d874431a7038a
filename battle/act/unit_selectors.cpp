/*
 * Decodes modifier bits into the sets of units that a step or a fade applies to. The two share the
 * subject bits and differ in when the user is included and in what an empty choice means.
 */
#include "battle/act/unit_selectors.h"

namespace velkor::battle::act {

namespace {

constexpr std::uint32_t kHitBit = 1u << 16;
constexpr std::uint32_t kUserBit = 1u << 21;
constexpr std::uint32_t kSubjectsBit = 1u << 22;
constexpr std::uint32_t kMarkedBit = 1u << 26;

// Marked and hit count just together with the subjects bit; bit 16 alone selects nothing here.
unit_selectors_t subject_selectors(std::uint32_t modifiers) {
  const bool subjects = (modifiers & kSubjectsBit) != 0;
  unit_selectors_t selectors;
  selectors.plain = subjects;
  selectors.marked = subjects && (modifiers & kMarkedBit) != 0;
  selectors.hit = subjects && (modifiers & kHitBit) != 0;
  return selectors;
}

}  // namespace

unit_selectors_t step_selectors(std::uint32_t modifiers) {
  unit_selectors_t selectors = subject_selectors(modifiers);
  // Without the subjects bit the user is chosen, so a mask of 0 still selects someone.
  selectors.user = (modifiers & kUserBit) != 0 || (modifiers & kSubjectsBit) == 0;
  return selectors;
}

unit_selectors_t fade_selectors(std::uint32_t modifiers) {
  unit_selectors_t selectors = subject_selectors(modifiers);
  selectors.user = (modifiers & kUserBit) != 0;
  // A fade that would select nobody, such as mask 0, falls back to this full set instead.
  if (!selectors.user && !selectors.plain && !selectors.marked && !selectors.hit)
    selectors = {true, true, true, true};
  return selectors;
}

}  // namespace velkor::battle::act
