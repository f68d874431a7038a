// Concentration lines: one streak per emission boundary crossed (none on the first update),
// each drawing its values in order, registered on the creator's layer, and the effect ending
// at its duration.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_globals.h"
#include "effect/effect_update.h"
#include "effect/library/spawners/concentration.h"
#include "effect/motion.h"
#include "tests/effect/library/burst_test_support.h"

namespace {

using namespace efEffect;

const D3DXVECTOR3 kCentre(1.0f, 2.0f, 3.0f);

class FxConcentrate : public fx_test::BurstTest {
 protected:
  static size_t Streaks(int layer) {
    const CVertexMgr* manager = CVertexMgr::OfLayer(layer);
    return manager == nullptr ? 0 : manager->SlotCount() - manager->FreeSlots().size();
  }
  // True while the concentration effect is still listed.
  static bool Listed() {
    for (efEffect::CEffect* effect : fx_test::CollectMade().effects) {
      if (dynamic_cast<CConcentrate*>(effect) != nullptr) return true;
    }
    return false;
  }
};

TEST_F(FxConcentrate, ThirtyStreaksOverTheDurationSpreadByTheBoundariesEachFrameCrosses) {
  const struct {
    double frame;
    std::vector<size_t> running;  // streaks after each update
  } cases[] = {
      // The quotients are truncated as doubles: at 6/60 s the sum of the steps lies just below
      // 0.1, so the twentieth boundary falls into the next frame.
      {1.0 / 60.0, {0, 3, 6, 10, 13, 16, 19, 23, 26, 30}},
      // A long last frame emits every boundary it crosses, past the thirtieth.
      {0.04, {0, 8, 16, 25, 33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    effect_test::ResetEffectEngine();
    new CConcentrate(&kCentre, 0x786464C8, 5, 0.15, 0.005, 8.0f, 0.2f);
    for (size_t i = 0; i < c.running.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Listed(), true);
      UpdateEffects(c.frame);
      EXPECT_EQ(Streaks(5), c.running[i]);
    }
    EXPECT_FALSE(Listed()) << "ended once its elapsed reached the duration";
  }
}

TEST_F(FxConcentrate, NoIntervalEmitsNothingAndStillEnds) {
  new CConcentrate(&kCentre, 0x786464C8, 5, 0.05, 0.0, 8.0f, 0.2f);
  for (int i = 0; i < 5; ++i) UpdateEffects(1.0 / 60.0);
  EXPECT_EQ(CVertexMgr::OfLayer(5), nullptr);
  EXPECT_FALSE(Listed());
}

TEST_F(FxConcentrate, AStreakDrawsItsValuesInOrderAndAFailedOneSkipsItsLength) {
  const struct {
    int layer;
    uint32_t color;
  } cases[] = {{2, 0xA0000000}, {5, 0xFF123456}, {16, 0x78FFFFFF}};
  for (const auto& c : cases) {
    fx_test::RunRandomOrderCase(
        {"one streak",
         [&] {
           auto* lines = new CConcentrate(&kCentre, c.color, c.layer, 0.15, 0.005, 9.0f, 0.2f);
           lines->elapsed = 0.006;
           EXPECT_TRUE(lines->Update(0.002));
         },
         [&](fx_test::random_order_t& reference, const fx_test::made_t& made) {
           const double lifetime = 0.5 + 0.4 * reference.Uniform();
           const float rotation = 6.2831855f * reference.Uniform();
           const uint32_t alpha = (c.color >> 24) * (200 + reference.U32() % 55) / 255;
           const float pivot = 1.1f + 0.7f * reference.Uniform();
           const float fullWidth = (0.5f + 0.5f * reference.Uniform()) * 0.2f;
           const float startWidth = reference.Uniform() * fullWidth;
           reference.U32();  // the texture coin
           if (c.layer > 15) {
             EXPECT_TRUE(made.billboards.empty()) << "a streak that cannot be registered is dropped";
             return;
           }
           ASSERT_EQ(made.billboards.size(), 1u);
           const CBillboard& streak = *made.billboards[0];
           const float length = (0.5f + 0.5f * reference.Uniform()) * 9.0f;
           EXPECT_EQ(streak.layer, c.layer);
           EXPECT_DOUBLE_EQ(streak.life, lifetime);
           EXPECT_FLOAT_EQ(streak.rotation, rotation);
           EXPECT_EQ(streak.color, (c.color & 0xFFFFFF) | (alpha << 24));
           EXPECT_LE(streak.color >> 24, c.color >> 24);
           EXPECT_FLOAT_EQ(streak.pivotY, pivot);
           EXPECT_FLOAT_EQ(streak.width, startWidth);
           EXPECT_EQ(streak.height, 0.0f);
           EXPECT_FLOAT_EQ(streak.sizeTrack.a[0], fullWidth);
           EXPECT_FLOAT_EQ(streak.sizeTrack.a[1], length);
           EXPECT_EQ(streak.sizeTrack.parameter, &EaseSqrt);
           EXPECT_EQ(streak.alphaTrack.b[0], 0.6f);
           EXPECT_FALSE(streak.depthTest);
         }});
  }
}

}  // namespace
