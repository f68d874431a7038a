#include "device/sound/sound_volume.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/volume_scale.h"

namespace velkor::sound {
namespace {

volume_settings_t defaults() {
  volume_settings_t settings;
  settings.sound_level = [] { return 10000; };
  settings.voice_level = [] { return 10000; };
  settings.music_level = [] { return 10000; };
  settings.music_factor = [] { return 1.0; };
  settings.other_factor = [] { return 1.0; };
  settings.voice_power = [] { return false; };
  settings.voice_power_gain = [] { return 2.0f; };
  settings.voice_volume = [](const char* name, int) { return name && name[0] ? 100 : 0; };
  return settings;
}

volume_settings_t& current() {
  static volume_settings_t settings = defaults();
  return settings;
}

}  // namespace

void set_volume_settings(volume_settings_t settings) {
  const volume_settings_t fallback = defaults();
  volume_settings_t& target = current();
  target.sound_level = settings.sound_level ? std::move(settings.sound_level) : fallback.sound_level;
  target.voice_level = settings.voice_level ? std::move(settings.voice_level) : fallback.voice_level;
  target.music_level = settings.music_level ? std::move(settings.music_level) : fallback.music_level;
  target.music_factor = settings.music_factor ? std::move(settings.music_factor) : fallback.music_factor;
  target.other_factor = settings.other_factor ? std::move(settings.other_factor) : fallback.other_factor;
  target.voice_power = settings.voice_power ? std::move(settings.voice_power) : fallback.voice_power;
  target.voice_power_gain =
      settings.voice_power_gain ? std::move(settings.voice_power_gain) : fallback.voice_power_gain;
  target.voice_volume = settings.voice_volume ? std::move(settings.voice_volume) : fallback.voice_volume;
}

const volume_settings_t& volume_settings() { return current(); }

}  // namespace velkor::sound

int GetMusicVolume() {
  const auto& settings = velkor::sound::volume_settings();
  const int level = settings.music_level();
  const double factor = settings.music_factor();
  if (!(factor < 1.0)) return level;
  const double scaled = std::clamp(level / 10000.0, 0.0, 1.0) * factor * 10000.0;
  if (!(scaled > 0.0)) return 0;
  return std::min(static_cast<int>(scaled), 10000);
}

int AttenuateVolume(int level) {
  const double factor = velkor::sound::volume_settings().other_factor();
  if (!(factor < 1.0)) return level;
  return GainToDSVolume(DSVolumeToGain(level - 10000) * factor) + 10000;
}
