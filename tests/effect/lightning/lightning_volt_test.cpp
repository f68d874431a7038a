// Fading and running bolts: the jitter and segment count taken from the path and width, the fade
// and the frozen last fifth of a volt, and the lit window of a run.
#include <gtest/gtest.h>

#include "effect/lightning/lightning_run.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/volt_shape.h"
#include "tests/effect/lightning/lightning_test_support.h"

namespace {

using namespace efEffect;

// Checks bolts through their numbers alone, without drawing. Tests set elapsed by hand and call
// Update with a zero step, so each row fixes one moment exactly. The shape function is tested
// first, then the volt built from it, and last the run, which shows a moving window of its
// segments.
class LightningVolt : public lightning_test::SeededEffectTest {};

// An override of 0 means none was given. For this path the counts fit 2 / width cut toward zero:
// 0.5 gives 4, 3 gives 0 and -1 gives -2. Zero width yields 1, and a tiny width saturates at the
// largest int.
TEST_F(LightningVolt, JitterAndCountComeFromThePathLengthAndWidthUnlessGiven) {
  const struct {
    float width;
    float jitterOverride;
    int countOverride;
    float jitter;
    int count;
  } cases[] = {
      {1.0f, 0.0f, 0, 1.0f, 2},    {0.5f, 0.0f, 0, 0.5f, 4},   {0.0f, 0.0f, 0, 0.0f, 1},
      {3.0f, 0.0f, 0, 3.0f, 0},    {1.0f, 0.7f, 0, 0.7f, 2},   {1.0f, 0.0f, 40, 1.0f, 40},
      {-1.0f, 0.0f, 0, -1.0f, -2}, {1e-30f, 0.0f, 0, 1e-30f, 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " jitter " << c.jitterOverride << " count "
                                    << c.countOverride);
    const volt_shape_t shape = VoltShape({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, c.width, c.jitterOverride, c.countOverride);
    EXPECT_FLOAT_EQ(shape.jitter, c.jitter);
    EXPECT_EQ(shape.count, c.count);
  }
}

TEST_F(LightningVolt, ShowsItsWholeBoltAndClampsTheSegmentsWhenThePathIsMade) {
  auto* narrow = new CLightningVolt({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 0.5f, 0.0f, 0, 1.0);
  EXPECT_EQ(narrow->pointCount, 4);
  EXPECT_EQ(narrow->last, 4);
  EXPECT_EQ(narrow->builtCount, 4);
  auto* many = new CLightningVolt({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 1.0f, 0.0f, 40, 1.0);
  EXPECT_EQ(many->pointCount, 32);
  EXPECT_EQ(many->last, 40) << "the drawn range is cut to the point count when drawing";
  auto* flat = new CLightningVolt({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 0.0f, 0.0f, 0, 1.0);
  EXPECT_EQ(flat->pointCount, 1);
  EXPECT_EQ(flat->last, 1);
  EXPECT_FLOAT_EQ(flat->jitter, 0.0f);
}

// The alpha is cut to a whole number: at 0.5, 127.5 becomes 127, and at 0.81, 48.45 becomes 48.
// Both limits are exclusive: 0.8 is not yet frozen, and 1.0 still returns true with alpha 0.
TEST_F(LightningVolt, FadesLinearlyFreezesForTheLastFifthAndEndsAfterItsLifetime) {
  auto* volt = new CLightningVolt({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 1.0f, 0.0f, 0, 1.0);
  // k is single precision: at 0.8, (1 - 0.8f) 255 is just under 51.
  const struct {
    double elapsed;
    uint32_t alpha;
    bool frozen;
  } steps[] = {{0.0, 255, false}, {0.5, 127, false}, {0.8, 50, false}, {0.81, 48, true}, {1.0, 0, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.elapsed);
    volt->elapsed = step.elapsed;
    EXPECT_TRUE(volt->Update(0.0));
    EXPECT_EQ(volt->bodyColour, (step.alpha << 24) | 0xFFA0FFu);
    EXPECT_EQ(volt->tipColour, (step.alpha << 24) | 0x603EFAu);
    EXPECT_EQ(volt->regenInterval == 0.0, step.frozen);
  }
  volt->elapsed = 1.0001;
  EXPECT_FALSE(volt->Update(0.0));
  // A false return does not free the volt, so the test deletes it.
  delete volt;
}

// The head is at elapsed / 1.4 * 1.4 of the path and the tail 0.4 behind, both held within the
// four segments. At 0.7 the head is 0.7 * 4 = 2.8, cut to 2, and the tail 0.3 * 4 = 1.2, cut to 1.
TEST_F(LightningVolt, ARunsWindowStartsEmptyAndReachesTheEndAtLifetimeOverOnePlusTrail) {
  auto* run = new CLightningRun("thunder_00", {0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 0.5f, 0.0f, 0, 1.4, 0.4f);
  EXPECT_TRUE(run->taper);
  const struct {
    double elapsed;
    int first;
    int last;
  } steps[] = {{0.0, 0, 0}, {0.35, 0, 1}, {0.7, 1, 2}, {1.0, 2, 4}, {1.4, 4, 4}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.elapsed);
    run->elapsed = step.elapsed;
    EXPECT_TRUE(run->Update(0.0));
    EXPECT_EQ(run->first, step.first);
    EXPECT_EQ(run->last, step.last);
  }
  run->elapsed = 1.41;
  EXPECT_FALSE(run->Update(0.0));
  delete run;
}

}  // namespace
