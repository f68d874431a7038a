#pragma once
// The voice cues an action's units call out: shouts at the start, cries when hit and lines when
// the action ends, each on the action's second chain.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velkor::driver {
class node_t;
}
namespace velkor::info {
struct unitinf_t;
}
namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle::act {

class action_t;
struct anchor_pair_t;
struct timing_t;

struct voice_context_t {
  Interface::interface_t& iface;
  anchor_pair_t& chains;
  const action_t& action;
  const timing_t& timing;
};

// What a snapshot says of its voice: views of its lists, which are left as they are.
struct voice_speaker_t {
  std::int32_t kind = 0;
  const info::unitinf_t* info = nullptr;
  bool held = false;
  std::span<const std::int32_t> cues;
  std::span<const std::int32_t> cue_choices;
};

// Leaves in `cues` the cues a speaker is left with once one of its `choices` is drawn (from the
// global random engine) and the exclusions are applied, in ascending order; `choices` is used up.
void settle_cues(std::vector<std::int32_t>& cues, std::vector<std::int32_t>& choices);

void push_voice_cues(const voice_context_t& context, const voice_speaker_t& speaker, double t);
// The unit kind speaks `cue` behind `at`.
void speak_cue(Interface::interface_t& iface, driver::node_t& at, std::int32_t kind, std::int32_t cue);

}  // namespace velkor::battle::act
