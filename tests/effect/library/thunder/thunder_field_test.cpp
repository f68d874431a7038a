// Thunder fields: cells and bolts per count and shape (counts far out of range included), the
// ring alphas, the sizes growing with the square of the size, the cell order, and the arms that
// take their count from the request.
#include "effect/library/thunder/thunder_field.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/library_arms.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

// A field is a grid of cells, each with a ring, some bolts and normally a ball, so the tests count
// these lists to find out which cells were filled. For a count n a square has (2n - 1) squared
// cells and a diamond 2n² - 2n + 1. Most tests call PlayThunderField with a filled struct; the
// last one goes through the arms, where count and shape come as floats in the request.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxThunderField : public effect_census::EffectLibraryTest {};

// The values are given by position, so the order of the struct's fields matters here. Among them
// 1.6 is the size, 5 the distance between cells and 0.25 the delay, which the later checks rely
// on.
thunder_field_t Field(int32_t count, bool diamond) { return {count, 1.6f, true, diamond, 0.5f, 5.0f, false, 0.25}; }

// A count of 0 or less makes nothing. INT_MAX gives 481 cells, the diamond of 16, so large counts
// are held at 16. A diamond cell has three bolts and a square cell two: 13 cells give 39, 25 give
// 50. The ring alpha falls as the count grows and stays at 0x20 from 6 on.
TEST_F(FxThunderField, CellsAndBoltsFollowCountAndShape) {
  struct row_t {
    int32_t count;
    bool diamond;
    size_t cells;
    size_t bolts;
    uint32_t ringAlpha;
  } rows[] = {
      {0, true, 0, 0, 0},       {-1, false, 0, 0, 0},     {INT_MIN, true, 0, 0, 0},
      {1, false, 1, 2, 0xB4},   {3, true, 13, 39, 0x60},  {3, false, 25, 50, 0x60},
      {6, true, 61, 183, 0x20}, {7, true, 85, 255, 0x20}, {INT_MAX, true, 481, 1443, 0x20},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << "count " << row.count << (row.diamond ? " diamond" : " square"));
    effect_test::ResetEffectEngine();
    // What the run writes to the error stream is caught and dropped to keep it out of the test
    // log; its text is not checked.
    testing::internal::CaptureStderr();
    PlayThunderField(kAt, Field(row.count, row.diamond));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ListedEffects<CThunderBall>().size(), row.cells);
    EXPECT_EQ(ListedEffects<CLightningVolt>().size(), row.bolts);
    const std::vector<CBillboard*> rings = Billboards(5);
    ASSERT_EQ(rings.size(), row.cells);
    for (const CBillboard* ring : rings) {
      EXPECT_EQ(ring->desc.color, (row.ringAlpha << 24) | 0x6464C8u);
      EXPECT_EQ(ring->elapsed, -0.25);
    }
  }
}

// 1.6 squared is 2.56; the ring's 12.8 is five times that and the ball's 6.4 two and a half times.
// Turning blue off swaps the ring's red and blue and makes the ball not cool.
TEST_F(FxThunderField, SizesGrowWithTheSquareOfTheSize) {
  thunder_field_t field = Field(1, false);
  field.blue = false;
  PlayThunderField(kAt, field);
  const std::vector<CBillboard*> rings = Billboards(5);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_FLOAT_EQ(rings[0]->sizeTrack.a[0], 12.8f);
  EXPECT_EQ(rings[0]->desc.color, 0xB4C86432u);
  const std::vector<CThunderBall*> balls = ListedEffects<CThunderBall>();
  ASSERT_EQ(balls.size(), 1u);
  EXPECT_FLOAT_EQ(balls[0]->size, 6.4f);
  EXPECT_FALSE(balls[0]->cool);
  EXPECT_EQ(balls[0]->elapsed, -0.25);
}

TEST_F(FxThunderField, CellsGoRowByRowFromLowestZAndTheCentreCanKeepTheOnlyBall) {
  PlayThunderField(kAt, Field(2, false));
  const std::vector<CThunderBall*> balls = ListedEffects<CThunderBall>();
  ASSERT_EQ(balls.size(), 9u);
  for (size_t n = 0; n < 9; ++n) {
    // The index is made signed before 1 is taken off, as an unsigned 0 - 1 would wrap to a huge
    // number. Cell 5 has column 2 and row 1, so x is +5 and z is 0.
    const float x = 5.0f * static_cast<float>(static_cast<int>(n % 3) - 1);
    const float z = 5.0f * static_cast<float>(static_cast<int>(n / 3) - 1);
    EXPECT_EQ(balls[n]->position.x, kAt.x + x) << n;
    EXPECT_EQ(balls[n]->position.z, kAt.z + z) << n;
  }
  effect_test::ResetEffectEngine();
  thunder_field_t field = Field(3, true);
  // The diamond still has 13 cells, but only the middle one gets a ball.
  field.centreBallOnly = true;
  PlayThunderField(kAt, field);
  const std::vector<CThunderBall*> centre = ListedEffects<CThunderBall>();
  ASSERT_EQ(centre.size(), 1u);
  EXPECT_EQ(centre[0]->position, kAt);
}

// The count is cut to a whole number, so 3.9 gives the 13 cells of a diamond of 3. A count of 0
// makes no cells, yet the sounds are the same as for a full field.
TEST_F(FxThunderField, AskedStrikesTakeCountAndShapeFromTheRequestAndStillSound) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  struct row_t {
    int32_t id;
    float count;
    float diamond;
    size_t cells;
    std::vector<std::string> sounds;
  } rows[] = {
      {52, 3.9f, 1.0f, 13, {"ef153", "ef931", "ef930b"}},
      {54, 3.0f, 0.0f, 25, {"ef153", "ef931", "ef930", "ef803"}},
      {52, 0.0f, 1.0f, 0, {"ef153", "ef931", "ef930b"}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.id << " count " << row.count);
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    SEffectRequest request;
    request.id = row.id;
    request.position = kAt;
    request.scale = 1.0f;
    request.param1 = SEffectParam::FromFloat(row.count);
    request.param2 = SEffectParam::FromFloat(row.diamond);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    EXPECT_EQ(ListedEffects<CThunderBall>().size(), row.cells);
    EXPECT_EQ(sounds.Names(), row.sounds);
  }
}

}  // namespace
