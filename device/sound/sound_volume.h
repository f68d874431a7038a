#pragma once
// The player's volume settings as the sound service reads them, and the two functions that
// apply the temporary volume-lowering factors. The settings live with the application shell;
// start-up hands the sound service a way to read each of them.
#include <functional>

namespace velkor::sound {

struct volume_settings_t {
  // Effective levels 0..10000: sound effects and voices as DirectSound volume + 10000, music
  // as a linear value.
  std::function<int()> sound_level;
  std::function<int()> voice_level;
  std::function<int()> music_level;
  // The lowering factors in 0..1 (1: no lowering): factor 0 for the music, factor 1 for the rest.
  std::function<double()> music_factor;
  std::function<double()> other_factor;
  // The "VoicePower" switch and the gain it applies to decoded voices.
  std::function<bool()> voice_power;
  std::function<float()> voice_power_gain;
  // A speaker's voice volume in percent for a voice name (0: silent), with the speaker flag.
  std::function<int(const char* name, int speaker_flag)> voice_volume;
};

// Replaces the settings the sound service reads. Until then: full levels, no lowering, no
// voice power (gain 2.0), and 100 % for every non-empty voice name.
void set_volume_settings(volume_settings_t settings);
const volume_settings_t& volume_settings();

}  // namespace velkor::sound

// The music level with factor 0 applied while it is below 1.
int GetMusicVolume();
// A level (DirectSound volume + 10000) with factor 1 applied while it is below 1.
int AttenuateVolume(int level);
