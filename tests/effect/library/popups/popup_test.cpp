// Number pop-ups: the digit split and layout along the camera's right, the sheet's cells, the
// distance scaling, the emphasized zoom, the labels with their echoes and the kinds that show
// nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/popups/popup.h"
#include "effect/resources/billboard_view.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/burst_test_support.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

// Its three coordinates differ and none is zero, so an offset put on the wrong axis or a position
// left at the origin shows up in the comparisons.
const D3DXVECTOR3 kAt(2.0f, 1.0f, -3.0f);

// Dispatched tests follow one path: aim the camera, send a request through the fixture's own arm
// table, update the resulting CPopup once, then inspect the billboards it left on layer 8. The
// pop-up is finished after that update, and the billboards carry the motion from there.
class FxPopup : public fx_test::BurstTest {
 protected:
  void SetUp() override {
    BurstTest::SetUp();
    ASSERT_TRUE(RegisterPopupArms(arms_));
    // Distance 20 lies below 40, where sizes start to grow with distance, so the default scale is
    // 1 and the expected offsets and widths need no factor.
    LookAlong(D3DXVECTOR3(0.0f, 0.0f, 1.0f), 20.0f);
  }
  // Changes the shared billboard view, from which a pop-up takes its digit axis and its scale.
  // Call it before Pop, because the digits are already placed when Pop returns.
  static void LookAlong(const D3DXVECTOR3& direction, float distance) {
    GetBillboardView().direction = direction;
    GetBillboardView().distance = distance;
  }
  // The billboards of one dispatched pop-up after its single update.
  std::vector<CBillboard*> Pop(int32_t id, int32_t number, bool emphasized = false) {
    // Expects exactly one listed pop-up after the dispatch, so a test that pops several times
    // resets the engine between the calls. On another count the update is skipped, and the
    // billboards are still returned for the caller's own assertion.
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    // The number travels in param1 and the emphasis flag in param2, both as integers. The request
    // id picks the kind of pop-up.
    request.param1 = SEffectParam::FromInt(number);
    request.param2 = SEffectParam::FromInt(emphasized ? 1 : 0);
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
    std::vector<CPopup*> popups = ListedEffects<CPopup>();
    EXPECT_EQ(popups.size(), 1u);
    if (popups.size() == 1) { EXPECT_FALSE(popups[0]->Update(0.0)) << "ends after its first update"; }
    return Billboards(8);
  }
  CEffectArmTable arms_;
};

