/*
 * Applies the script's voice lists to the channel map, creating a channel with its own random seed
 * on first use and keeping it after a stop.
 */
#include "script/voice/back_voice_command.h"

#include "script/script_music.h"
#include "script/voice/back_voice_channel.h"
#include "vlib/random/random_seed.h"

void SetBackVoices(int32_t channel, const char* const names[10], const int32_t values[10]) {
  if (channel == 0) return;
  std::unique_ptr<BackVoiceChannel>& record = BackVoiceChannels()[channel];
  if (!record) {
    const velkor::random_seed128_t seed = NewRandomSeed();
    record = std::make_unique<BackVoiceChannel>(seed[0], seed[1], seed[2], seed[3]);
  }
  // Must come before the pushes, which may move the pool's elements while the bag still points at
  // them.
  record->Stop();
  for (int i = 0; i < 10; ++i) {
    if (names[i] && *names[i]) record->pool.push_back({names[i], values[i]});
  }
  if (!FastForwarding() && !record->pool.empty()) record->active = 1;
}

void StopBackVoices(int32_t channel) {
  auto found = BackVoiceChannels().find(channel);
  if (found != BackVoiceChannels().end()) found->second->Stop();
}
