#pragma once
// The game's volume scales. A DirectSound volume is an attenuation in hundredths of a decibel
// (-10000 silence .. 0 full); the game turns linear gains into it with its own curve, 10 dB per
// halving rather than 6, which every sound level and saved setting is expressed in. The mixer
// itself plays a volume as the true attenuation it names.

// Gain 0..1 to a DirectSound volume: trunc(log10(gain) x 3320.0000000000005), clamped to
// -10000..0; gain <= 0 (or NaN) gives -10000, gain >= 1 gives 0.
int GainToDSVolume(double gain);

// The inverse: -10000 or below gives 0, 0 or above gives 1, else 10^(v / 100 / 33.2) in 0..1.
double DSVolumeToGain(int volume);

// GainToDSVolume(DSVolumeToGain(volume) x gain).
int ScaleDSVolume(int volume, double gain);

// A pan -1 (left) .. 1 (right) to a DirectSound pan -10000..10000 on the same curve:
// p <= -1 gives -10000, p >= 1 gives 10000, -1 < p < 0 gives trunc(3320.0000000000005 x
// log10(1 + p)) clamped to -10000..0, 0 < p < 1 gives trunc(-3320.0000000000005 x log10(1 - p))
// clamped to 0..10000, 0 (or NaN) gives 0.
int PanToDSPan(double pan);

namespace platform::sound {

// The amplitude factor the mixer applies for an attenuation in hundredths of a decibel:
// 10^(attenuation / 2000); -10000 or below is silence (0).
float AttenuationToAmplitude(int attenuation);

}  // namespace platform::sound