// The sign is dropped and zero still yields one digit. INT_MIN is the hard case: its magnitude
// 2147483648 does not fit in a 32-bit int, yet the digits must come out as 8, 4, 6 and so on up to
// 2.
TEST_F(FxPopup, DigitsAreSplitOnesFirstForAnyInt) {
  const struct {
    int32_t number;
    std::vector<int> digits;
  } cases[] = {{0, {0}},
               {-35, {5, 3}},
               {7, {7}},
               {1000, {0, 0, 0, 1}},
               {INT_MAX, {7, 4, 6, 3, 8, 4, 7, 4, 1, 2}},
               {INT_MIN, {8, 4, 6, 3, 8, 4, 7, 4, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const CPopup popup(kAt, c.number, 0, false);
    ASSERT_EQ(popup.digit_count, static_cast<int>(c.digits.size()));
    // Runs past digit_count to the full capacity, so that unused slots are checked to hold -1.
    for (int i = 0; i < kPopupMaxDigits; ++i) {
      EXPECT_EQ(popup.digits[i], i < popup.digit_count ? c.digits[i] : -1) << i;
    }
  }
}

TEST_F(FxPopup, SheetCellsAreInsetOnePixelAndTheLastRowRunsToTheBottom) {
  // The result is left, top, right, bottom as fractions of a 320 by 192 sheet with cells 32 wide
  // and 40 high. Digit 7 spans 224 to 256, inset to 225 and 255; row 2 spans 80 to 120, inset to
  // 81 and 119.
  const std::array<float, 4> seven = PopupDigitRect(7, 2);
  EXPECT_EQ(seven[0], 225.0f / 320.0f);
  EXPECT_EQ(seven[1], 81.0f / 192.0f);
  EXPECT_EQ(seven[2], 255.0f / 320.0f);
  EXPECT_EQ(seven[3], 119.0f / 192.0f);
  // Row 4 starts at 160 and has 32 pixels left instead of 40. Its top is inset to 161, but its
  // bottom is the sheet's edge, 192 / 192 = 1.
  const std::array<float, 4> bottom = PopupDigitRect(0, 4);
  EXPECT_EQ(bottom[1], 161.0f / 192.0f);
  EXPECT_EQ(bottom[3], 1.0f);
}

TEST_F(FxPopup, NegativeNumberLaysItsOnesOnTheCameraRight) {
  // Two billboards for -35 mean that no minus sign is drawn. Digits are 1.12 apart and centred on
  // the position, which puts the ones at +0.56 and the tens at -0.56.
  const std::vector<CBillboard*> made = Pop(705, -35);
  ASSERT_EQ(made.size(), 2u);
  const CBillboard& ones = *made[0];
  const CBillboard& tens = *made[1];
  EXPECT_FLOAT_EQ(ones.desc.position.x, kAt.x + 0.56f) << "looking along +z, right is +x";
  EXPECT_FLOAT_EQ(tens.desc.position.x, kAt.x - 0.56f);
  EXPECT_NEAR(ones.desc.position.z, kAt.z, 1e-6f);
  const std::array<float, 4> five = PopupDigitRect(5, 1);
  const std::array<float, 4> three = PopupDigitRect(3, 1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(ones.desc.uv[k], five[k]);
    EXPECT_EQ(tens.desc.uv[k], three[k]);
  }
  for (const CBillboard* digit : made) {
    EXPECT_EQ(digit->desc.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(digit->desc.width, 0.84f * 0.93f);
    EXPECT_FLOAT_EQ(digit->desc.height, 1.05f * 0.93f);
    EXPECT_DOUBLE_EQ(digit->life, 0.7);
    EXPECT_FALSE(digit->depthTest);
  }
  // Rises sqrt(t) x 1.5 and fades from 75 % of its life.
  CBillboard& rising = *made[0];
  // At 0.25 s the rise is sqrt(0.25) x 1.5 = 0.75. Fading starts at 0.75 x 0.7 = 0.525 s, so alpha
  // is still full here.
  fx_test::BurstTest::RunTo(rising, 0.25);
  EXPECT_FLOAT_EQ(rising.position.y, kAt.y + 1.5f * 0.5f);
  EXPECT_EQ(rising.color >> 24, 0xFFu);
}

// The axis is horizontal and of unit length however steep the look is: (1, -0.5, 0) still gives
// (0, 0, -1). A look straight down has no horizontal part to derive a right from, so +x is
// expected as the fallback.
TEST_F(FxPopup, DigitAxisFollowsTheCameraAndSurvivesALookStraightDown) {
  const struct {
    D3DXVECTOR3 look;
    D3DXVECTOR3 right;
  } cases[] = {{{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
               {{1.0f, -0.5f, 0.0f}, {0.0f, 0.0f, -1.0f}},
               {{0.0f, -0.3f, -1.0f}, {-1.0f, 0.0f, 0.0f}},
               {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}};
  for (const auto& c : cases) {
    const D3DXVECTOR3 axis = PopupDigitAxis(c.look);
    EXPECT_NEAR(axis.x, c.right.x, 1e-6f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_NEAR(axis.z, c.right.z, 1e-6f);
  }
}

TEST_F(FxPopup, FarCameraDoublesSizesAndOffsetsAtEighty) {
  const struct {
    float distance;
    float scale;
  } cases[] = {{10.0f, 1.0f}, {40.0f, 1.0f}, {80.0f, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    effect_test::ResetEffectEngine();
    LookAlong(D3DXVECTOR3(0.0f, 0.0f, 1.0f), c.distance);
    const std::vector<CBillboard*> made = Pop(704, 12);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FLOAT_EQ(made[0]->desc.position.x - kAt.x, 0.56f * c.scale);
    EXPECT_FLOAT_EQ(made[0]->desc.width, c.scale * 0.84f * 0.93f);
  }
}

TEST_F(FxPopup, EmphasizedDigitZoomsInFromThreeTimesItsSize) {
  const std::vector<CBillboard*> made = Pop(704, 9, true);
  ASSERT_EQ(made.size(), 1u);
  CBillboard& digit = *made[0];
  // Emphasis multiplies the size by 1.5 and also lifts the digit by 0.75 x 1.5 = 1.125 from the
  // start.
  const float s = 1.5f;
  const float w = s * 0.84f * 0.93f;
  EXPECT_FLOAT_EQ(digit.desc.width, 3.0f * w);
  EXPECT_FLOAT_EQ(digit.desc.position.y, kAt.y + 0.75f * s);
  EXPECT_FLOAT_EQ(digit.desc.position.x, kAt.x) << "one digit sits on the position";
  fx_test::BurstTest::RunTo(digit, 0.07);
  // Halfway through the 0.14 s zoom the progress is 0.5 squared = 0.25, so the width has gone from
  // 3w to 2.5w. From 0.14 s on it stays at w.
  EXPECT_FLOAT_EQ(digit.width, 3.0f * w + (w - 3.0f * w) * 0.25f);
  fx_test::BurstTest::RunTo(digit, 0.14);
  EXPECT_FLOAT_EQ(digit.width, w);
  fx_test::BurstTest::RunTo(digit, 0.5);
  EXPECT_FLOAT_EQ(digit.width, w);
  EXPECT_FLOAT_EQ(digit.position.y, kAt.y + 0.75f * s) << "does not rise";
}

TEST_F(FxPopup, LabelsBounceAndEchoLate) {
  // The third row shows that the smaller base size starts just beyond 40: at 41 the full width is
  // 2.625 x 1.025, about 2.69, against 3.5 at 40. Heights use the plain scale of 1.025.
  const struct {
    int32_t id;
    float distance;
    float c;
    std::vector<double> echoDelays;
  } cases[] = {{700, 40.0f, 3.5f, {0.36}},
               {701, 20.0f, 3.5f, {0.36, 0.46}},
               {700, 41.0f, 2.625f * (41.0f / 40.0f), {0.36}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    LookAlong(D3DXVECTOR3(0.0f, 0.0f, 1.0f), c.distance);
    const std::vector<CBillboard*> made = Pop(c.id, 0);
    ASSERT_EQ(made.size(), 1 + c.echoDelays.size());
    CBillboard& label = *made[0];
    // The label starts at half its full width, and its height is half its width: 1.75 by 0.875 for
    // a full width of 3.5.
    EXPECT_FLOAT_EQ(label.desc.width, c.c / 2.0f);
    EXPECT_FLOAT_EQ(label.desc.height, c.c / 4.0f);
    EXPECT_DOUBLE_EQ(label.life, 1.2);
    const float s = c.distance > 40.0f ? c.distance / 40.0f : 1.0f;
    fx_test::BurstTest::RunTo(label, 0.15);
    EXPECT_NEAR(label.position.y, kAt.y + 3.0f * s, 1e-5f) << "full height at 0.15 s";
    fx_test::BurstTest::RunTo(label, 0.8);
    EXPECT_FLOAT_EQ(label.position.y, kAt.y + 1.5f * s) << "rests at half height";
    EXPECT_FLOAT_EQ(label.width, c.c);
    for (size_t i = 0; i < c.echoDelays.size(); ++i) {
      const CBillboard& echo = *made[1 + i];
      // A negative elapsed time is a start delay. The echoes already have the label's resting
      // height and full width, so they appear over its settled place.
      EXPECT_DOUBLE_EQ(echo.elapsed, -c.echoDelays[i]);
      EXPECT_EQ(echo.desc.color, 0x28FFFFFFu);
      EXPECT_FLOAT_EQ(echo.desc.position.y, kAt.y + 1.5f * s);
      EXPECT_FLOAT_EQ(echo.desc.width, c.c);
      EXPECT_DOUBLE_EQ(echo.life, 0.5);
    }
  }
}

TEST_F(FxPopup, KindsFiveToNineShowNothing) {
  for (int kind = 5; kind <= 9; ++kind) {
    // Built directly with its kind, without a request id. The number 42 would give two digits in a
    // visible kind, so an empty layer comes from the kind and not from the number.
    CPopup popup(kAt, 42, kind, false);
    popup.Unregister();
    EXPECT_FALSE(popup.Update(0.0));
    EXPECT_TRUE(Billboards(8).empty()) << kind;
  }
}

TEST_F(FxPopup, IdsPickTheirRows) {
  const struct {
    int32_t id;
    int row;
  } cases[] = {{702, 0}, {703, 3}, {704, 0}, {705, 1}, {706, 2}, {707, 3}, {708, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    effect_test::ResetEffectEngine();
    const std::vector<CBillboard*> made = Pop(c.id, 6);
    ASSERT_EQ(made.size(), 1u);
    // The row decides only the top and bottom coordinates, so these two are compared. Ids 702 and
    // 704 share row 0, and 703 and 707 share row 3.
    EXPECT_EQ(made[0]->desc.uv[1], PopupDigitRect(6, c.row)[1]);
    EXPECT_EQ(made[0]->desc.uv[3], PopupDigitRect(6, c.row)[3]);
  }
}

TEST_F(FxPopup, RegisterOnce) {
  // Needs a fresh table, because SetUp has already put these arms into arms_.
  CEffectArmTable table;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterPopupArms, table));
}

}  // namespace
