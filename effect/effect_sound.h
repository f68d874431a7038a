#pragma once
// Effect sounds: one call plays a named sound from "sound\" at once or after a delay, and a
// name plays at most once in any 0.05 s of effect time.
#include <cstdint>
#include <functional>

namespace efEffect {

// Told of every PlayEffectSound call before it acts (the data tool's trace lists what an effect
// asks for); empty by default.
using effect_sound_observer_t = std::function<void(const char* name, int volumePercent, double delay)>;
void set_effect_sound_observer(effect_sound_observer_t observer);

// With a delay above 0 a CSoundEffect waits for it in the effect list (result 1). Otherwise
// nothing plays and the result is 1 when the name is claimed already, the sound-effect volume
// setting is 0 or EffectVolume is 0; else the sound engine's result (negative on failure).
int PlayEffectSound(const char* name, int volumePercent, double delay = 0.0);

// False while the name is claimed; otherwise claims it for 0.05 s.
bool ClaimEffectSound(const char* name);

// The claims lose dt seconds; those that reach 0 end.
void AgeEffectSounds(double dt);
void ClearEffectSounds();

// The sound-effect volume setting after the volume-lowering factors, 0 to 10000.
int EffectSoundSetting();
// Plays the named sound at the level (v ((EffectVolume p) / 100)) / 100 of the setting v,
// clamped to 0 to 10000; the sound engine's result.
int PlayEffectSoundFile(const char* name, int volumePercent);

}  // namespace efEffect
