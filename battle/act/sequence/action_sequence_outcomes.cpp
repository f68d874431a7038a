/*
 * Puts the results of the action on the chains: the units' snapshots, the suborders, and the fates
 * of those who fall or leave. It works from the moments set by fix_timing and the fates collected
 * by list_subjects_and_fates. Fates of units with trait bit 0 are played one after another on the
 * first chain, while the others are staged side by side at moment 6.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/cue_lists.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

namespace {

constexpr std::int32_t kFallMotion = 7;
constexpr std::int32_t kMissCue = 3;
constexpr std::int32_t kCompanionCue = 2;
// The lowest 32-bit integer; as a fate's gone value it selects vanishing in stage_outcomes.
constexpr std::int32_t kNoLine = static_cast<std::int32_t>(0x80000000u);

// The view's cue list takes no voice set; the user's is not handed on.
void speak_cue(sequence_t& sequence, double at, std::int32_t cue) {
  const user_t& user = sequence.action.user;
  if (user.held != 0) return;
  const auto where = cached_wait_time(sequence.chains.second, at);
  sequence.iface.se_speak(*where, one_cue_list(sound::voice_t{user.kind, 0, cue}), {});
}

}  // namespace

void push_snapshots(sequence_t& sequence) {
  action_t& action = sequence.action;
  Interface::interface_t& iface = sequence.iface;
  bool any_true = false, any_false = false;
  for (subject_t& subject : action.subjects)
    (push_timing(iface, sequence.chains, sequence.timing, action, subject) ? any_true : any_false) = true;
  push_timing(iface, sequence.chains, sequence.timing, action, action.user);
  for (auto& [unit, other] : action.others) push_timing(iface, sequence.chains, sequence.timing, action, other);
  const bool missed_one = std::any_of(action.subjects.begin(), action.subjects.end(), [](const subject_t& subject) {
    return subject.hit_level < 2 && subject.silent == 0;
  });
  // Needs at least one false answer and no true one, so an action without subjects stays quiet, as
  // does one where a single subject answered true.
  if (any_false && !any_true && unit_bit(action.user.info, 0x46, 5) && missed_one)
    speak_cue(sequence, sequence.timing.moments[3], kMissCue);
}

void run_suborders(sequence_t& sequence) {
  // Log suborders run before the extra ones; empty entries are skipped.
  for (const suborders_t* list : {&sequence.action.log_suborders, &sequence.action.extra_suborders})
    for (const std::shared_ptr<suborder_t>& suborder : *list)
      if (suborder) suborder->run(&sequence.iface, sequence.chains, sequence.timing);
}

void stage_outcomes(sequence_t& sequence) {
  action_t& action = sequence.action;
  if (action.fates.empty()) return;
  Interface::interface_t& iface = sequence.iface;
  const auto& m = sequence.timing.moments;
  const auto line6 = cached_wait_time(sequence.chains.second, m[6]);
  const auto line8 = cached_wait_time(sequence.chains.second, m[8]);
  // The falls wait for the latest of three moments: 0.9, 0.6 and 1.2 give 1.2.
  std::shared_ptr<driver::node_t> fall_at = cached_wait_time(sequence.chains.first, std::max({m[3], m[6], m[8]}));
  for (const fate_t& fate : action.fates) {
    if ((fate.traits & 1) == 0) continue;
    auto guard = driver::make_token();
    write_fate_line(iface, fate.late ? line8 : line6, action, fate);
    const auto fall = iface.anime(*fall_at, fate.unit, kFallMotion, std::weak_ptr<const void>(guard), false, nullptr);
    // The next fall hangs on this node, which makes the falls sequential. Each has its own token,
    // given weakly to the animation and as owner to the attachment.
    fall_at = iface.attach(*fall, fate.unit, std::shared_ptr<const void>(guard));
  }
  bool companion_down = false;
  for (const fate_t& fate : action.fates) {
    if ((fate.traits & 1) != 0) continue;
    write_fate_line(iface, fate.late ? line8 : line6, action, fate);
    fate_staging_t staging;
    staging.unit = fate.unit;
    staging.kind = fate.kind;
    staging.area = fate.area;
    // Bit 0 has been sorted out above, so bits 1 to 7 decide here.
    staging.silent = (fate.traits & 0xFF) != 0;
    staging.result = (fate.traits & 0x400) != 0;
    // Only a fate of 0 can vanish; any other fate is passed on as the staging mode.
    staging.vanish = fate.fate == 0 && fate.gone == kNoLine;
    staging.token = driver::make_token();
    staging.mode = fate.fate;
    staging.wait_for_motion = fate.fate == 0 && unit_bit(fate.info, 0x46, 2);
    staging.exact_length = unit_bit(fate.info, 0x45, 5);
    // A nonzero fate is staged on the first chain and a zero one on the second, both at moment 6.
    stage_fate(iface, cached_wait_time(fate.fate != 0 ? sequence.chains.first : sequence.chains.second, m[6]),
               staging);
    // Needs gone to be exactly 1 and a bit in the second byte of the traits. Several such units
    // still give a single cue, at moment 8.
    if (fate.gone == 1 && (fate.traits & 0xFF00) != 0) companion_down = true;
  }
  if (companion_down && (action.user.side_word & 1) != 0 && unit_bit(action.user.info, 0x46, 5))
    speak_cue(sequence, m[8], kCompanionCue);
}

}  // namespace velkor::battle::act
