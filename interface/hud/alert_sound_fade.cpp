/*
 * Fades lists of sounds whose references the caller has handed over. fade_out_sounds queues a list
 * and starts one shared timer; each tick lowers every queued sound one step, drops those that are
 * finished, and stops the timer once the queue is empty. A sound's pointer is checked with the
 * engine before it is used, since the engine may have let it go meanwhile.
 */
#include "interface/hud/alert_sound_fade.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <utility>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "platform/sound/sound_codes.h"
#include "platform/win/timers.h"

namespace velkor::Interface {
namespace {

constexpr unsigned kTickMs = 100;
constexpr double kGainStep = 0.1;
// The attenuation scale of the gain conversions, as the double 100 x 33.2.
constexpr double kAttenuationScale = 100.0 * 33.2;

struct fade_queue_t {
  fade_queue_t() { exists = true; }
  // At exit the sound engine may already be gone: the queue lets its sounds be.
  ~fade_queue_t() { exists = false; }

  // A plain static flag outside the object's own storage, so it can still be read after the queue
  // is destroyed.
  static inline bool exists = false;
  std::list<sound::keep_list_t> entries;
  uintptr_t timer = 0;
};

fade_queue_t fade_queue;

double gain_of(std::int32_t volume) {
  if (volume <= -10000) return 0.0;
  if (volume >= 0) return 1.0;
  // The inverse of the conversion in faded_volume: -1000 gives 10^(-0.301), a gain of about 0.5.
  return std::min(1.0, std::pow(10.0, volume / 3320.0));
}

bool live_sound(const DSSound* sound) {
  return sound != nullptr && g_DirectSound != nullptr && g_DirectSound->IsLive(sound);
}

// One tick of one sound; false when it leaves the queue (its reference released if it is live).
bool fade_one(DSSound* sound) {
  if (!live_sound(sound)) return false;
  std::int32_t next = 0;
  // A sound that has ended by itself needs no Stop, only its reference released.
  if ((sound->GetStatus() & platform::sound::DSBSTATUS_PLAYING) == 0) {
    sound->Release();
    return false;
  }
  if (!faded_volume(sound->volume(), next)) {
    sound->buffer()->Stop();
    sound->Release();
    return false;
  }
  sound->SetVolume(next);
  return true;
}

void fade_tick(HWND, platform::win::UINT, uintptr_t, uint32_t) {
  {
    SoundLockGuard guard(g_SoundLock);
    for (auto entry = fade_queue.entries.begin(); entry != fade_queue.entries.end();) {
      // remove_if calls the predicate exactly once per element, so each sound moves one step per
      // tick.
      entry->erase(std::remove_if(entry->begin(), entry->end(), [](DSSound* sound) { return !fade_one(sound); }),
                   entry->end());
      entry = entry->empty() ? fade_queue.entries.erase(entry) : std::next(entry);
    }
  }
  if (fade_queue.entries.empty() && fade_queue.timer != 0) {
    platform::win::KillTimer(nullptr, fade_queue.timer);
    fade_queue.timer = 0;
  }
}

}  // namespace

bool faded_volume(std::int32_t volume, std::int32_t& next) {
  const double gain = gain_of(volume) - kGainStep;
  // Leaves next untouched. At -4000 the gain is about 0.06, less than one step, so the sound ends
  // here.
  if (!(gain > 0.0)) return false;
  // From volume 0 the gain falls from 1.0 to 0.9, and 3320 x log10(0.9) truncates to -151.
  const double attenuation = std::trunc(kAttenuationScale * std::log10(gain));
  next = gain >= 1.0 ? 0 : static_cast<std::int32_t>(std::clamp(attenuation, -10000.0, 0.0));
  return true;
}

void release_sounds(sound::keep_list_t& sounds) {
  SoundLockGuard guard(g_SoundLock);
  for (DSSound* sound : sounds)
    if (live_sound(sound)) sound->Release();
  sounds.clear();
}

void fade_out_sounds(sound::keep_list_t& sounds) {
  if (sounds.empty()) return;
  if (!fade_queue_t::exists || g_DirectSound == nullptr) {
    release_sounds(sounds);
    return;
  }
  fade_queue.entries.push_back(std::move(sounds));
  // A moved-from list has no guaranteed content, so it is emptied explicitly.
  sounds.clear();
  // A list added while the timer runs shares its ticks, so its first step can come sooner than 100
  // ms.
  if (fade_queue.timer == 0) fade_queue.timer = platform::win::SetTimer(nullptr, 0, kTickMs, fade_tick);
}

std::size_t fading_sound_count() {
  std::size_t count = 0;
  for (const sound::keep_list_t& entry : fade_queue.entries) count += entry.size();
  return count;
}

}  // namespace velkor::Interface
