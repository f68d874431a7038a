#pragma once
// Units' voice lines in battle. Immediate kinds (1 and 3 to 14) play at once; every other kind
// but 0 is spaced: a speaker starts such lines at least 0.25 s apart on the process clock, and
// lines that come too early wait in a queue per speaker that one manager works off each frame.
// A line may name a follow-up cue that answers it.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "device/sound/sound_voice.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

// Voice kind -> the {speaker, kind} of the cue that answers a line of that kind.
using follow_ups_t = std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>>;

// A cue's speaker and kind: `line` and `group` of the sound layer's candidate.
inline std::int32_t voice_speaker(const sound::voice_t& cue) { return cue.line; }
inline std::int32_t voice_kind(const sound::voice_t& cue) { return cue.group; }
bool is_immediate_kind(std::int32_t kind);

// Process clock time (GetElapsedTime) before which a speaker starts no spaced line; missing
// speakers read as 0. It outlives every manager.
std::map<std::int32_t, double>& speech_busy_times();

class speak_t : public advancer::node_t, public suicider::node_t {
 public:
  struct entry_t {
    std::vector<sound::voice_t> cues;
    follow_ups_t follow_ups;
  };

  explicit speak_t(core::core_t* core) : core(core) {}

  // The live manager, or a new one for `core` that the core advances and owns.
  static speak_t& instance(core::core_t* core);
  // Null when there is none.
  static speak_t* current();

  // Runs whether game time runs or not: it goes by the process clock.
  void advance(const inputter::state_t& state) override;

  std::map<std::int32_t, std::deque<entry_t>> queues;
  core::core_t* core;
};

void speak_one(core::core_t* core, const sound::voice_t& cue, const follow_ups_t& follow_ups);
// Reorders `cues` (spaced kinds first) and leaves the spaced ones in it.
void speak_list(core::core_t* core, std::vector<sound::voice_t>& cues, const follow_ups_t& follow_ups);

}  // namespace velkor::Interface
