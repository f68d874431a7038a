// The held lava pool and energy ball, and the magic circles: both held effects stay unlisted
// until their holder lists them, never end, follow SetPosition (older particles stay where they
// were born) and spawn per period boundary; the energy ball's palettes by kind; the circles'
// full size and turn by 0.6 of their life.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/library_arms.h"
#include "effect/library/large_spells/magma_pool.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/fake_effect_holder.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
// It differs from kAt in each coordinate, so exact position matches tell particles born before the
// move from those born after it.
const D3DXVECTOR3 kMoved(-4.0f, 0.0f, 8.0f);

// Supplies the tests with an arm table that already holds the library's arms. The base SetUp runs
// first, and a failed registration is fatal there, so no test body runs with an empty table.
class FxHeldPool : public effect_census::EffectLibraryTest {
 protected:
  void SetUp() override {
    EffectLibraryTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  // Billboards (not the flat rings) of a layer made at `at`.
  static size_t BornAt(int layer, const D3DXVECTOR3& at) {
    // The rings are CPrimitive and sit on the same layer, so the cast filters them out and leaves
    // the drops. Positions are compared exactly, which works because a drop keeps the effect's own
    // position as its birth point.
    size_t count = 0;
    for (const CBillboard* particle : Billboards(layer)) {
      if (dynamic_cast<const CPrimitive*>(particle) == nullptr && particle->desc.position == at) ++count;
    }
    return count;
  }

  CEffectArmTable arms_;
};

TEST_F(FxHeldPool, HeldEffectsComeBackUnlistedFollowTheirHolderAndNeverEnd) {
  for (const int32_t id : {683, 685}) {
    SCOPED_TRACE(id);
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = 9.0f;
    CEffect* effect = DispatchEffect(&request, arms_);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->flags & kEffectListed);
    EXPECT_EQ(effect->layer, 5);
    // No list owns an unlisted effect, so whoever dispatched it must delete it.
    delete effect;
  }
  fx_test::FakeEffectHolder holder(arms_);
  auto* pool = dynamic_cast<CMagma*>(holder.Show(685, kAt, 9.0f));
  ASSERT_NE(pool, nullptr);
  // UpdateAt takes the elapsed time to set and then the frame length. This frame runs from 0 to
  // 0.1, crosses one boundary and so makes one batch of eight.
  ASSERT_TRUE(UpdateAt(*pool, 0.1, 0.1));
  EXPECT_EQ(BornAt(5, kAt), 8u);
  holder.Place(kMoved, 9.0f);
  EXPECT_EQ(pool->position, kMoved);
  ASSERT_TRUE(UpdateAt(*pool, 0.2, 0.1));
  // The count at the old place must stay at 8. If living drops were dragged along with the pool it
  // would fall to 0 and the next count would be 16.
  EXPECT_EQ(BornAt(5, kAt), 8u);
  EXPECT_EQ(BornAt(5, kMoved), 8u);
  // Ten minutes in, Update still returns true: the pool has no end of its own and lives until its
  // holder lets go of it.
  EXPECT_TRUE(UpdateAt(*pool, 600.0, 0.01));
}

TEST_F(FxHeldPool, MagmaMakesARingPairAndEightDropsPerBoundaryCrossed) {
  CMagma pool(kAt, 9.0f);
  // One long frame from 0 to 0.35 crosses 0.1, 0.2 and 0.3. Each boundary is made up for, giving
  // three rings on each of the two layers and 3 x 8 = 24 drops.
  ASSERT_TRUE(UpdateAt(pool, 0.35, 0.35));
  EXPECT_EQ(Billboards<CPrimitive>(2).size(), 3u);
  EXPECT_EQ(Billboards<CPrimitive>(5).size(), 3u);
  EXPECT_EQ(BornAt(5, kAt), 24u);
  for (const CBillboard* drop : Billboards(5)) {
    if (dynamic_cast<const CPrimitive*>(drop) != nullptr) continue;
    // The low 24 bits are the fixed colour. The top byte is the alpha, which varies from drop to
    // drop between 140 and 254, so it is checked as a range.
    EXPECT_EQ(drop->desc.color & 0xFFFFFFu, 0xC86432u);
    EXPECT_GE(drop->desc.color >> 24, 140u);
    EXPECT_LT(drop->desc.color >> 24, 255u);
    // Thrown up against a pull of 30 downwards.
    EXPECT_EQ(drop->positionTrack.b[1], -30.0f);
    EXPECT_GT(drop->positionTrack.a[1], 0.0f);
  }
  // From 0.35 to 0.36 no multiple of 0.1 is crossed, so the ring count must not change.
  ASSERT_TRUE(UpdateAt(pool, 0.36, 0.01));
  EXPECT_EQ(Billboards<CPrimitive>(2).size(), 3u);
}

