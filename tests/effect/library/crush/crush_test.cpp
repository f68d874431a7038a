// The crush: its draw runs the timeline (rise, debris, break, release) and its debris draws its
// random values in order; a crush whose model never loaded ends at its first update.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/library/crush/crush.h"
#include "model/object/d3d_object.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using fx_test::made_t;
using fx_test::random_order_t;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
const D3DXVECTOR3 kSize(0.5f, 1.0f, 0.5f);

// The debris: the layer-5 billboards that are not the flat rings.
std::vector<CBillboard*> Debris() {
  std::vector<CBillboard*> pieces;
  for (CBillboard* billboard : Billboards(5)) {
    if (dynamic_cast<CPrimitive*>(billboard) == nullptr) pieces.push_back(billboard);
  }
  return pieces;
}

using FxCrushTimeline = EffectLibraryTest;

TEST_F(FxCrushTimeline, TheDrawRisesBreaksFadesAndLetsGo) {
  auto* crush = new CCrush(kAt, kSize);
  crush->model = new D3DObject();  // a model without meshes: placed and posed, nothing to see
  EXPECT_TRUE(crush->Update(0.0));
  struct row_t {
    double elapsed;
    float modelY;   // below kAt.y, in units of size.y
    size_t debris;
    bool broken;
    bool drawn;
  } rows[] = {
      {0.0, 2.6f, 0, false, true},     // lowest at the start
      {0.075, 0.6f + 2.0f * 0.75f, 0, false, true},
      {0.15, 0.6f, 24, false, true},   // risen, with the first debris
      {0.949, 0.6f, 24, false, true},
      {0.951, 0.6f, 36, true, true},   // the break
      {2.2, 0.6f, 36, true, true},     // fading
      {2.449, 0.6f, 36, true, true},
      {2.45, 0.6f, 36, true, false},   // the model is let go
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.elapsed);
    crush->elapsed = row.elapsed;
    EXPECT_EQ(crush->Draw(), row.drawn);
    EXPECT_EQ(Debris().size(), row.debris);
    EXPECT_EQ(crush->break_done, row.broken);
    if (crush->model != nullptr) {
      EXPECT_NEAR(crush->model->position.y, kAt.y - row.modelY * kSize.y, 1e-5f);
      EXPECT_FLOAT_EQ(crush->model->scale.x, 1.2f * kSize.x);
      EXPECT_FLOAT_EQ(crush->model->rotation.y, crush->yaw);
    }
  }
  EXPECT_EQ(crush->model, nullptr);
  EXPECT_FALSE(crush->Update(1.0 / 60.0));
}

TEST_F(FxCrushTimeline, TheAnimationRunsOnlyAfterTheBreak) {
  auto* crush = new CCrush(kAt, kSize);
  crush->model = new D3DObject();
  crush->Update(0.5);
  EXPECT_EQ(crush->anim_time, 0.0);
  crush->elapsed = 1.0;
  crush->Draw();
  crush->Update(0.25);
  EXPECT_EQ(crush->anim_time, 0.25);
}

TEST_F(FxCrushTimeline, WithoutAModelItEndsAtItsFirstUpdate) {
  auto* crush = new CCrush(kAt, kSize);
  EXPECT_FALSE(crush->Update(0.0));
  // Its ground ring is out already.
  EXPECT_EQ(Billboards<CPrimitive>(5).size(), 1u);
}

// The crush draws its yaw and its three tube angles, then per piece of debris: the angle and
// distance round the base, the size, the alpha word, the life, the push out, then the flight.
TEST(FxCrushRandomOrder, TheDebrisDrawsInOrder) {
  const fx_test::random_order_case_t row = {
      "crush debris",
      [] {
        auto* crush = new CCrush(kAt, kSize);
        crush->elapsed = 0.15;
        crush->Draw();
      },
      [](random_order_t& reference, const made_t& made) {
        const float twoPi = 6.2831855f;
        const float yaw = twoPi * reference.UniformBelowOne();
        for (const CCrush* crush : effect_census::ListedEffects<CCrush>()) EXPECT_FLOAT_EQ(crush->yaw, yaw);
        reference.Skip(3);
        std::vector<const CBillboard*> pieces;
        for (const CBillboard* billboard : made.billboards) {
          if (dynamic_cast<const CPrimitive*>(billboard) == nullptr) pieces.push_back(billboard);
        }
        ASSERT_EQ(pieces.size(), 24u);
        const D3DXVECTOR3 base = kAt + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        for (const CBillboard* piece : pieces) {
          const float theta = twoPi * reference.UniformBelowOne();
          const float r = reference.UniformIn(0.0f, 1.0f) * kSize.x;
          const float half = reference.UniformIn(0.15f, 0.5f) * kSize.x;
          const uint32_t alpha = 140u + reference.U32() % 115u;
          const double life = 0.8 + 0.4 * reference.Unit();
          const float psi = twoPi * reference.UniformBelowOne();
          const D3DXVECTOR3 d = reference.UnitVector();
          const float w = reference.UniformIn(0.4f, 1.8f);
          const float k = reference.UniformIn(1.0f, 2.0f);
          const float m = reference.UniformIn(6.0f, 12.0f);
          const D3DXVECTOR3 start = base + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta)) +
                                    D3DXVECTOR3(std::cos(psi), 0.0f, std::sin(psi)) * (1.6f * kSize.x);
          EXPECT_FLOAT_EQ(piece->desc.position.x, start.x);
          EXPECT_FLOAT_EQ(piece->desc.position.z, start.z);
          EXPECT_FLOAT_EQ(piece->desc.width, half);
          EXPECT_EQ(piece->desc.color, (alpha << 24) | 0xC86432u);
          EXPECT_DOUBLE_EQ(piece->life, life);
          EXPECT_FLOAT_EQ(piece->positionTrack.a[0], kSize.x * (k * w * d.x));
          EXPECT_FLOAT_EQ(piece->positionTrack.a[1], kSize.x * (m + w * d.y));
          EXPECT_FLOAT_EQ(piece->positionTrack.a[2], kSize.x * (k * w * d.z));
          EXPECT_EQ(piece->positionTrack.b[1], -30.0f);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

}  // namespace
