/*
 * Keeps decoded sounds in memory under their upper-cased names, so that a repeated request needs
 * no second decoding. get_buffer looks the name up, decodes it when no buffer is stored, and then
 * lets trim drop the entry unused for longest once the cache is over its capacity. The map and the
 * list of recent names are shared state under one recursive lock.
 */
#include "device/sound/sound_cache.h"

#include <array>
#include <cfloat>
#include <limits>
#include <string>
#include <unordered_map>

#include "device/sound/sound_volume.h"
#include "device/sound/sound_voice.h"
#include "platform/clock/elapsed_time.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace velkor::sound {
namespace {

constexpr int kEffectResourceKind = 8;
constexpr int kVoiceResourceKind = 10;

struct entry_t {
  double last_use = 0.0;
  buffer_handle_t buffer;
};

using cache_t = std::unordered_map<velkor::basic_string_t<char>, entry_t>;

cache_t& cache() {
  static cache_t entries;
  return entries;
}

// Switches logging off for one scope and restores it afterwards.
class quiet_log_t {
 public:
  quiet_log_t() : saved_(loggingEnabled) { loggingEnabled = 0; }
  ~quiet_log_t() { loggingEnabled = saved_; }

 private:
  int saved_;
};

void trim(cache_t& entries) {
  if (entries.size() <= kCacheCapacity) return;
  auto oldest = entries.begin();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    // Every hit renews last_use, so the smallest value marks the entry unused for longest.
    if (it->second.last_use < oldest->second.last_use) oldest = it;
  }
  entries.erase(oldest);
}

// The upper-cased keys of the names asked for lately: a fight plays the same few names again and
// again, and each play would otherwise make two new strings. Cache lock held.
const velkor::basic_string_t<char>& upper_key(const char* name) {
  struct recent_t {
    std::string name;
    velkor::basic_string_t<char> key;
  };
  static std::array<recent_t, 16> recent;
  static std::size_t next = 0;
  for (const recent_t& known : recent) {
    // An empty key marks a free slot. The reference returned lasts only until its slot is reused,
    // so get_buffer copies the key.
    if (!known.key.empty() && known.name == name) return known.key;
  }
  recent_t& made = recent[next];
  next = (next + 1) % recent.size();
  made.name.assign(name);
  made.key = velkor::basic_string_t<char>(name);
  made.key.make_upper();
  return made.key;
}

}  // namespace

// NaN is unequal to every number, so no real gain can match it before one has been stored.
buffer_t::buffer_t() : effective_gain(std::numeric_limits<float>::quiet_NaN()) {}

platform::sync::RecursiveLock& cache_lock() {
  static constinit platform::sync::RecursiveLock lock;
  return lock;
}

buffer_handle_t get_buffer(int kind, const char* name, uint8_t speaker) {
  if (!name || !name[0]) return {};
  platform::sync::LockGuard guard(cache_lock());
  const velkor::basic_string_t<char> key = upper_key(name);
  cache_t& entries = cache();
  entry_t& entry = entries[key];
  // The name alone is the key: on a hit, kind and speaker are ignored and the buffer keeps those
  // it was first loaded with.
  if (entry.buffer) {
    entry.last_use = GetElapsedTime();
    return entry.buffer;
  }

  const volume_settings_t& settings = volume_settings();
  // The gain is worked into the samples while decoding, so a later change of the setting does not
  // reach buffers already cached.
  const float gain = kind == kVoice && settings.voice_power() ? settings.voice_power_gain() : 1.0f;
  const int resource_kind = kind == kVoice ? kVoiceResourceKind : kEffectResourceKind;
  void* data = nullptr;
  platform::sound::WaveFormat format;
  uint32_t bytes;
  {
    quiet_log_t quiet;
    bytes = DecodeSoundFile(GetResourcePathA(resource_kind, key.c_str()), &format, &data, 0, gain);
  }
  if (bytes == 0) return {};

  auto buffer = std::make_shared<buffer_t>();
  buffer->name = key;
  buffer->kind = kind;
  buffer->speaker = speaker;
  buffer->size = bytes;
  buffer->format = format;
  buffer->data.reset(data);
  // Seconds: 88200 bytes at 44100 bytes per second give 2.0. A rate of 0 gives the tiny DBL_MIN,
  // which keeps the length above zero.
  buffer->length = format.avg_bytes_per_sec != 0 ? static_cast<double>(bytes) / format.avg_bytes_per_sec : DBL_MIN;
  entry = {GetElapsedTime(), buffer};
  trim(entries);
  // Returns the local handle, because trim may have erased entries.
  return buffer;
}

void reset_cache() {
  platform::sync::LockGuard guard(cache_lock());
  // Buffers still held by a user live on until their last handle goes.
  cache().clear();
  reset_group_order();
  velkor::fld_table<voiceinf_t>().unload();
}

size_t cache_size() {
  platform::sync::LockGuard guard(cache_lock());
  return cache().size();
}

bool cache_contains(const char* name) {
  // The key is built here without upper_key, whose list may be touched only under the lock.
  velkor::basic_string_t<char> key(name);
  key.make_upper();
  platform::sync::LockGuard guard(cache_lock());
  return cache().count(key) != 0;
}

}  // namespace velkor::sound