TEST_F(FxHeldPool, EnergyBallPalettesByKindWithUnknownKindsGreen) {
  struct Case {
    int32_t kind;
    uint32_t glow;
    std::array<uint32_t, 3> discs;  // layers 5, in order
  };
  // Kind 0 is the fallback palette. The rows for 2, 3 and 6 reuse its values, so a change to the
  // green colours is made in one place.
  const Case kGreen{0, 0xB432C832, {0xB464FA14, 0xA0145014, 0x8C32C832}};
  const Case kCases[] = {
      {1, 0xC6C85032, {0xB4C85032, 0xA0C83232, 0x8CC86432}}, {4, 0xB4C86432, {0xB4FFD700, 0xA03C3C14, 0x8CC86432}},
      {5, 0xC6C86496, {0xB4C86496, 0xA028143C, 0x8C643296}}, {7, 0xB46464C8, {0xB487CDEB, 0xA03232C8, 0x8C6464C8}},
      kGreen, {2, kGreen.glow, kGreen.discs}, {3, kGreen.glow, kGreen.discs}, {6, kGreen.glow, kGreen.discs},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.kind);
    // Without the reset the particles of the previous kind would still be counted.
    effect_test::ResetEffectEngine();
    CEnergyBall ball(kAt, 10.0f, row.kind);
    ASSERT_TRUE(UpdateAt(ball, 0.25, 0.25));
    const std::vector<CBillboard*> under = Billboards(2);
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0]->desc.color, 0xC8000000u);
    std::vector<uint32_t> discs;
    size_t glows = 0;
    for (const CBillboard* particle : Billboards(5)) {
      // The pieces on layer 5 are told apart by their life: 0.5 s for the discs and 0.4 s for the
      // glows. The comparison is exact, so a new life in the effect must be changed here too.
      if (particle->life == 0.5) discs.push_back(particle->desc.color);
      if (particle->life == 0.4) {
        ++glows;
        EXPECT_EQ(particle->desc.color, row.glow);
      }
    }
    EXPECT_EQ(discs, std::vector<uint32_t>(row.discs.begin(), row.discs.end()));
    EXPECT_EQ(glows, 12u);
  }
}

TEST_F(FxHeldPool, MagicCirclesReachFullSizeAndTwoTurnsAt1Point2AndHold) {
  std::vector<std::string> sounds;
  // The observer holds a reference to the local vector, so it has to be cleared before this test
  // returns. The check between setting and clearing is a non-fatal one, which means the clearing
  // is always reached.
  set_effect_sound_observer([&sounds](const char* name, int, double) { sounds.emplace_back(name); });
  SEffectRequest request;
  request.id = 415;
  request.position = kAt;
  request.scale = 3.0f;
  EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
  set_effect_sound_observer({});
  EXPECT_EQ(sounds, (std::vector<std::string>{"ef096b", "ef098"}));
  std::vector<CBillboard*> circles;
  for (const int layer : {5, 6}) {
    for (CBillboard* particle : Billboards(layer)) {
      // The circles are the particles living 2.0 s; they are spread over layers 5 and 6.
      if (particle->life == 2.0) circles.push_back(particle);
    }
  }
  ASSERT_EQ(circles.size(), 4u);
  // The circles stop growing and turning at 0.6 x 2.0 = 1.2 s, so both times must give the same
  // result: twice the scale of 3 in width, and 4 pi, two turns. The absolute value allows for
  // either turning direction.
  for (const double at : {1.2, 1.5}) {
    for (CBillboard* circle : circles) {
      circle->elapsed = at;
      circle->Update(0.1);
      EXPECT_FLOAT_EQ(circle->width, 6.0f);
      EXPECT_NEAR(std::abs(circle->rotation), 12.566371f, 1e-4f);
    }
  }
}

}  // namespace
