#pragma once
// Capturing: a capture skill or item turns an enemy into a companion of the party (kind 11),
// and a unit of the player's side may win over an enemy it has just defeated (kind 74, added
// by the execution itself). Both join the companion, reserve its placement next to the player
// and announce the party bonuses the join opened.
#include <cstdint>
#include <memory>

#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

// The capture record's fields ("btCapture", 32 bytes).
struct capture_values_t {
  std::int32_t race = 0;       // the companion race a capture yields
  std::int32_t certain = 0;    // the attempt at which a capture is sure; also the chance curve's span
  float first = 0.0f;          // chance at the first attempt
  float last = 0.0f;           // chance at the span's last attempt, and for a race already joined
  float full_hp = 0.0f;        // HP factor at full HP
  float threshold_hp = 0.0f;   // HP factor at the danger threshold
  float join = 0.0f;           // chance that a defeated unit joins
};
capture_values_t capture_values(const info::captureinf_t& record);

// What capturing a unit would yield: empty (no race) when it cannot be captured at all.
struct capture_info_t {
  std::int32_t race = 0;
  const info::captureinf_t* record = nullptr;
  const info::unitinf_t* info = nullptr;
};
capture_info_t capture_target_info(const unit::unit_t& unit);

// The chance of one capture attempt (the n-th on the resulting race).
double capture_chance(const info::captureinf_t& record, std::int32_t attempts, double raw_hp, double max_hp);

// Hit codes of a capture.
inline constexpr std::int32_t kCaptured = 0;
inline constexpr std::int32_t kRollFailedInDanger = 1;
inline constexpr std::int32_t kNotCapturable = -1;
inline constexpr std::int32_t kRollFailed = -2;
inline constexpr std::int32_t kCaptureNotSetUp = -4;

// Removes the hug between the unit and the captured unit from the unit's side and shows the
// change; nothing without a unit.
void release_hug_condition(act::action_t& action, unit::unit_t* unit, const unit::unit_t& captured);
void clear_unit_conditions(unit::unit_t& unit);

class capture_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  // The first code that reaches the roll holds for the unit for the rest of the use; the
  // refusals before it are asked again each time.
  std::int32_t hit_code(target_entry_t& target, const capture_info_t& info);

 private:
  std::int32_t roll(unit::unit_t& unit, const capture_info_t& info);
  bool report_failure(const unit::unit_t& unit, std::int32_t code);
};

class auto_capture_t : public action_t {
 public:
  auto_capture_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
                 const info::skillinf_t* record, const info::skillinf_t* lead, bool join_flag)
      : action_t(act, user, touched, context, record, lead), join_flag(join_flag) {}
  bool apply(act::subject_t& subject, target_entry_t& target) override;

  // A defeat in one blow joins without a roll when set, never when clear.
  bool join_flag;
};

}  // namespace velkor::battle::logic
