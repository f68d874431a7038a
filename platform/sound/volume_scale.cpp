/*
 * Converts linear gains and pans to DirectSound's hundredths of a decibel and back on one shared
 * logarithmic scale, while the mixer's amplitude follows the true decibel law. The functions keep
 * no state, and out-of-range input is clamped rather than rejected.
 */
#include "platform/sound/volume_scale.h"

#include <cmath>

namespace {

// 100 x 33.2 as the double-precision product, not the literal 3320.
constexpr double kDecibelScale = 100.0 * 33.2;

// trunc(x) clamped to lo..hi, with NaN and out-of-range values written out.
int TruncateClamped(double x, int lo, int hi) {
  if (std::isnan(x)) return lo;
  if (x <= lo) return lo;
  if (x >= hi) return hi;
  return static_cast<int>(x);
}

}  // namespace

int GainToDSVolume(double gain) {
  if (!(gain > 0.0)) return -10000;
  if (gain >= 1.0) return 0;
  // Half gain gives log10(0.5) x 3320, about -999.4, which truncates towards zero to -999. Gains
  // below about 0.00097 already land on -10000, the same value as silence.
  return TruncateClamped(std::log10(gain) * kDecibelScale, -10000, 0);
}

double DSVolumeToGain(int volume) {
  if (volume <= -10000) return 0.0;
  if (volume >= 0) return 1.0;
  const double gain = std::pow(10.0, volume / 100.0 / 33.2);
  if (gain < 0.0) return 0.0;
  if (gain > 1.0) return 1.0;
  return gain;
}

int ScaleDSVolume(int volume, double gain) { return GainToDSVolume(DSVolumeToGain(volume) * gain); }

int PanToDSPan(double pan) {
  if (pan <= -1.0) return -10000;
  if (pan >= 1.0) return 10000;
  if (pan < 0.0) return TruncateClamped(kDecibelScale * std::log10(1.0 + pan), -10000, 0);
  if (pan > 0.0) return TruncateClamped(-kDecibelScale * std::log10(1.0 - pan), 0, 10000);
  return 0;
}

namespace platform::sound {

float AttenuationToAmplitude(int attenuation) {
  if (attenuation <= -10000) return 0.0f;
  if (attenuation >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}

}  // namespace platform::sound
