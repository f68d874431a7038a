/*
 * Pins the conversions between linear gains and hundredths of a decibel to exact integers. Gains
 * and pans follow 3320 x log10(gain), cut toward zero and held within -10000 to 0, while the mixer
 * turns attenuations into amplitudes on the true decibel scale.
 */
#include "platform/sound/volume_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SoundVolumeScale, GainsMapOntoTheGamesTenDecibelPerHalvingCurve) {
  struct Case {
    double gain;
    int volume;
  };
  // For 0.75 the curve gives -414.8, cut to -414; 1e-4 would give -13280 and stops at -10000. NaN
  // counts as silence.
  const Case cases[] = {
      {1.0, 0},        {1.5, 0},          {0.5, -999},     {0.01, -6640},  {0.1, -3320},
      {0.475, -1073},  {0.75, -414},      {1e-4, -10000},  {0.0, -10000},  {-0.5, -10000},
      {kNaN, -10000},
  };
  for (const Case& c : cases) EXPECT_EQ(GainToDSVolume(c.gain), c.volume) << "gain " << c.gain;
}

TEST(SoundVolumeScale, VolumesTurnBackIntoGainsWithinZeroToOne) {
  EXPECT_EQ(DSVolumeToGain(-10000), 0.0);
  EXPECT_EQ(DSVolumeToGain(-20000), 0.0);
  EXPECT_EQ(DSVolumeToGain(0), 1.0);
  EXPECT_EQ(DSVolumeToGain(250), 1.0);
  EXPECT_NEAR(DSVolumeToGain(-3320), 0.1, 1e-15);
  EXPECT_NEAR(DSVolumeToGain(-999), 0.5001455229134679, 1e-15);
}

TEST(SoundVolumeScale, ScalingGoesThroughTheGain) {
  EXPECT_EQ(ScaleDSVolume(-10000, 2.0), -10000);
  EXPECT_EQ(ScaleDSVolume(0, 0.5), -999);
  EXPECT_EQ(ScaleDSVolume(0, 2.0), 0);
  // -999 is a gain of about 0.50015; times 0.75 that is 0.3751, or -1413.
  EXPECT_EQ(ScaleDSVolume(-999, 0.75), -1413);
  EXPECT_EQ(ScaleDSVolume(-500, 0.0), -10000);
}

TEST(SoundVolumeScale, PansUseTheSameCurveOnEachSide) {
  struct Case {
    double pan;
    int result;
  };
  // The far side keeps a gain of 1 - |pan|, so 0.25 gives 414, as a gain of 0.75 does. NaN means
  // centre.
  const Case cases[] = {
      {-1.0, -10000}, {-2.0, -10000}, {1.0, 10000},  {3.0, 10000}, {0.0, 0},       {-0.5, -999},
      {0.5, 999},     {0.9, 3320},    {-0.9, -3320}, {0.25, 414},  {0.9999999, 10000}, {kNaN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PanToDSPan(c.pan), c.result) << "pan " << c.pan;
}

TEST(SoundVolumeScale, TheMixerPlaysAttenuationsAsTrueDecibels) {
  EXPECT_EQ(platform::sound::AttenuationToAmplitude(0), 1.0f);
  EXPECT_EQ(platform::sound::AttenuationToAmplitude(-10000), 0.0f);
  EXPECT_FLOAT_EQ(platform::sound::AttenuationToAmplitude(-2000), 0.1f);
  EXPECT_FLOAT_EQ(platform::sound::AttenuationToAmplitude(-600), 0.50118723f);
}

}  // namespace
