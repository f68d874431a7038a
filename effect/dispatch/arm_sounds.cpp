/*
 * Plays named sounds at a volume chosen by id and name together.
 */
#include "effect/dispatch/arm_sounds.h"

#include <cstring>

#include "effect/effect_sound.h"

namespace efEffect {
namespace {

struct quiet_cue_t {
  int32_t first_id;
  int32_t last_id;
  const char* name;
  int volume;
};

constexpr quiet_cue_t kQuietCues[] = {
    {413, 413, "ef930b", 95},
    {658, 660, "ef906", 90},
};

constexpr int kArmVolume = 100;

}  // namespace

int ArmSoundVolume(int32_t id, const char* name) {
  for (const quiet_cue_t& cue : kQuietCues) {
    // Both must match: id 659 gives 90 for "ef906" but 100 for any other name.
    if (id >= cue.first_id && id <= cue.last_id && std::strcmp(name, cue.name) == 0) return cue.volume;
  }
  return kArmVolume;
}

int PlayArmSound(int32_t id, const char* name, double delay) {
  return PlayEffectSound(name, ArmSoundVolume(id, name), delay);
}

void PlaySizeSounds(int32_t id, float scale) {
  // The tests are independent: scale 7 plays both sounds, scale 6 only the first. The id affects
  // only the volume.
  if (scale >= 5.0f) PlayArmSound(id, "ef704");
  if (scale >= 7.0f) PlayArmSound(id, "ef703");
}

}  // namespace efEffect
