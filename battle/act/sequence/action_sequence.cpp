/*
 * Builds the whole presentation of one action as work hung on two chains of nodes that begin
 * together. The sequence object carries the action, the runner, both chains and the chosen motion
 * from step to step, so the steps depend on their order: the motion is chosen before the timing is
 * fixed, and the voice cues, records and motion that follow all read that timing. The caller gets
 * back the start of the first chain.
 */
#include "battle/act/sequence/action_sequence.h"

#include <cstring>

#include "battle/act/action.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/motion/motion_plan.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::act {

namespace {

bool record_bit(const void* record, std::size_t size, std::size_t offset, int bit) {
  // A null record or an offset past its end reads as a clear bit. Offset 0x45 with bit 6 tests
  // mask 0x40 of byte 69; `bit` must lie in 0 to 7.
  if (record == nullptr || offset >= size) return false;
  std::uint8_t byte = 0;
  std::memcpy(&byte, static_cast<const std::uint8_t*>(record) + offset, 1);
  return (byte >> bit & 1) != 0;
}

// The second chain starts with the first but nothing hung on it holds up the first chain.
std::shared_ptr<driver::node_t> make_side_start(Interface::interface_t& iface, driver::node_t& start) {
  // The view is given the token to release at the start node, and the watch holds it only weakly,
  // so the watch cannot keep its own token alive.
  auto side = driver::make_token();
  iface.release(start, side);
  return iface.wait_watch(iface.first_driver(), std::weak_ptr<void>(side));
}

anchor_pair_t start_chains(action_t& action, runner_t& runner) {
  // Without this bit the target is passed as 0, which keeps note_action from continuing the
  // previous action.
  const bool targeted = unit_bit(action.user.info, 0x45, 6);
  const std::shared_ptr<driver::node_t> start = runner.note_action(
      action.user.serial, action.subjects, targeted ? action.user.target_unit : 0, action.warp != nullptr);
  return {anchor_chain_t(runner.iface, start), anchor_chain_t(runner.iface, make_side_start(*runner.iface, *start))};
}

// Numbers consecutive warp actions from 0, and an action without a warp restarts the count: warp,
// warp, plain, warp gives 0, 1, none, 0.
void number_warp(action_t& action) {
  if (!action.warp) {
    warp_counter() = 0;
    return;
  }
  action.warp_serial = warp_counter()++;
}

}  // namespace

std::int32_t& warp_counter() {
  static std::int32_t counter = 0;
  return counter;
}

std::int32_t& motion_serial_counter() {
  static std::int32_t counter = 0;
  return counter;
}

bool skill_bit(const action_t& action, std::size_t offset, int bit) {
  return record_bit(&action.skill, sizeof(action.skill), offset, bit);
}

bool unit_bit(const info::unitinf_t* info, std::size_t offset, int bit) {
  return record_bit(info, sizeof(info::unitinf_t), offset, bit);
}

sequence_t::sequence_t(action_t& action, runner_t& runner, anchor_pair_t chains, const motion_map_t& motions)
    : action(action), runner(runner), iface(*runner.iface), chains(std::move(chains)), motions(motions) {}

// Moves both chains' starts later by the same time, so they stay in step. The stored anchors are
// dropped along with the old start they were kept for.
void advance_chains(anchor_pair_t& chains, double seconds) {
  for (anchor_chain_t* chain : {&chains.second, &chains.first}) {
    chain->start = chain->iface->wait_time(*chain->start, seconds);
    chain->anchors.clear();
  }
}

std::shared_ptr<driver::node_t> build_action_sequence(action_t& action, runner_t& runner) {
  return build_action_sequence(action, runner, load_motions());
}

std::shared_ptr<driver::node_t> build_action_sequence(action_t& action, runner_t& runner,
                                                      const motion_map_t& motions) {
  // Runs for each action, warp or not, since a plain action is what ends a run of numbers.
  number_warp(action);
  sequence_t sequence(action, runner, start_chains(action, runner), motions);
  list_subjects_and_fates(action);
  choose_motion(sequence);
  choose_focus(sequence);
  show_user(sequence);
  frame_camera(sequence);
  turn_user(sequence);
  charge_effect(sequence);
  fix_timing(sequence);
  play_action_sounds(sequence);
  play_user_motion(sequence);
  // base_motion is dereferenced only when there is a plan; without one the motion is skipped,
  // while the records, suborders and outcomes below still run.
  if (sequence.plan)
    emit_motion(*sequence.base_motion, sequence.chains, runner, action, sequence.timing, sequence.has_object_motion);
  skill_camera_at_blow(sequence);
  shout(sequence);
  speak_action_cues(sequence.iface, sequence.chains, action, sequence.timing);
  stage_records(sequence.iface, sequence.chains, action, sequence.timing);
  push_snapshots(sequence);
  run_suborders(sequence);
  stage_outcomes(sequence);
  close_sequence(sequence);
  // Read only now because a step may have replaced the start, as advance_chains does. Work hung
  // only on the second chain does not hold this node up.
  return sequence.chains.first.start;
}

}  // namespace velkor::battle::act
