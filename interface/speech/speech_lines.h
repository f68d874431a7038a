#pragma once
// The steps that the speech operations and the manager share: whether a speaker must wait, and
// playing and registering a line, which sets the speaker's busy time and speaks the follow-up.
#include <cstdint>
#include <vector>

#include "interface/speech/speak.h"

namespace velkor::Interface {

inline constexpr double kSpeechSpacing = 0.25;

double busy_until(std::int32_t speaker);
// The speaker is busy, or lines of it wait already.
bool must_wait(const speak_t& manager, std::int32_t speaker);
// Only for a line that really plays.
void register_line(core::core_t* core, std::int32_t speaker, std::int32_t kind, const sound::buffer_handle_t& line,
                   const follow_ups_t& follow_ups);
// One of `cues` through the sound layer's choice, registered when it plays.
void play_group(core::core_t* core, const std::vector<sound::voice_t>& cues, const follow_ups_t& follow_ups);
// The cue of `cues` that played: the sound layer answers only the bits of its table key.
sound::voice_t played_cue(const std::vector<sound::voice_t>& cues, const sound::play_result_t& played);

}  // namespace velkor::Interface
