#pragma once
// Effect sounds decoded once per name: a spell may play the same few sounds every few frames,
// and each play would otherwise look for the file and decode all of it again. The cache keeps
// at most kMostCachedEffectSounds names and kMostCachedEffectSoundBytes of samples, dropping the
// least recently played first; a name that does not load is not kept, so it is tried again (a
// missing file reported once, missing_effect_files.h), and everything is forgotten when the
// program folder changes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/sound/sound_decoder.h"
#include "platform/sound/wave_format.h"

namespace efEffect {

inline constexpr size_t kMostCachedEffectSounds = 64;
inline constexpr size_t kMostCachedEffectSoundBytes = size_t{32} << 20;

struct cached_effect_sound_t {
  std::string name;
  std::string path;  // the file it was decoded from
  platform::sound::WaveFormat format;
  SoundBlock samples;
  uint32_t bytes = 0;
  uint64_t lastUse = 0;
};

// The decoded sound of `name` from the effect sound folder, decoding it on its first request;
// null when it does not load (a missing file logged once per name, a bad one as the decoder
// logs it). A sound larger than
// the byte bound is decoded but not kept. Valid until the next call.
const cached_effect_sound_t* FindOrLoadEffectSound(const char* name);

void ClearEffectSoundCache();
size_t CachedEffectSoundCount();
size_t CachedEffectSoundBytes();
bool IsEffectSoundCached(const char* name);

}  // namespace efEffect
