/*
 * Keeps the functions through which the sound code reads the player's volume settings, and applies
 * the lowering factors to them. The values are fetched anew on each call, so a changed setting
 * takes effect without another set_volume_settings. Music is scaled linearly, other levels by way
 * of a gain, because they are logarithmic.
 */
#include "device/sound/sound_volume.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/volume_scale.h"
#include "vlib/links_record.h"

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
  // Built on first use, so the defaults are in place even for a caller that runs before
  // set_volume_settings.
  static volume_settings_t settings = defaults();
  return settings;
}

}  // namespace

void set_volume_settings(volume_settings_t settings) {
  volume_settings_t fallback = defaults();
  volume_settings_t& target = current();
  links_record::Installer install("sound::volume_settings_t");
  install("sound_level", target.sound_level, settings.sound_level, std::move(fallback.sound_level));
  install("voice_level", target.voice_level, settings.voice_level, std::move(fallback.voice_level));
  install("music_level", target.music_level, settings.music_level, std::move(fallback.music_level));
  install("music_factor", target.music_factor, settings.music_factor, std::move(fallback.music_factor));
  install("other_factor", target.other_factor, settings.other_factor, std::move(fallback.other_factor));
  install("voice_power", target.voice_power, settings.voice_power, std::move(fallback.voice_power));
  install("voice_power_gain", target.voice_power_gain, settings.voice_power_gain, std::move(fallback.voice_power_gain));
  install("voice_volume", target.voice_volume, settings.voice_volume, std::move(fallback.voice_volume));
}
// Adding a member changes the size and stops the build until the count here is raised; add its
// install call and its default at the same time.
static_assert(sizeof(volume_settings_t) == 8 * sizeof(std::function<void()>), "every member is installed above");

const volume_settings_t& volume_settings() { return current(); }

}  // namespace velkor::sound

int GetMusicVolume() {
  const auto& settings = velkor::sound::volume_settings();
  const int level = settings.music_level();
  const double factor = settings.music_factor();
  // Written as a negation so that NaN, like 1 and above, returns the level unchanged and
  // unclamped.
  if (!(factor < 1.0)) return level;
  // Level 5000 with factor 0.5 gives 2500. A level above 10000 is first cut to full, so 12000
  // gives 5000.
  const double scaled = std::clamp(level / 10000.0, 0.0, 1.0) * factor * 10000.0;
  if (!(scaled > 0.0)) return 0;
  return std::min(static_cast<int>(scaled), 10000);
}

int AttenuateVolume(int level) {
  const double factor = velkor::sound::volume_settings().other_factor();
  if (!(factor < 1.0)) return level;
  // The level counts hundredths of a decibel, so the factor must be applied to the linear gain.
  // Factor 0.5 lowers level 10000 by about 6 dB to roughly 9400; halving the number itself would
  // cut it by 50 dB.
  return GainToDSVolume(DSVolumeToGain(level - 10000) * factor) + 10000;
}
