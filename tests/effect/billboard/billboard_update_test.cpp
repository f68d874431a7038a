// A billboard's tracks over its life and past it, its sprite sheet frames and its screen rectangle.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/billboard/sprite_billboards.h"
#include "effect/billboard/sprite_sheet.h"
#include "effect/effect_globals.h"
#include "tests/effect/billboard/billboard_test_support.h"

namespace {

using billboard_test::Desc;

// Shared by every test in this program, so a test that reads it sets it to 0 first; CountPosition
// only adds.
int g_positionRuns = 0;

// The unnamed parameters are, in order, start, elapsed, life, easing, a and b. The callback adds
// to the value it finds and always asks to go on, so only the billboard's life or its track mask
// can stop it.
bool CountPosition(float* out, const float*, double, double, EaseFn, const float*, const float*) {
  ++g_positionRuns;
  out[0] += 1.0f;
  return true;
}

// Runs while elapsed is below A.
bool SizeUntilA(float* out, const float* start, double elapsed, double, EaseFn, const float* a, const float*) {
  // Works from the start value and not from the current one, so repeated runs give the same width.
  // The value is written before the time is tested, so the run that ends the track still sets it.
  out[0] = start[0] * 2.0f;
  return elapsed < a[0];
}

// Ignores time and easing, so a test picks the exact alpha through a[0].
bool AlphaFromA(float* out, const float*, double, double, EaseFn, const float* a, const float*) {
  *out = a[0];
  return true;
}

// Copies four floats in the order red, green, blue, alpha.
bool ColorFromA(float* out, const float*, double, double, EaseFn, const float* a, const float*) {
  for (int i = 0; i < 4; ++i) out[i] = a[i];
  return true;
}

bool StopAfterLife(float*, const float*, double elapsed, double life, EaseFn, const float*, const float*) {
  return elapsed < life + 1.0;
}

TEST(BillboardUpdate, ConstructionTakesTheDescriptionAndTheAttachedGroup) {
  // The constructor reads this global, so it has to be set before the billboard is made and
  // lowered before the next one. It moves updateMask from 1 to 2 and leaves drawMask at 1.
  efEffect::EffectInheritFlag = true;
  CBillboard attached(Desc(1.0f, 2.0f, 3.0f, 0x80FF0000), 4, 2.0);
  efEffect::EffectInheritFlag = false;
  CBillboard plain(Desc(), 4, 2.0);
  EXPECT_EQ(attached.updateMask, 2u);
  EXPECT_EQ(plain.updateMask, 1u);
  EXPECT_EQ(attached.drawMask, 1u);
  // The alpha comes from the top byte of the description's colour: 0x80 is 128.
  EXPECT_FLOAT_EQ(attached.alpha, 128.0f / 255.0f);
  EXPECT_EQ(attached.position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(attached.color, 0x80FF0000u);
  EXPECT_EQ(attached.GetFVF(), 0x1C4u);
  EXPECT_EQ(attached.GetVertexSize(), 32u);
}

// With a life of 0 even a step of 0.0 is the end, because no mask bit keeps a track running.
TEST(BillboardUpdate, LifeZeroWithoutTrackMaskEndsAtTheFirstUpdate) {
  CBillboard billboard(Desc(), 0, 0.0);
  EXPECT_FALSE(billboard.Update(0.0));
}

TEST(BillboardUpdate, ColourAndAlphaTracksRunOnlyWhenSetAndAlphaIsTruncated) {
  CBillboard billboard(Desc(0, 0, 0, 0xFF102030), 0, 1.0);
  ASSERT_TRUE(billboard.Update(0.0));
  EXPECT_EQ(billboard.color, 0xFF102030u) << "default colour and alpha tracks leave the colour";

  billboard.alphaTrack.callback = AlphaFromA;
  billboard.alphaTrack.a[0] = 0.5f;
  ASSERT_TRUE(billboard.Update(0.0));
  EXPECT_EQ(billboard.color, 0x7F102030u) << "0.5 * 255 = 127.5 truncates to 127";

  billboard.colorTrack.callback = ColorFromA;
  // The alpha of 1.0 would pack to 0xFF, but the alpha track set above still runs and puts 0x7F
  // there. Green 0.5 truncates to 0x7F in the same way as the alpha.
  const float rgba[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  for (int i = 0; i < 4; ++i) billboard.colorTrack.a[i] = rgba[i];
  ASSERT_TRUE(billboard.Update(0.0));
  EXPECT_EQ(billboard.color, 0x7FFF7F00u) << "the colour is packed first, then the alpha replaced";
}

TEST(BillboardUpdate, PastTheLifeOnlyMaskedTracksRunUntilTheyStop) {
  g_positionRuns = 0;
  CBillboard billboard(Desc(), 0, 1.0);
  billboard.positionTrack.callback = CountPosition;
  billboard.sizeTrack.callback = SizeUntilA;
  billboard.sizeTrack.a[0] = 1.5f;
  // The mask matters only past the life. Size has a bit and may run on, position has none.
  billboard.trackMask = kTrackSize;

  // Elapsed is set by hand and the step is 0.0, so each update sees exactly this time. At 0.5,
  // inside the life, the position track runs without a mask bit.
  billboard.elapsed = 0.5;
  ASSERT_TRUE(billboard.Update(0.0));
  EXPECT_EQ(g_positionRuns, 1);

  // Past the life of 1.0 but below the 1.5 in a[0], so the size track asks to go on and keeps the
  // billboard alive.
  billboard.elapsed = 1.2;
  EXPECT_TRUE(billboard.Update(0.0));
  EXPECT_EQ(g_positionRuns, 1) << "the position track has no mask bit";
  EXPECT_EQ(billboard.trackMask, kTrackSize);

  // At 1.6 the size track returns false, which clears its bit. With no bit left the update reports
  // the end.
  billboard.elapsed = 1.6;
  EXPECT_FALSE(billboard.Update(0.0));
  EXPECT_EQ(billboard.trackMask, 0u);
  // Twice the starting width of 1.0, although the track has run three times.
  EXPECT_EQ(billboard.width, 2.0f);
}

// A default track never reports that it has stopped, so its bit stays set. The rotation track
// gives up at once, since 5.0 is not below 1.0 + 1.0, and only its own bit is cleared.
TEST(BillboardUpdate, AMaskedDefaultColourTrackKeepsTheBillboardForever) {
  CBillboard billboard(Desc(), 0, 1.0);
  billboard.trackMask = kTrackColor | kTrackRotation;
  billboard.rotationTrack.callback = StopAfterLife;
  billboard.elapsed = 5.0;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(billboard.Update(0.0));
  EXPECT_EQ(billboard.trackMask, kTrackColor);
}

TEST(BillboardUpdate, MaskedDefaultTracksKeepTheirBitsAndLeaveTheirValuesInAndPastTheLife) {
  for (const uint32_t bit : {kTrackPosition, kTrackSize, kTrackPivot, kTrackRotation, kTrackUV}) {
    CBillboard billboard(Desc(1.0f, 2.0f, 3.0f), 0, 1.0);
    // These values differ from the description's, so a default track that wrote its start value
    // back would show up.
    billboard.position = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    billboard.width = 7.0f;
    billboard.pivotY = 0.25f;
    billboard.rotation = 0.5f;
    billboard.uv[2] = 0.75f;
    billboard.trackMask = bit | kTrackAlpha;
    // The alpha track is the one that ends: it goes on at 0.5 and 1.5 and stops at 3.0, which
    // shows that clearing its bit leaves the other bit alone.
    billboard.alphaTrack.callback = StopAfterLife;
    billboard.elapsed = 0.5;
    EXPECT_TRUE(billboard.Update(0.0)) << bit;
    billboard.elapsed = 1.5;
    EXPECT_TRUE(billboard.Update(0.0)) << bit;
    billboard.elapsed = 3.0;
    EXPECT_TRUE(billboard.Update(0.0)) << bit;
    EXPECT_EQ(billboard.trackMask, bit) << "the alpha track stopped, the default one runs on";
    EXPECT_EQ(billboard.position, D3DXVECTOR3(4.0f, 5.0f, 6.0f)) << bit;
    EXPECT_EQ(billboard.width, 7.0f) << bit;
    EXPECT_EQ(billboard.pivotY, 0.25f) << bit;
    EXPECT_EQ(billboard.rotation, 0.5f) << bit;
    EXPECT_EQ(billboard.uv[2], 0.75f) << bit;
  }
}

// The three floats of a and b are azimuth, elevation and radius at the start and the end, and the
// start position is the centre. Half the life with linear easing gives the middle of each pair. At
// elevation pi/4 sine and cosine are equal, so y and z both move by 3 * 0.7071 = 2.1213 while x
// stays at the centre.
TEST(BillboardUpdate, OrbitTrackCirclesTheStartByEasedAnglesAndRadius) {
  const float start[3] = {1.0f, 2.0f, 3.0f};
  const float a[3] = {0.0f, 0.0f, 2.0f};
  const float b[3] = {3.1415927f, 1.5707964f, 4.0f};
  float out[3];
  ASSERT_TRUE(OrbitTrack(out, start, 0.5, 1.0, EaseLinear, a, b));
  // Azimuth pi/2, elevation pi/4, radius 3.
  EXPECT_NEAR(out[0], 1.0f, 1e-5f);
  EXPECT_NEAR(out[1], 2.0f + 3.0f * std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(out[2], 3.0f + 3.0f * std::sqrt(0.5f), 1e-5f);
}

// The rectangle spans 4 by 6, twice the width and height, so these act as half extents. Pivot x -1
// puts the position on the left edge, 10 to 14, and pivot y 1 puts it on the low y edge, 20 to 26.
// The larger y comes first, in rect[1].
TEST(BillboardUpdate, ScreenRectangleFollowsThePivotWithoutProjection) {
  CBillboard billboard(Desc(10.0f, 20.0f, 0.0f), 0, 1.0);
  billboard.width = 2.0f;
  billboard.height = 3.0f;
  billboard.pivotX = -1.0f;
  billboard.pivotY = 1.0f;
  float rect[4];
  billboard.GetScreenRect(rect);
  EXPECT_EQ(rect[0], 10.0f);
  EXPECT_EQ(rect[1], 26.0f);
  EXPECT_EQ(rect[2], 14.0f);
  EXPECT_EQ(rect[3], 20.0f);
}

TEST(SpriteSheet, FrameDependsOnTheEasedTimeAndTheMode) {
  struct Case {
    const char* name;
    int32_t mode;
    double elapsed;
    uint32_t frame;
  } cases[] = {
      {"start", 1, 0.0, 0},
      {"first pass: trunc(9 * 0.5)", 1, 0.5, 4},
      {"first pass clamps to the last", 1, 0.95, 7},
      {"exactly one pass still counts as the first", 1, 1.0, 7},
      {"loop: trunc(0.25 * 7.5)", 1, 1.25, 1},
      {"loop: trunc(0.99 * 7.5)", 1, 2.99, 7},
      {"hold shows the last frame", 2, 1.5, 7},
      {"other modes go back to the first", 3, 1.5, 0},
      {"mode 0 as well", 0, 4.0, 0},
  };
  SSpriteSheet sheet;
  // A duration of 1.0 makes elapsed the number of passes, so 2.99 is 0.99 into the third. The
  // first pass scales by frameCount + 1 = 9, later ones by 7.5, which is why the two need separate
  // cases.
  sheet.duration = 1.0;
  sheet.frameCount = 8;
  sheet.columns = 8;
  for (const Case& c : cases) {
    sheet.mode = c.mode;
    EXPECT_EQ(sheet.FrameAt(c.elapsed), c.frame) << c.name;
  }
  sheet.easing = EaseSquare;
  sheet.mode = 1;
  EXPECT_EQ(sheet.FrameAt(0.5), 2u) << "trunc(9 * 0.25) through the easing";
}

TEST(SpriteSheet, FrameRectangleWrapsTheCellIntoRowsFromTheFirstFrame) {
  SSpriteSheet sheet;
  sheet.duration = 1.0;
  sheet.cellWidth = 0.25f;
  sheet.cellHeight = 0.5f;
  sheet.columns = 4;
  sheet.rows = 2;
  sheet.frameCount = 4;
  // Starting at cell 2 of a row of four pushes the later frames into the second row, so both the
  // column and the row are tested.
  sheet.firstFrame = 2;
  float rect[4];
  sheet.GetFrameRect(0.6, rect);  // frame trunc(5 * 0.6) = 3, cell 5: column 1, row 1
  EXPECT_EQ(rect[0], 0.25f);
  EXPECT_EQ(rect[1], 0.5f);
  EXPECT_EQ(rect[2], 0.5f);
  EXPECT_EQ(rect[3], 1.0f);
}

// Adds to the value it is given, so it would drift further with each update if the rectangle were
// not reset first.
bool PanUV(float* out, const float*, double, double, EaseFn, const float*, const float*) {
  out[0] += 0.5f;
  return true;
}

TEST(SpriteSheet, SpriteBillboardsStartEachUpdateFromTheDescriptionRectangle) {
  CBBSprite sprite(Desc(), 0, 10.0);
  sprite.sheet.duration = 1.0;
  sprite.sheet.cellWidth = 0.125f;
  sprite.sheet.cellHeight = 1.0f;
  sprite.sheet.columns = 8;
  sprite.sheet.frameCount = 8;
  sprite.uvTrack.callback = PanUV;
  sprite.elapsed = 0.5;  // frame 4: u 0.5 .. 0.625
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(sprite.Update(0.0));
    // The pan moves the description's left edge from 0 to 0.5, and the result is then mapped into
    // the cell: 0.5 + 0.5 * 0.125 = 0.5625. The right edge stays at 1.0 and maps to 0.625. A
    // second pan on top of the first would give 0.625 here.
    EXPECT_FLOAT_EQ(sprite.uv[0], 0.5625f) << "the pan is applied once, not accumulated";
    EXPECT_FLOAT_EQ(sprite.uv[2], 0.625f);
    EXPECT_FLOAT_EQ(sprite.uv[3], 1.0f);
  }
}

}  // namespace
