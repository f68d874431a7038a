// Talismans: the facing rule, each charm's path and spin, the spark and strike timing of the
// lightning charms and the burst of the hold charms (once, also over a long frame, also without
// a card), the ids through their arms, and the owned card's drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/common/owned_card.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/talismans/talismans.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/model/mesh_device_test.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

// Charms are built directly or through the arm table, moved to chosen times with UpdateAt, and
// judged by what the effect lists and billboard layers then hold. UpdateAt takes the elapsed time
// at the end of a frame and that frame's length, so one call can stand for a frame of any size.
// The lists are shared by the whole engine, so a test with several cases resets it between them.
// The last two tests leave that pattern: one replays the random draws of the hearts against a
// reference generator, the other draws a card on a real device and reads pixels back.
constexpr float kPi = 3.1415927f;

using FxTalisman = EffectLibraryTest;

// The comparison is by absolute value, and the sign of the winning axis picks the turn: for (1, 0,
// -3) z wins and is negative, which gives pi. For (2, 5, -2) x and z tie, so x decides and gives
// pi / 2, while the y of 5 has no say. Exact equality can be asked for because the result is one
// of four fixed quarter turns, not a computed angle.
TEST(FxTalismanFacing, TheLargerOfXAndZPicksTheQuarterTurnXWinningTies) {
  const struct {
    D3DXVECTOR3 d;
    float facing;
  } cases[] = {
      {{3.0f, 0.0f, 1.0f}, kPi / 2.0f}, {{-3.0f, 0.0f, 1.0f}, -kPi / 2.0f}, {{1.0f, 0.0f, 3.0f}, 0.0f},
      {{1.0f, 0.0f, -3.0f}, kPi},       {{2.0f, 5.0f, -2.0f}, kPi / 2.0f},  {{-2.0f, 0.0f, 2.0f}, -kPi / 2.0f},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.d.x << ", " << row.d.z);
    EXPECT_EQ(TalismanFacing(row.d), row.facing);
  }
}

size_t Bolts() { return ListedEffects<CLightningVolt>().size(); }

