/*
 * Decides whether a voice cue plays now or waits. Immediate kinds play at once; the others wait
 * while their speaker is busy or has cues queued in speak_t. Whatever plays goes through
 * register_line, which moves the speaker's busy time forward and may start an answer by another
 * speaker. The busy times are one map shared by all callers, while the queues belong to the
 * speak_t instance of the core.
 */
#include "interface/speech/speak.h"

#include <algorithm>

#include "interface/speech/speech_lines.h"
#include "interface/speech/voice_player.h"
#include "platform/clock/elapsed_time.h"

namespace velkor::Interface {
namespace {

// A cue with speaker 0 or kind 0 is dropped, neither played nor queued.
bool is_silent(const sound::voice_t& cue) { return voice_speaker(cue) == 0 || voice_kind(cue) == 0; }

void play_now(core::core_t* core, const sound::voice_t& cue, const follow_ups_t& follow_ups) {
  if (is_silent(cue)) return;
  if (sound::buffer_handle_t line = voice_player().play(cue)) {
    register_line(core, voice_speaker(cue), voice_kind(cue), line, follow_ups);
  }
}

// Spaced kinds to the front, immediate ones to the back, by swapping the first immediate cue
// with the last spaced one until they meet; returns where the immediate ones begin.
std::vector<sound::voice_t>::iterator partition_immediate_last(std::vector<sound::voice_t>& cues) {
  auto front = cues.begin();
  auto back = cues.end();
  for (;;) {
    while (front != back && !is_immediate_kind(voice_kind(*front))) ++front;
    while (front != back && is_immediate_kind(voice_kind(*(back - 1)))) --back;
    if (front == back) return front;
    std::iter_swap(front, back - 1);
    ++front;
    --back;
  }
}

}  // namespace

// Kind 2 and kinds from 15 up are spaced.
bool is_immediate_kind(std::int32_t kind) { return kind == 1 || (kind >= 3 && kind <= 14); }

std::map<std::int32_t, double>& speech_busy_times() {
  static std::map<std::int32_t, double> times;
  return times;
}

double busy_until(std::int32_t speaker) {
  // Looked up with find, so asking about a new speaker adds no entry; 0.0 means not busy.
  const std::map<std::int32_t, double>& times = speech_busy_times();
  const auto found = times.find(speaker);
  return found != times.end() ? found->second : 0.0;
}

bool must_wait(const speak_t& manager, std::int32_t speaker) {
  if (GetElapsedTime() < busy_until(speaker)) return true;
  // A speaker whose time is up still waits while older cues are queued, so a new cue cannot
  // overtake them.
  const auto queue = manager.queues.find(speaker);
  return queue != manager.queues.end() && !queue->second.empty();
}

void register_line(core::core_t* core, std::int32_t speaker, std::int32_t kind, const sound::buffer_handle_t& line,
                   const follow_ups_t& follow_ups) {
  voice_player_t& player = voice_player();
  if (line) player.set_volume_factor(line, 1.0f);
  std::map<std::int32_t, double>& times = speech_busy_times();
  // max keeps a later time that is already set, such as one reserved for an answer, from being
  // shortened.
  const double until = std::max(busy_until(speaker), GetElapsedTime() + kSpeechSpacing);
  times[speaker] = until;
  if (kind == 33 || kind == 34) player.play_sound("sc025");
  const auto follow_up = follow_ups.find(kind);
  if (follow_up == follow_ups.end()) return;
  const auto [answer_speaker, answer_kind] = follow_up->second;
  // The later of the two: taking the answered line's time as it is could shorten the answering
  // speaker's wait and overlap its lines.
  times[answer_speaker] = std::max(busy_until(answer_speaker), until);
  // The answer speaker's time is set first, so a spaced answer sees it and waits. The empty
  // follow-ups end the chain after one answer.
  speak_one(core, sound::voice_t{answer_speaker, 0, answer_kind}, {});
}

void play_group(core::core_t* core, const std::vector<sound::voice_t>& cues, const follow_ups_t& follow_ups) {
  const sound::play_result_t played = voice_player().play_one_of(cues);
  // When nothing played, no busy time is set and no answer follows.
  if (!played.buffer) return;
  const sound::voice_t cue = played_cue(cues, played);
  register_line(core, voice_speaker(cue), voice_kind(cue), played.buffer, follow_ups);
}

sound::voice_t played_cue(const std::vector<sound::voice_t>& cues, const sound::play_result_t& played) {
  for (const sound::voice_t& cue : cues) {
    if ((cue.line & 0xFFFF) == (played.line & 0xFFFF) && (cue.sub & 0xFF) == (played.sub & 0xFF) &&
        (cue.group & 0xFF) == (played.group & 0xFF)) {
      return cue;
    }
  }
  return {played.line, played.sub, played.group};
}

void speak_one(core::core_t* core, const sound::voice_t& cue, const follow_ups_t& follow_ups) {
  if (is_silent(cue)) return;
  if (is_immediate_kind(voice_kind(cue))) {
    play_now(core, cue, follow_ups);
    return;
  }
  speak_t& manager = speak_t::instance(core);
  if (must_wait(manager, voice_speaker(cue))) {
    // The follow-ups are queued with the cue, so its answer is not lost by waiting.
    manager.queues[voice_speaker(cue)].push_back({{cue}, follow_ups});
    return;
  }
  play_now(core, cue, follow_ups);
}

void speak_list(core::core_t* core, std::vector<sound::voice_t>& cues, const follow_ups_t& follow_ups) {
  // Works on the caller's own vector, which is left holding only the spaced cues, possibly in
  // another order.
  std::erase_if(cues, is_silent);
  const auto immediate = partition_immediate_last(cues);
  if (immediate != cues.end()) {
    // Every action's cues pass here: the lists are kept and refilled.
    static thread_local std::vector<sound::voice_t> at_once;
    // Copied out before the erase, which would invalidate these cues. An answer started by
    // play_group goes through speak_one, which does not touch this list.
    at_once.assign(immediate, cues.end());
    cues.erase(immediate, cues.end());
    play_group(core, at_once, follow_ups);
  }
  if (cues.empty()) return;
  speak_t& manager = speak_t::instance(core);
  // A speaker met once keeps its (emptied) group; the empty groups are passed over.
  static thread_local std::map<std::int32_t, std::vector<sound::voice_t>> by_speaker;
  for (auto& [speaker, group] : by_speaker) group.clear();
  for (const sound::voice_t& cue : cues) by_speaker[voice_speaker(cue)].push_back(cue);
  for (const auto& [speaker, group] : by_speaker) {
    if (group.empty()) continue;
    // Asked for each speaker in turn, since an answer to an earlier group may have made this one
    // busy. A waiting group is queued whole, as one entry.
    if (must_wait(manager, speaker)) {
      manager.queues[speaker].push_back({group, follow_ups});
    } else {
      play_group(core, group, follow_ups);
    }
  }
}

}  // namespace velkor::Interface
