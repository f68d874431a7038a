// A snapshot's own part of an action's presentation: its HP change on its gauge, footer and
// number, the gauges a subject's values changed, the miss mark over a subject nothing reached,
// and the subject's hit cue.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/cue_lists.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/anchor_chain.h"
#include "battle/act/snapshots/hp_ex.h"
#include "battle/act/snapshots/hp_presentation.h"
#include "battle/act/snapshots/snapshot_timing.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {
namespace {

constexpr std::int32_t kHitCue = 14;

bool is_hud_side(std::int32_t side_word) { return (side_word & 1) != 0; }

// A value change without a known change of HP shows no number rather than the whole HP.
hp_ex shown_record(const hp_change_t& hp) {
  const double before = hp.change == 0.0 ? hp.hp : hp.before;
  return hp_ex(before, hp.hp, hp.max_hp, hp.change, hp.danger ? 1 : 0);
}

const grid_rect_t& shown_area(const action_t& action, const subject_t& snapshot) {
  const subject_t& source = action.area_source != 0 ? action.user : snapshot;
  return skill_bit(action, 0x51, 0) ? source.area : source.to_area;
}

// A pile-up's HP change at `area`, `delay` seconds behind the anchor.
void present_pileup(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& anchor,
                    const action_t& action, const subject_t& subject, const pileup_t& pileup,
                    const grid_rect_t& area, double delay) {
  if (!pileup.hp) return;
  const double wait = pileup_delay(pileup.unit == subject.serial, delay);
  const std::shared_ptr<driver::node_t> at = wait > 0.0 ? iface.wait_time(*anchor, wait) : anchor;
  present_hp_change(iface, at, pileup.unit, static_cast<std::uint32_t>(pileup.traits), area, area, pileup.hp.get(),
                    action.skill.is_offensive(), 0.0);
}

// The pile-up the subject caused, then each knock-on link: the pushed unit where it ended (one
// step behind its facing when it did not move), the unit it pushed where it stood.
void present_pileups(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& anchor,
                     const action_t& action, const subject_t& subject) {
  if (subject.pileup) {
    const pileup_t& caused = *subject.pileup;
    const grid_rect_t& area = skill_bit(action, 0x51, 0) ? caused.from_area : caused.to_area;
    present_pileup(iface, anchor, action, subject, caused, area, 0.0);
  }
  for (const pileup_link_t& link : subject.links) {
    if (link.first) {
      const pileup_t& pushed = *link.first;
      present_pileup(iface, anchor, action, subject, pushed,
                     pileup_shown_area(pushed.from_area, pushed.to_area, pushed.facing), link.delay);
    }
    if (link.second)
      present_pileup(iface, anchor, action, subject, *link.second, link.second->from_area, link.delay);
  }
}

// The HP change behind the anchor; once shown, a wait behind its number becomes the anchor, so
// what the snapshot shows next follows the number. False when there is nothing to show.
bool present_hp(Interface::interface_t& iface, std::shared_ptr<driver::node_t>& anchor, const action_t& action,
                const subject_t& snapshot) {
  if (!snapshot.hp.set && !(snapshot.hp_value > 0.0)) return false;
  const hp_ex record = shown_record(snapshot.hp);
  const grid_rect_t& area = shown_area(action, snapshot);
  const std::shared_ptr<driver::node_t> shown =
      present_hp_change(iface, anchor, snapshot.serial, static_cast<std::uint32_t>(snapshot.side_word), area, area,
                        snapshot.hp.set ? &record : nullptr, action.skill.is_offensive(), snapshot.hp_value);
  if (shown)
    if (std::shared_ptr<driver::node_t> wait = iface.wait_time(*shown, 0.0)) anchor = std::move(wait);
  return true;
}

// MP, TP and DP of a HUD unit; answers whether any group was set.
bool present_gauges(Interface::interface_t& iface, driver::has_push_t& anchor, const subject_t& snapshot) {
  if (!is_hud_side(snapshot.side_word)) return false;
  bool any = false;
  for (int group = 0; group < 3; ++group) {
    const gauge_change_t::group_t& values = snapshot.gauges.groups[group];
    if (values.first == gauge_change_t::kUnset) continue;
    any = true;
    if (group == 0) iface.show_mp(anchor, values.value, values.maximum);
    if (group == 1) iface.show_tp(anchor, snapshot.serial, values.value, values.maximum, false);
    if (group == 2) iface.show_dp(anchor, values.value, false);
  }
  return any;
}

void speak_hit_cue(Interface::interface_t& iface, driver::has_push_t& anchor, const action_t& action,
                   const subject_t& snapshot) {
  const bool sides_differ = is_hud_side(snapshot.side_word) != is_hud_side(action.user.side_word);
  if ((!sides_differ && action.cue_flag == 0) || snapshot.held != 0) return;
  if (!unit_bit(snapshot.info, 0x46, 5)) return;
  iface.se_speak(anchor, one_cue_list(sound::voice_t{snapshot.kind, 0, kHitCue}), {});
}

bool is_subject_of(const action_t& action, const subject_t& snapshot) {
  return std::any_of(action.subjects.begin(), action.subjects.end(),
                     [&](const subject_t& subject) { return &subject == &snapshot; });
}

}  // namespace

bool push_timing(Interface::interface_t& iface, anchor_pair_t& chains, const timing_t& timing, action_t& action,
                 subject_t& snapshot) {
  const auto& moments = timing.moments;
  const double offset = presentation_offset(action.skill.flags_83, moments[0], moments[6]);
  std::shared_ptr<driver::node_t> anchor = cached_wait_time(chains.second, moments[6] - offset);
  // The user and the further units only show their HP.
  if (!is_subject_of(action, snapshot)) return present_hp(iface, anchor, action, snapshot);
  present_pileups(iface, anchor, action, snapshot);
  const bool shown = present_hp(iface, anchor, action, snapshot);
  bool no_effect = !shown && snapshot.hit_level < 2;
  if (present_gauges(iface, *anchor, snapshot)) no_effect = false;
  if (no_effect && snapshot.silent == 0)
    iface.pop_miss(*anchor, snapshot.area, snapshot.serial, miss_effect_height(snapshot.hit_dir));
  speak_hit_cue(iface, *anchor, action, snapshot);
  return !no_effect;
}

}  // namespace velkor::battle::act