// The span searched for spark ticks runs from elapsed - 2 dt to elapsed - dt, one frame behind. At
// 0.12 with dt 0.06 that is 0 to 0.06, holding the ticks 0.02, 0.04 and 0.06, so nine bolts. At
// 0.95 with dt 0.2 it is 0.55 to 0.75, holding 0.6 and 0.75, so six.
TEST_F(FxTalisman, GouraiSparksLagOneFrameAndGrowSlowerOnceTheCharmHangs) {
  // Rise 0.3 s and hang 1.7 s: sparks every 0.02 s rising, every 0.15 s hanging, three bolts each.
  const struct {
    const char* name;
    double elapsed;
    double dt;
    size_t bolts;
  } rows[] = {
      {"first update", 0.0, 0.0, 0},
      {"the span before this frame crosses none", 0.03, 0.01, 0},
      {"the span before crosses 0.02", 0.035, 0.015, 3},
      {"a long frame looks back over three ticks", 0.12, 0.06, 9},
      {"hanging: 0.6 and 0.75 in the span before", 0.95, 0.2, 6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Without the reset the bolts of the row before would be counted again.
    effect_test::ResetEffectEngine();
    CHakutoGourai charm({0.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 0.0f}, 0.0f, 0.3, 1.7, 1.0f);
    UpdateAt(charm, row.elapsed, row.dt);
    EXPECT_EQ(Bolts(), row.bolts);
  }
}

// The height is linear over the rise: 0.15 of 0.3 s gives 6 of 12. The fourth constructor
// argument, 0.5, is the turn the card keeps while rising and the base the spin is added to.
TEST_F(FxTalisman, GouraiRisesWithoutSpinThenTurnsThreeTimesOverTheHang) {
  CHakutoGourai charm({0.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 0.0f}, 0.5f, 0.3, 1.7, 1.0f);
  ASSERT_NE(charm.card, nullptr);
  // The charm's card is a CPrimitive, unlike the hold charm's, which is a plain billboard.
  EXPECT_NE(dynamic_cast<CPrimitive*>(charm.card.get()), nullptr);
  EXPECT_EQ(charm.card->desc.width, 55.0f / 164.0f);
  EXPECT_EQ(charm.card->layer, 2);
  EXPECT_EQ(charm.layer, 2);
  EXPECT_TRUE(UpdateAt(charm, 0.15, 0.0));
  EXPECT_NEAR(charm.card->position.y, 6.0f, 1e-4f);
  EXPECT_EQ(charm.card->rotation, 0.5f);
  EXPECT_TRUE(UpdateAt(charm, 1.0, 0.0));
  EXPECT_EQ(charm.card->position.y, 12.0f);
  // The life ends at 0.3 + 1.7 = 2.0 s, where Update returns false. That last update still turns
  // the card, so the full three turns, 6 pi on top of 0.5, can be read after it.
  EXPECT_FALSE(UpdateAt(charm, 2.0, 0.0));
  EXPECT_NEAR(charm.card->rotation, 0.5f + 6.0f * kPi, 1e-4f);
}

// The strike is set off by passing the end of the rise at 0.3 s. The frame lists reach it in small
// steps, jump over it from 0.0 to 0.5, or pass it with the card gone; the outcome must be the same
// for each.
TEST_F(FxTalisman, TheStrikeFallsOnceEvenOverALongFrameAndWithoutACard) {
  const struct {
    const char* name;
    bool card;
    std::vector<double> frames;  // elapsed after each update
  } rows[] = {
      {"frames of 1/60 s", true, {}},
      {"one frame over the boundary", true, {0.0, 0.5, 0.9}},
      {"no card", false, {0.0, 0.2, 0.4, 1.0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    // The log is made anew for each row, so the count of one below is per charm and not a sum.
    fx_test::sound_log_t sounds;
    std::unique_ptr<CHakutoGourai> charm(
        new CHakutoGourai({0.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 4.0f}, 0.0f, 0.3, 1.7, 1.0f));
    // Dropping the card leaves a null pointer that Update has to cope with while it still plays
    // the strike.
    if (!row.card) charm->card.reset();
    std::vector<double> frames = row.frames;
    // An empty list stands for 61 updates at 0, 1/60 and so on up to 1 s.
    if (frames.empty()) {
      for (int i = 0; i <= 60; ++i) frames.push_back(i / 60.0);
    }
    double before = 0.0;
    for (const double e : frames) {
      // The frame length is the gap to the update before, so the spans join without a hole or an
      // overlap. A gap could hide the boundary, and an overlap could fire it twice.
      UpdateAt(*charm, e, e - before);
      before = e;
    }
    EXPECT_EQ(sounds.Count("ef104"), 1u);
    ASSERT_EQ(ListedEffects<CThunderBall>().size(), 1u);
    const CThunderBall& ball = *ListedEffects<CThunderBall>()[0];
    // The ball takes x and z from the charm's end point but not its height of 12: it sits at 0.1,
    // close to the level the charm rose from.
    EXPECT_EQ(ball.position, D3DXVECTOR3(0.0f, 0.1f, 4.0f));
    // A negative elapsed time is a wait. The ball is made at once and held back for 0.9 of the
    // hang, here 1.53 s.
    EXPECT_NEAR(ball.elapsed, -0.9 * 1.7, 1e-6);  // the rise share is a float
  }
}

// Halfway through the flight of 0.3 s the card has turned 3 pi, so a whole flight makes three
// turns. On arrival the turn goes back to the resting value of 0 and the position is exactly the
// end point.
TEST_F(FxTalisman, AHoldCharmSpinsOnItsFlightAndBurstsOnceOnArrival) {
  fx_test::sound_log_t sounds;
  std::unique_ptr<CHakutoHold> charm(
      new CHakutoHold({0.0f, 0.0f, 0.0f}, {6.0f, 3.0f, 0.0f}, 0.0f, 0.3, 1.5, 1.0f));
  EXPECT_EQ(dynamic_cast<CPrimitive*>(charm->card.get()), nullptr);
  EXPECT_TRUE(UpdateAt(*charm, 0.15, 0.15));
  EXPECT_NEAR(charm->card->position.x, 3.0f, 1e-5f);
  EXPECT_NEAR(charm->card->rotation, 3.0f * kPi, 1e-4f);
  // Nothing of the burst may show before arrival, so this empty layer is the base for the counts
  // that follow.
  EXPECT_TRUE(Billboards(6).empty());
  EXPECT_TRUE(UpdateAt(*charm, 0.5, 0.35));  // over the arrival in one frame
  EXPECT_EQ(charm->card->rotation, 0.0f);
  EXPECT_EQ(charm->card->position, D3DXVECTOR3(6.0f, 3.0f, 0.0f));
  EXPECT_EQ(Billboards(6).size(), 1u);
  EXPECT_EQ(Billboards(5).size(), 4u);
  EXPECT_EQ(Billboards(2).size(), 60u);  // the smoke puffs
  ASSERT_EQ(ListedEffects<CSmoke>().size(), 1u);
  // The smoke is created with the burst but waits 1.2 s before it starts.
  EXPECT_DOUBLE_EQ(ListedEffects<CSmoke>()[0]->elapsed, -1.2);
  EXPECT_TRUE(UpdateAt(*charm, 0.6, 0.1));
  // The life is 0.3 + 1.5 = 1.8 s. The two updates after the arrival must add no second burst,
  // which the unchanged layer 6 count and the single sounds show.
  EXPECT_FALSE(UpdateAt(*charm, 1.8, 1.2));
  EXPECT_EQ(Billboards(6).size(), 1u);
  EXPECT_EQ(sounds.Count("ef075"), 1u);
  EXPECT_EQ(sounds.Count("ef098"), 1u);
}

// One table serves all four ids, because resetting the engine clears the effects and leaves the
// local table alone. From position to target the offset is (10, 1, 4), so x is the larger part and
// the facing is pi / 2.
TEST_F(FxTalisman, EachIdSendsItsCharmsToTheirPoints) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterTalismanArms, arms));
  SEffectRequest request;
  request.position = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  request.target = D3DXVECTOR3(10.0f, 2.0f, 4.0f);
  request.scale = 2.0f;

  // Seven charms end 10 above the target's y of 2. The first stands one scale, 2, out along x, and
  // the last is right over the target.
  request.id = 447;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const auto gourai = ListedEffects<CHakutoGourai>();
  ASSERT_EQ(gourai.size(), 7u);
  EXPECT_EQ(gourai[0]->endPoint, D3DXVECTOR3(12.0f, 12.0f, 4.0f));
  EXPECT_EQ(gourai[6]->endPoint, D3DXVECTOR3(10.0f, 12.0f, 4.0f));
  EXPECT_EQ(gourai[0]->facing, kPi / 2.0f);
  EXPECT_EQ(gourai[0]->totalTime, 2.0);

  effect_test::ResetEffectEngine();
  // Six charms end one unit above the target. Their y is equal to the centre's, so the length of 2
  // is a distance in the ground plane.
  request.id = 445;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const auto holds = ListedEffects<CHakutoHold>();
  ASSERT_EQ(holds.size(), 6u);
  for (const CHakutoHold* hold : holds) {
    EXPECT_EQ(hold->endPoint.y, 3.0f);
    const D3DXVECTOR3 off = hold->endPoint - D3DXVECTOR3(10.0f, 3.0f, 4.0f);
    EXPECT_NEAR(D3DXVec3Length(&off), 2.0f, 1e-5f);
  }

  effect_test::ResetEffectEngine();
  request.id = 450;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  ASSERT_EQ(ListedEffects<CHakutoAttack>().size(), 1u);
  EXPECT_EQ(ListedEffects<CHakutoAttack>()[0]->card->desc.rotation, kPi / 2.0f);

  effect_test::ResetEffectEngine();
  // These charms gather about the request's position, not its target: the first end point has x =
  // -2, one scale from the position's 0, where the target's x is 10.
  request.id = 446;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const auto charms = ListedEffects<CHakutoSexy>();
  ASSERT_EQ(charms.size(), 3u);
  EXPECT_DOUBLE_EQ(charms[2]->elapsed, -0.1);
  EXPECT_EQ(charms[0]->card->desc.color, 0xFFFFA0F0u);
  EXPECT_NEAR(charms[0]->endPoint.x, -2.0f, 1e-5f);
  size_t hearts = 0;
  // Layer 5 can hold other billboards too, so the hearts are picked out by their life of 0.4 s.
  for (const CBillboard* b : Billboards(5)) hearts += b->life == 0.4 ? 1 : 0;
  EXPECT_EQ(hearts, 480u);
}

