#pragma once
// What speech asks of the sound layer: a voice line for a cue, one line out of several cues, the
// volume factor of a playing line and a sound effect by name. Tests put a recording player in
// the sound layer's place.
#include <vector>

#include "device/sound/sound_voice.h"

namespace velkor::Interface {

class voice_player_t {
 public:
  virtual ~voice_player_t() = default;

  // The cue's voice entry at full volume and no pan; empty when nothing plays.
  virtual sound::buffer_handle_t play(const sound::voice_t& cue) = 0;
  virtual sound::play_result_t play_one_of(const std::vector<sound::voice_t>& cues) = 0;
  virtual void set_volume_factor(const sound::buffer_handle_t& line, float factor) = 0;
  virtual void play_sound(const char* name) = 0;
};

voice_player_t& voice_player();
// Null puts the sound layer back.
void set_voice_player(voice_player_t* player);

}  // namespace velkor::Interface
