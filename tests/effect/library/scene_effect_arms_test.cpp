// The arms of the fades, smoke, explosion, status-mark and magic-square families: each id starts
// what its row names, with the request's values or the row's own, and hands nothing back.
#include <gtest/gtest.h>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/auras/magic_square.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/status/status_marks.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

// Sends request ids through an arm table and checks what each one leaves in the effect list. The
// fixture fills one table from four registration calls, and that table lasts for the whole test.
// Each dispatch resets the engine first, so the counts that follow belong to the latest request
// alone. A dispatch also expects a null result, since these effects are left to the list and not
// to the caller.
class FxSmokeExplodeStatusMagicArms : public EffectLibraryTest {
 protected:
  void SetUp() override {
    EffectLibraryTest::SetUp();
    ASSERT_TRUE(RegisterSmokeEmitterArms(arms_));
    ASSERT_TRUE(RegisterExplosionArms(arms_));
    ASSERT_TRUE(RegisterStatusMarkArms(arms_));
    ASSERT_TRUE(RegisterMagicSquareArms(arms_));
  }

  void Dispatch(int32_t id, float scale, int32_t variant = 0, float param1 = 0.0f) {
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = id;
    request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
    request.scale = scale;
    request.variant = variant;
    request.param1 = SEffectParam::FromFloat(param1);
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr) << id;
  }

  CEffectArmTable arms_;
};

TEST_F(FxSmokeExplodeStatusMagicArms, EveryIdIsTakenOnceAndStartsItsEffects) {
  // A separate table, so that the refused second registration cannot disturb the fixture's own.
  // Stderr is captured around the refusal to keep anything it prints out of the test's output.
  CEffectArmTable again;
  ASSERT_TRUE(RegisterExplosionArms(again));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RegisterExplosionArms(again));
  testing::internal::GetCapturedStderr();

  // The request's param1 of 1.5 must come out as the smoke's velocity along x.
  Dispatch(140, 2.0f, 0, 1.5f);
  ASSERT_EQ(ListedEffects<CSmoke>().size(), 1u);
  EXPECT_DOUBLE_EQ(ListedEffects<CSmoke>()[0]->elapsed, 0.4);
  EXPECT_EQ(ListedEffects<CSmoke>()[0]->velocity, D3DXVECTOR3(1.5f, 0.0f, 0.0f));
  EXPECT_EQ(ListedEffects<CSmoke>()[0]->color, 0xA0F0F0F0u);

  Dispatch(580, 2.0f);
  ASSERT_EQ(ListedEffects<CSmoke>().size(), 1u);
  EXPECT_EQ(ListedEffects<CSmoke>()[0]->position, D3DXVECTOR3(1.0f, 3.0f, 2.0f));
  EXPECT_DOUBLE_EQ(ListedEffects<CSmoke>()[0]->elapsed, 0.2);

  // These rows carry their own radius. The loop asks for scale 100, far from any radius listed, so
  // an arm that passed the request's scale on would fail here.
  const struct {
    int32_t id;
    uint32_t color;
    float scale;
  } explosions[] = {{481, 0xC8C85032, 4.0f}, {482, 0xC8C85032, 8.0f},  {483, 0xC8C85032, 13.0f},
                    {484, 0xC8643296, 4.0f}, {485, 0xC8643296, 8.0f},  {486, 0xC8643296, 13.0f},
                    {487, 0xC8C85032, 4.0f}, {490, 0xC8969632, 3.5f}, {491, 0xC8969632, 6.0f}};
  for (const auto& row : explosions) {
    Dispatch(row.id, 100.0f);
    ASSERT_EQ(ListedEffects<CExplode>().size(), 1u) << row.id;
    EXPECT_EQ(ListedEffects<CExplode>()[0]->color, row.color) << row.id;
    EXPECT_EQ(ListedEffects<CExplode>()[0]->end_radius, row.scale) << row.id;
  }

  for (int32_t id : {493, 494, 495, 496, 497, 498, 499, 500, 501, 502, 503}) {
    Dispatch(id, 3.0f);
    EXPECT_EQ(ListedEffects<CBatStatus>().size(), 1u) << id;
    EXPECT_EQ(ListedEffects<CSmoke>().size(), 1u) << id;
  }
  Dispatch(493, 3.0f);
  EXPECT_EQ(ListedEffects<CBatStatus>()[0]->smoke_color, 0xA032C832u);
  Dispatch(500, 3.0f);
  EXPECT_EQ(ListedEffects<CBatStatus>()[0]->bubble_color, 0xF0000000u);
  EXPECT_EQ(ListedEffects<CBatStatus>()[0]->bubble_layer, 2);
  // One id may start several marks: 504 starts five, and 584 starts two that are told apart by
  // their place in the list.
  Dispatch(504, 3.0f);
  EXPECT_EQ(ListedEffects<CBatStatus>().size(), 5u);
  Dispatch(584, 3.0f);
  ASSERT_EQ(ListedEffects<CBatStatus>().size(), 2u);
  EXPECT_EQ(ListedEffects<CBatStatus>()[0]->bubble_color, 0x5A000000u);
  EXPECT_EQ(ListedEffects<CBatStatus>()[1]->bubble_color, 0x5A643296u);

  for (int32_t id : {9, 513}) {
    Dispatch(id, 2.0f);
    const std::vector<CMagicSquare*> squares = ListedEffects<CMagicSquare>();
    ASSERT_EQ(squares.size(), 2u) << id;
    // At scale 2 the first square is 1.3 times the request, 2.6, and the second is the request's
    // scale itself. The product is compared with a tolerance because 1.3 has no exact float.
    EXPECT_FLOAT_EQ(squares[0]->half_size, 2.6f);
    EXPECT_EQ(squares[0]->spin_rate, -1.0f);
    EXPECT_EQ(squares[1]->half_size, 2.0f);
  }

  // The variant picks the colour, and variants 2 and 7 share one. The ring is 4 for scale 4 but 3
  // for scale 1, so a small request is enlarged; the height follows the ring, 16 and 12 here.
  const struct {
    int32_t id;
    int32_t variant;
    float scale;
    uint32_t color;
    float ring;
  } auras[] = {{511, 2, 4.0f, 0xC86464C8, 4.0f}, {511, 7, 1.0f, 0xC86464C8, 3.0f}, {511, 0, 1.0f, 0xC8FFFFFF, 3.0f},
               {511, 3, 1.0f, 0xA064FA14, 3.0f}, {512, 2, 1.0f, 0x006464C8, 3.0f}};
  for (const auto& row : auras) {
    Dispatch(row.id, row.scale, row.variant);
    const std::vector<CSkill*> skill = ListedEffects<CSkill>();
    ASSERT_EQ(skill.size(), 1u) << row.id;
    EXPECT_EQ(skill[0]->color, row.color) << row.variant;
    EXPECT_EQ(skill[0]->ring_size, row.ring);
    EXPECT_EQ(skill[0]->height, 4.0f * row.ring);
  }
}

}  // namespace
