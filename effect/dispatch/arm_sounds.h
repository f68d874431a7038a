#pragma once
// The sounds of the dispatcher's arms: at once or after a delay, at full volume but for the two
// quieter cues.
#include <cstdint>

namespace efEffect {

// 100, except "ef930b" of id 413 (95) and "ef906" of ids 658 to 660 (90).
int ArmSoundVolume(int32_t id, const char* name);

// PlayEffectSound at the arm's volume; a delay above 0 plays later.
int PlayArmSound(int32_t id, const char* name, double delay = 0.0);

// Ids 60 and 215 add "ef704" from scale 5 and "ef703" from scale 7.
void PlaySizeSounds(int32_t id, float scale);

}  // namespace efEffect
