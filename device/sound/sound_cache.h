#pragma once
// Sound effects and voices by name: each name is decoded once into a shared buffer that a
// cache of up to 128 names keeps, evicting the least recently used.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/sound/sound_decoder.h"
#include "platform/sound/wave_format.h"
#include "platform/sync/recursive_lock.h"
#include "vlib/text/basic_string.h"

namespace velkor::sound {

inline constexpr int kSoundEffect = 1;
inline constexpr int kVoice = 2;
inline constexpr size_t kCacheCapacity = 128;

struct buffer_t {
  velkor::basic_string_t<char> name;  // the upper-cased key
  uint8_t speaker = 0;                // the voice entry's speaker flag (0 for effects)
  int32_t kind = 0;                   // kSoundEffect or kVoice
  SoundBlock data;
  uint32_t size = 0;
  platform::sound::WaveFormat format;
  double length = 0.0;  // seconds; DBL_MIN when the format has no byte rate
  float effective_gain;  // NaN until computed
  float input_gain = 1.0f;

  buffer_t();
};

using buffer_handle_t = std::shared_ptr<buffer_t>;

// The buffer of `name` (any case) of a kind: kind 1 reads resource kind 8 (sound effects),
// kind 2 resource kind 10 (voices, decoded with the voice-power gain while "VoicePower" is on).
// Decoding happens once per name while the cache holds it, with logging switched off; a name
// that does not decode gives an empty handle and is tried again on its next request.
buffer_handle_t get_buffer(int kind, const char* name, uint8_t speaker);

// The game-data reset: empties the cache and the voice group order, and unloads the voice table.
void reset_cache();

// The cache lock (decoding included).
platform::sync::RecursiveLock& cache_lock();
// Entries in the cache, failed names included (tests).
size_t cache_size();
bool cache_contains(const char* name);

}  // namespace velkor::sound