// The reference generator repeats the draws the launch made, so the checks hold only if nothing
// else draws before or between the hearts. Hearts start in groups of six, 0.02 s apart: k = 13
// gives 13 / 6 = 2 and a wait of 0.34 s.
TEST(FxTalismanRandomOrder, EachHeartDrawsItsSizeTurnThenItsTwoAngles) {
  const D3DXVECTOR3 centre(1.0f, 0.0f, 2.0f);
  const fx_test::random_order_case_t row = {
      "charming hearts", [&] { LaunchHakutoSexy(centre, 3.0f); },
      [&](fx_test::random_order_t& r, const fx_test::made_t& made) {
        std::vector<const CBillboard*> hearts;
        for (const CBillboard* b : made.billboards) {
          // Life and colour together single out the hearts from the other billboards of the
          // launch, which would put the replay out of step.
          if (b->life == 0.4 && b->desc.color == 0xC8C86496u) hearts.push_back(b);
        }
        ASSERT_EQ(hearts.size(), 480u);
        for (size_t k = 0; k < hearts.size(); ++k) {
          // Each draw has a statement of its own. Inside one expression C++ would not fix which
          // draw comes first.
          const float h = r.Uniform() * 0.2f + 0.4f;
          const float rotation = r.Uniform() * 0.4f - 0.2f;
          const float elevation = r.UniformBelowOne() * 6.2831855f;
          const float azimuth = r.UniformBelowOne() * 6.2831855f;
          const CBillboard& heart = *hearts[k];
          EXPECT_EQ(heart.desc.width, h);
          EXPECT_EQ(heart.desc.rotation, rotation);
          // The heart starts away from its goal, and the first two terms of its track hold the x
          // and y reached 6 units along the drawn direction.
          const D3DXVECTOR3 to = heart.desc.position + 6.0f * DirectionFromAngles(elevation, azimuth);
          EXPECT_EQ(heart.positionTrack.a[0], to.x);
          EXPECT_EQ(heart.positionTrack.a[1], to.y);
          EXPECT_DOUBLE_EQ(heart.elapsed, -(0.3 + 0.02 * static_cast<double>(k / 6)));
          // After one wrong draw all later hearts are off as well, so the loop stops at the first
          // failure instead of reporting hundreds.
          if (::testing::Test::HasFailure()) return;
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

// Seen from above on a 16 x 16 target.
class FxOwnedCardDevice : public effect_test::MeshDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base only returns from the base, so it has to be caught here before
    // the camera is set on a device that may not exist.
    ASSERT_NO_FATAL_FAILURE(MeshDeviceTest::SetUp());
    LookStraightDown();
  }
};

// The card's colour is taken away from what lies behind it: white 0xFF less 0x40 leaves 0xBF in
// each channel.
TEST_F(FxOwnedCardDevice, ALayerSixCardDarkensWhiteByItsColourAndEveryStateIsPutBack) {
  std::unique_ptr<CBillboard> card = MakeTalismanCard(true, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 2.0f, 0.0f, 0xFF404040, 1.0);
  card->layer = kDarkeningLayer;
  card->Update(0.0);
  // The two blend factors differ from Direct3D's defaults of ONE and ZERO, so a draw that put back
  // defaults in place of the caller's values would be caught below.
  ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
  // Darkening shows only on a bright target; on black the card would leave no trace.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_TRUE(DrawOwnedCard(card.get()));
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // White times one minus 0x40 of each channel.
  const uint32_t centre = test_support::BackBufferPixel(device_, 8, 8);
  for (int shift : {0, 8, 16}) EXPECT_NEAR((centre >> shift) & 0xFF, 0xBF, 1);
  // The corner lies outside the card and must keep the white of the clear.
  EXPECT_EQ(test_support::BackBufferPixel(device_, 0, 0), 0xFFFFFFFFu);
  uint32_t lighting = 0, source = 0, destination = 0;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  device_->GetRenderState(D3DRS_SRCBLEND, &source);
  device_->GetRenderState(D3DRS_DESTBLEND, &destination);
  EXPECT_EQ(lighting, 1u);
  EXPECT_EQ(source, static_cast<uint32_t>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(destination, static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
}

}  // namespace
