/*
 * Chooses which voice cues each unit of an action speaks and hangs them on the action's second
 * chain. speak_action_cues walks the subjects, their pile-up links and then the user, wrapping
 * each snapshot as a speaker. push_voice_cues copies the speaker's lists, has settle_cues reduce
 * them, and places what is left by the action's flags and moments. The draws use the global random
 * engine, so the order of the walk decides which speaker gets which number.
 */
#include "battle/act/sequence/voice_cues.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/cue_lists.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/anchor_chain.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"
#include "vlib/random/random_engine.h"

namespace velkor::battle::act {

namespace {

// When the first cue is present the second is dropped, in this order.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 4> kExclusions{{{33, 34}, {15, 16}, {15, 17}, {16, 17}}};

void sort_unique(std::vector<std::int32_t>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

bool holds_cue(const std::vector<std::int32_t>& cues, std::int32_t cue) {
  return std::find(cues.begin(), cues.end(), cue) != cues.end();
}

// Takes `cue` out of the list; answers whether it was there.
bool take_cue(std::vector<std::int32_t>& cues, std::int32_t cue) {
  const auto found = std::find(cues.begin(), cues.end(), cue);
  if (found == cues.end()) return false;
  cues.erase(found);
  return true;
}

// The result only views the snapshot's lists, so the snapshot must outlive it and its lists must
// not change meanwhile.
voice_speaker_t speaker_of(const subject_t& snapshot) {
  return {snapshot.kind, snapshot.info, snapshot.held != 0, snapshot.cues, snapshot.cue_choices};
}

voice_speaker_t speaker_of(const pre_unit_t& snapshot) {
  return {snapshot.kind, snapshot.info, snapshot.held != 0, snapshot.cues, snapshot.cue_choices};
}

}  // namespace

void settle_cues(std::vector<std::int32_t>& cues, std::vector<std::int32_t>& choices) {
  if (!choices.empty()) {
    // Removing duplicates gives each distinct choice the same chance, and sorting brings a 0 to
    // the front where it can be dropped. {5, 0, 5, 7} becomes {5, 7}, one of which is drawn; {0}
    // alone draws nothing.
    sort_unique(choices);
    if (choices.front() == 0) choices.erase(choices.begin());
    if (!choices.empty()) cues.push_back(choices[random_u32() % choices.size()]);
  }
  // The drawn cue may already be in the list. take_cue removes one entry at a time, so the
  // exclusions rely on there being no duplicates.
  sort_unique(cues);
  // Pairs are applied in turn to the list as it then stands: {15, 16, 17} loses 16 and then 17 to
  // 15, while {16, 17} keeps 16.
  for (const auto& [present, dropped] : kExclusions)
    if (holds_cue(cues, present)) take_cue(cues, dropped);
}

void speak_cue(Interface::interface_t& iface, driver::node_t& at, std::int32_t kind, std::int32_t cue) {
  // The view's cue list carries no voice set.
  iface.se_speak(at, one_cue_list(sound::voice_t{kind, 0, cue}), {});
}

void push_voice_cues(const voice_context_t& context, const voice_speaker_t& speaker, double t) {
  // Silent speakers leave before settle_cues, so they use up no random number.
  if (speaker.held || !unit_bit(speaker.info, 0x46, 5)) return;
  if (speaker.cues.empty() && speaker.cue_choices.empty()) return;
  // Every speaker of every action passes here: the lists are kept and refilled.
  static thread_local std::vector<std::int32_t> cues;
  static thread_local std::vector<std::int32_t> choices;
  cues.assign(speaker.cues.begin(), speaker.cues.end());
  choices.assign(speaker.cue_choices.begin(), speaker.cue_choices.end());
  settle_cues(cues, choices);
  const auto& moments = context.timing.moments;
  const auto speak_at = [&](double seconds, std::int32_t cue) {
    speak_cue(context.iface, *cached_wait_time(context.chains.second, seconds), speaker.kind, cue);
  };
  // Cues taken here are gone from the list and are not spoken again below. `t` shifts only these
  // two cues; the others keep to the action's own moments.
  if ((context.action.flags & 0x01) != 0)
    for (const std::int32_t cue : {12, 13})
      if (take_cue(cues, cue)) speak_at(t + moments[1], cue);
  if ((context.action.flags & 0x02) != 0)
    for (const std::int32_t cue : {33, 34})
      if (take_cue(cues, cue)) speak_at(moments[8], cue);
  // Whatever the flags did not take is spoken here, including 12 or 33 when their flag is clear.
  for (const std::int32_t cue : cues) speak_at(moments[3], cue);
}

void speak_action_cues(Interface::interface_t& iface, anchor_pair_t& chains, action_t& action,
                       const timing_t& timing) {
  const voice_context_t context{iface, chains, action, timing};
  for (const subject_t& subject : action.subjects) {
    push_voice_cues(context, speaker_of(subject), 0.0);
    for (const pileup_link_t& link : subject.links)
      for (const std::shared_ptr<pileup_t>& pileup : {link.first, link.second})
        if (pileup) push_voice_cues(context, speaker_of(*pileup), link.start);
  }
  push_voice_cues(context, speaker_of(action.user), 0.0);
}

}  // namespace velkor::battle::act
