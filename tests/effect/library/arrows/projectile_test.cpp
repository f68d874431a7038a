// Arrow projectiles: the spin over a flight, a flight of no time or length, the
// launch sounds, the arrival of each kind, the glowing arrow's trail, and the
// three ids through their arms.
#include "effect/library/arrows/projectile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/bursts/explosion.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/vector_expect.h"
#include "tests/effect/library/ice_sounds.h"

namespace {

using namespace efEffect;
using fx_test::ExpectNear3;
using fx_test::Mapped;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

using FxProjectile = EffectLibraryTest;


// True when none of the 16 elements is NaN or infinite. One NaN in a direction or a blend fraction
// spreads into the matrix, so checking the result covers the steps before it.
bool AllFinite(const D3DXMATRIX& m) {
  for (const auto& row : m.m) {
    for (const float value : row) {
      if (!std::isfinite(value)) return false;
    }
  }
  return true;
}

TEST_F(FxProjectile, AHalfSecondFlightTurnsTheArrowSixteenTimes) {
  // Straight up: the arrow is not turned, so its x axis shows the spin alone.
  const struct {
    double flight;
    double at;  // elapsed
    D3DXVECTOR3 x_axis;
  } cases[] = {
      {0.5, 0.5 / 64.0, {0.0f, 0.0f, -1.0f}},    // a quarter turn
      {0.5, 0.5 / 32.0, {-1.0f, 0.0f, 0.0f}},    // a half turn
      {0.5, 0.5 / 16.0, {1.0f, 0.0f, 0.0f}},     // one whole turn of the sixteen
      {0.5, 0.5, {1.0f, 0.0f, 0.0f}},            // the sixteenth
      {0.25, 0.25 / 32.0, {0.0f, 0.0f, -1.0f}},  // half the time, half the turns
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.flight << " s at " << row.at);
    effect_test::ResetEffectEngine();
    // The arrow lives on the stack and is destroyed at the end of each pass, before the next pass
    // resets the engine and its effect list.
    CProjectile arrow(projectile_kind_t::plain, {0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, 1.0f,
                      row.flight);
    arrow.elapsed = row.at;
    // The pose comes from elapsed as set above and not from the step: at 32 turns a second 0.001 s
    // more would turn the arrow by about 11.5 degrees, far outside the tolerance.
    ASSERT_TRUE(arrow.Update(0.001));
    ExpectNear3(Mapped(arrow.worldMatrix, {1.0f, 0.0f, 0.0f}), row.x_axis, 1e-4f);
    ExpectNear3(Mapped(arrow.worldMatrix, {0.0f, 1.0f, 0.0f}), {0.0f, 1.0f, 0.0f}, 1e-4f);
  }
}

TEST_F(FxProjectile, AFlightOfNoTimeIsAtItsEndAtOnceWithoutNaN) {
  {
    // A plain arrow outlives its arrival by 0.2 s, so the first update still returns true even
    // though the flight is already over. The enclosing block destroys it before the loop below
    // resets the engine.
    CProjectile plain(projectile_kind_t::plain, {0.0f, 0.0f, 0.0f}, {5.0f, 2.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 1.0f, 0.0);
    EXPECT_TRUE(plain.Update(0.0));
    EXPECT_TRUE(AllFinite(plain.worldMatrix));
    D3DXVECTOR3 tip;
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVec3TransformCoord(&tip, &origin, &plain.worldMatrix);
    // At the end the model is pushed 0.6 of its axis offset ahead of the end point.
    const D3DXVECTOR3 ahead = tip - D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    EXPECT_NEAR(D3DXVec3Length(&ahead), 0.6f, 1e-4f);
  }

  // A negative flight time has to behave like zero: the fraction is taken as the end of the path
  // and not as a negative or undefined position.
  for (const double flight : {0.0, -1.0}) {
    SCOPED_TRACE(flight);
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    auto* impact = new CProjectile(projectile_kind_t::impact, {0.0f, 0.0f, 0.0f}, {5.0f, 2.0f, 0.0f},
                                   {10.0f, 0.0f, 0.0f}, 1.0f, flight);
    // An impact arrow ends on arrival, so this very first update returns false after making its
    // explosion and sound. Called outside the list, it is then the test's to delete.
    EXPECT_FALSE(impact->Update(0.0));
    delete impact;
    EXPECT_EQ(ListedEffects<CExplode>().size(), 1u);
    EXPECT_EQ(sounds.Count("ef803"), 1u);
  }
}

TEST_F(FxProjectile, AFlightWithNoLengthKeepsItsLastOrientation) {
  // With launch, apex and target in one place no direction can be normalised. The update keeps
  // lastDirection, which before any movement is straight up, and the matrix stays finite.
  CProjectile arrow(projectile_kind_t::plain, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 2.0f, 0.3);
  EXPECT_TRUE(arrow.Update(0.0));
  EXPECT_TRUE(AllFinite(arrow.worldMatrix));
  ExpectNear3(arrow.lastDirection, {0.0f, 1.0f, 0.0f});
}

TEST_F(FxProjectile, EachKindSoundsAndEndsInItsOwnWay) {
  // The impact arrow ends at its arrival, after 30 frames. The others wait 0.2f longer, and 0.2f
  // widened to double is slightly above 0.2, so 50 frames fall just short and a 51st is needed.
  // The sounds are compared in the order they were played.
  const struct {
    projectile_kind_t kind;
    std::vector<std::string> sounds;
    int frames;  // of 1/100 s until the end: flight 0.3 s, then 0.2 s as a float
    size_t explodes;
    int layer;
  } cases[] = {
      {projectile_kind_t::plain, {}, 51, 0, 0},
      {projectile_kind_t::glowing, {"ef933", "ef037"}, 51, 0, 5},
      {projectile_kind_t::impact, {"ef044", "ef037", "ef803"}, 30, 1, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    auto* arrow = new CProjectile(row.kind, {0.0f, 0.0f, 0.0f}, {5.0f, 3.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 1.0f, 0.3);
    EXPECT_EQ(arrow->layer, row.layer);
    UpdateEffects(0.0);
    int frames = 0;
    while (!ListedEffects<CProjectile>().empty()) {
      ASSERT_LT(frames, 100);
      UpdateEffects(0.01);
      ++frames;
    }
    EXPECT_EQ(frames, row.frames);
    EXPECT_EQ(sounds.Names(), row.sounds);
    EXPECT_EQ(ListedEffects<CExplode>().size(), row.explodes);
  }
}

TEST_F(FxProjectile, TheGlowingArrowIsLargerAndShedsAGlowAndTwoSparksPerTick) {
  auto* arrow = new CProjectile(projectile_kind_t::glowing, {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f},
                                2.0f, 1.0);
  // The glowing kind enlarges the size it is given by half, 2 to 3, and its head glow takes the
  // enlarged size as its width.
  EXPECT_EQ(arrow->size, 3.0f);
  ASSERT_NE(arrow->glow, nullptr);
  EXPECT_EQ(arrow->glow->desc.width, 3.0f);
  UpdateEffects(0.0);
  // The head glow is not counted among the listed billboards of layer 5, so what appears after
  // this was shed along the flight.
  EXPECT_TRUE(Billboards(5).empty());
  UpdateEffects(0.05);  // ticks at 0.02 and 0.04
  // Two ticks, each with one glow and two sparks, make 2 x 3 = 6.
  EXPECT_EQ(Billboards(5).size(), 6u);
}

TEST_F(FxProjectile, EachIdFliesItsKindOverItsArc) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterProjectileArms, arms));
  // Scale is 2 for each row. For 68 the arm passes 3 and the glowing kind adds its own half, which
  // gives 4.5. The apex is the midpoint (4, 1, 2) raised by param2, 1 + 4 = 5, except for 68,
  // which ignores param2 and flies level.
  const struct {
    int32_t id;
    projectile_kind_t kind;
    float size;
    float apex_y;
  } cases[] = {
      {19, projectile_kind_t::plain, 2.0f, 5.0f},
      {68, projectile_kind_t::glowing, 4.5f, 1.0f},
      {73, projectile_kind_t::impact, 3.0f, 5.0f},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    request.target = D3DXVECTOR3(8.0f, 1.0f, 4.0f);
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(0.4f);
    request.param2 = SEffectParam::FromFloat(4.0f);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CProjectile*> made = ListedEffects<CProjectile>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->kind, row.kind);
    EXPECT_EQ(made[0]->size, row.size);
    EXPECT_EQ(made[0]->flightTime, static_cast<double>(0.4f));
    ExpectNear3(made[0]->path.apex, D3DXVECTOR3(4.0f, row.apex_y, 2.0f));
    ExpectNear3(made[0]->path.end, request.target);
  }
}

}  // namespace
