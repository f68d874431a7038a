#pragma once
// One background-voice channel: a pool of short voice lines played one after another in a
// shuffled order, stepping aside for a foreground voice of the same speaker and fading out
// when background voices are muted.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DSSound;

class BackVoiceChannel {
 public:
  struct Candidate {
    std::string name;
    int32_t volume = 100;  // percent
  };

  // The generator's four words, as its creator seeds them.
  BackVoiceChannel(uint32_t x, uint32_t y, uint32_t z, uint32_t w) : random_{x, y, z, w} {}
  ~BackVoiceChannel();
  BackVoiceChannel(const BackVoiceChannel&) = delete;
  BackVoiceChannel& operator=(const BackVoiceChannel&) = delete;

  void Update(double dt);
  // Fades the current voice out and empties the pool.
  void Stop();
  // Stops everything at once and empties the pool.
  void Reset();

  std::vector<Candidate> pool;
  std::vector<const Candidate*> bag;  // the draw order of this cycle, drawn from the back
  std::shared_ptr<DSSound> current;
  std::deque<std::pair<std::shared_ptr<DSSound>, double>> fading;  // sound, fade factor
  std::string current_speaker;
  uint8_t active = 0;
  double timer = 0.0;  // seconds until the next check

  // Marsaglia's xorshift128 step (11, 19, 8).
  uint32_t NextRandom();

 private:
  void FadeCurrent();
  void Check();
  const Candidate* Draw();
  uint32_t random_[4];
};

// The scenario's channels by number.
std::map<int, std::unique_ptr<BackVoiceChannel>>& BackVoiceChannels();

// A counted reference to a sound that releases it with the last holder.
std::shared_ptr<DSSound> ShareSound(DSSound* sound);
