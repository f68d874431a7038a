/*
 * Routes speech's sound requests to one replaceable player. A caller asks voice_player() at the
 * time of use and gets the installed player or, when none is set, a shared default that forwards
 * to the sound layer at full volume and centre pan.
 */
#include "interface/speech/voice_player.h"

#include "device/sound/sound_play.h"

namespace velkor::Interface {
namespace {

class sound_layer_t final : public voice_player_t {
 public:
  sound::buffer_handle_t play(const sound::voice_t& cue) override { return sound::play_candidate(cue, 1.0f, 0.0f); }
  sound::play_result_t play_one_of(const std::vector<sound::voice_t>& cues) override {
    return sound::play_one_of(cues, 1.0f, 0.0f);
  }
  void set_volume_factor(const sound::buffer_handle_t& line, float factor) override {
    // An empty handle stands for a line that never played, and it must not be dereferenced.
    if (line) sound::effective_gain(*line, factor);
  }
  void play_sound(const char* name) override { sound::play(name, 1.0f, 0.0f, nullptr); }
};

voice_player_t*& installed() {
  static voice_player_t* player = nullptr;
  return player;
}

}  // namespace

voice_player_t& voice_player() {
  static sound_layer_t sound_layer;
  voice_player_t* player = installed();
  return player != nullptr ? *player : sound_layer;
}

// Only the pointer is kept: the player must outlive its installation, or be replaced or reset with
// null before it is destroyed.
void set_voice_player(voice_player_t* player) { installed() = player; }

}  // namespace velkor::Interface
