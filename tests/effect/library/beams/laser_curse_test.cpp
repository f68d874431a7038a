// The laser's beam and pulses (a scale of 0 included) and the last curse's timeline on its clock
// of twice real time.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_sound.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/beams/laser_curse.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;

// Runs a laser and a last curse through the effect list and reads back what they leave: billboards
// on a layer, listed tubes and models, and sounds passed to an observer. The two timeline tests
// open with a frame of zero length, then count frames of 1/64 s until the effect drops off the
// list, so a mark at t seconds shows in the first frame n with n / 64 >= t. The flame test skips
// that run: it sets the curse's phase and clock by hand and calls Update once.
const D3DXVECTOR3 kCaster(-2.0f, 0.5f, 4.0f);
constexpr double kFrame = 1.0 / 64.0;  // exact, so the clock meets its marks in known frames

using FxLaser = effect_census::EffectLibraryDeviceTest;

TEST_F(FxLaser, BeamIsFourHundredLongWhateverTheScaleAndPulsesStopAtNineTenths) {
  for (const float scale : {0.0f, 3.0f}) {
    SCOPED_TRACE(scale);
    effect_test::ResetEffectEngine();
    effect_census::Collector<CEffectModel> tubes({});
    new CLaser(kCaster, scale, 2.0, 1.5707964f, 200.0f);
    const std::vector<CPrimitive*> beams = Billboards<CPrimitive>(5);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_FLOAT_EQ(beams[0]->sizeTrack.a[0], 0.5f * scale);
    EXPECT_FLOAT_EQ(beams[0]->sizeTrack.a[1], 200.0f);
    // Scale 3 gives 0.25 * 200 / 3, about 16.67. At scale 0 the same quotient would divide by
    // zero, so 0 is expected instead.
    EXPECT_FLOAT_EQ(beams[0]->desc.uv[3], scale == 0.0f ? 0.0f : 0.25f * 200.0f / scale);
    EXPECT_NEAR(beams[0]->axis.x, 1.0f, 1e-6f);
    EXPECT_TRUE(beams[0]->faceCameraAroundAxis);
    tubes.Frames(1, 0.0);
    int frames = 0;
    while (!ListedEffects<CLaser>().empty()) {
      ASSERT_LT(frames, 200);
      tubes.Frames(1, kFrame);
      ++frames;
    }
    // The duration of 2.0 s at 64 frames a second; the zero-length frame before the loop is not
    // counted.
    EXPECT_EQ(frames, 128);
    EXPECT_EQ(tubes.effects.size(), 36u);  // one per 0.05 s up to 1.8 s
  }
}

using FxLaserCurse = effect_census::EffectLibraryDeviceTest;

TEST_F(FxLaserCurse, RunsItsTimelineOnADoubledClock) {
  std::vector<std::pair<int, std::string>> sounds;
  int frame = 0;
  // The lambda refers to locals of this test, so the observer has to be cleared before they go out
  // of scope.
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(frame, name); });
  auto* curse = new CLastCurse(kCaster, 0.5f);
  RunFrames(1, 0.0);
  int glowsAt = -1, phaseAt = -1, flamesAt = -1, burstAt = -1, fadeAt = -1, endAt = -1;
  std::vector<int> ringFrames;
  size_t rings = 0;
  while (frame < 400 && endAt < 0) {
    ++frame;
    const int phaseBefore = curse->phase;
    RunFrames(1, kFrame);
    // Tested before the curse is read again: once it has left the list, the pointer is not used
    // any more.
    if (ListedEffects<CLastCurse>().empty()) {
      endAt = frame;
      break;
    }
    for (const CBillboard* quad : Billboards(2)) {
      if (glowsAt < 0 && quad->life == 4.2) glowsAt = frame;
      if (flamesAt < 0 && quad->desc.pivotY == -1.0f) flamesAt = frame;
    }
    if (phaseBefore == 0 && curse->phase == 1) phaseAt = frame;
    const size_t ringsNow = ListedEffects<CEffectModel>().size();
    // A ring is noticed by the model count rising since the last frame, so the count is stored
    // each time, falls included.
    if (ringsNow > rings) ringFrames.push_back(frame);
    rings = ringsNow;
    if (burstAt < 0 && !ListedEffects<CExplode>().empty()) burstAt = frame;
    if (fadeAt < 0 && !ListedEffects<CScreenFade>().empty()) fadeAt = frame;
  }
  set_effect_sound_observer({});
  // Real times 0.25, 0.5, 0.6 (the first 0.3 tick of the clock after 1.0), 1.9, 1.95, 2.0,
  // 2.25, 2.75 and 3.25 s.
  EXPECT_EQ(glowsAt, 16);
  EXPECT_EQ(phaseAt, 32);
  EXPECT_EQ(flamesAt, 39);
  // 1.9 s * 64 is 121.6, which puts the first ring in frame 122; 1.95 s gives 124.8 and frame 125.
  EXPECT_EQ(ringFrames, (std::vector<int>{122, 125, 128}));
  EXPECT_EQ(burstAt, 144);
  EXPECT_EQ(fadeAt, 176);
  EXPECT_EQ(endAt, 208);
  const std::vector<std::pair<int, std::string>> expected = {
      {32, "ef104"}, {64, "ef104"}, {122, "ef082"}, {125, "ef082"}, {128, "ef082"},
      {144, "ef929"}, {144, "ef078"}, {144, "ef079"}};
  EXPECT_EQ(sounds, expected);
}

TEST_F(FxLaserCurse, FlamesTurnEitherWayByTheirNumberInTheFrame) {
  auto* curse = new CLastCurse(kCaster, 1.0f);
  curse->phase = 1;
  curse->elapsed = 0.9;  // the clock from 1.2 to 1.8 in one frame: two ticks, four flames
  // The step is already part of elapsed, so this update covers real time from 0.6 to 0.9 s.
  curse->Update(0.3);
  std::vector<float> turns;
  for (const CBillboard* quad : Billboards(2)) {
    if (quad->desc.pivotY == -1.0f) turns.push_back(quad->rotationTrack.a[0]);
  }
  ASSERT_EQ(turns.size(), 4u);
  for (size_t j = 0; j < turns.size(); ++j) EXPECT_FLOAT_EQ(turns[j], j % 2 != 0 ? 3.1415927f : -3.1415927f);
}

}  // namespace
