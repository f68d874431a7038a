#pragma once
// Which units a step, fade or scale part acts on, from its event's modifier bits: the user, and
// the subjects of each class (plain, marked, hit).
#include <cstdint>

namespace velkor::battle::act {

struct unit_selectors_t {
  bool user = false;
  bool plain = false;
  bool marked = false;
  bool hit = false;
};

// A subject is hit when it was not missed and its level is 2 or more; otherwise marked when it has
// a cue source; otherwise plain.
enum class subject_class_t { plain, marked, hit };
subject_class_t subject_class(bool missed, std::int32_t level, bool has_cue_source);
bool selects(const unit_selectors_t& selectors, subject_class_t subject);

// A step acts on the user unless bit 22 alone asks for subjects.
unit_selectors_t step_selectors(std::uint32_t modifiers);
// Fades and scales: with no selector bit, everyone.
unit_selectors_t fade_selectors(std::uint32_t modifiers);

}  // namespace velkor::battle::act
