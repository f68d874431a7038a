// The draw parameter's matrix, the vertex alpha rule, rounding and the shared serial counter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "menu2/appearance.h"
#include "menu2/menu_object_serial.h"

namespace menu2 {
namespace {

// Tests the parts that appearances share: vertex alpha, rounding, the placement matrix, serial
// numbers and the layout step before drawing. Plain only counts its Layout and Draw calls, so a
// test can see what Render decided. Most checks are pure arithmetic, but the serials depend on a
// counter shared by all live menu objects.
class Plain : public CAppearance {
 public:
  void Layout() override { ++layouts; }
  void Draw(const SAppearanceParam&) override { ++draws; }
  int layouts = 0;
  int draws = 0;
};

TEST(AppearanceBase, VertexAlphaFollowsTheParameterAndNaNIsTransparent) {
  // Values outside 0 to 1 are clamped and NaN counts as 0. For 0.5 the product 127.5 rounds up to
  // 128, which is 0x80.
  const struct {
    float alpha;
    uint32_t colour;
  } cases[] = {{0.0f, 0x00FFFFFF},
               {-2.0f, 0x00FFFFFF},
               {1.5f, 0xFFFFFFFF},
               {1.0f, 0xFFFFFFFF},
               {0.5f, 0x80FFFFFF},
               {std::numeric_limits<float>::quiet_NaN(), 0x00FFFFFF}};
  for (const auto& c : cases) {
    SAppearanceVertex v[3]{};
    SAppearanceParam p = MakeParam(0, 0, c.alpha);
    // The result is false for a filled array as well as for a null one, so it says nothing about
    // success.
    EXPECT_FALSE(FillVertexAlpha(p, &v[0].colour, 3));
    for (const SAppearanceVertex& vertex : v) EXPECT_EQ(vertex.colour, c.colour) << c.alpha;
  }
  SAppearanceParam p = MakeParam(0, 0, 1.0f);
  EXPECT_FALSE(FillVertexAlpha(p, nullptr, 4));
}

TEST(AppearanceBase, RoundsHalfAwayFromZeroAndHugeValuesDoNotOverflow) {
  EXPECT_EQ(RoundHalfAway(2.5f), 3.0f);
  EXPECT_EQ(RoundHalfAway(-2.5f), -3.0f);
  EXPECT_EQ(RoundHalfAway(-2.4f), -2.0f);
  EXPECT_EQ(RoundHalfAway(0.49f), 0.0f);
  // 1e20 does not fit a 32-bit integer; such values, and NaN below, come out as INT32_MIN.
  EXPECT_EQ(RoundHalfAway(1e20f), static_cast<float>(INT32_MIN));
  EXPECT_EQ(TruncateHalfUp(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
  const float src[2] = {-1.5f, 1.5f};
  float dst[2];
  RoundPoint(dst, src);
  EXPECT_EQ(dst[0], -2.0f);
  EXPECT_EQ(dst[1], 2.0f);
}

TEST(AppearanceBase, OriginAtZeroUsesTheSharedIdentityElseScaleThenMove) {
  SAppearanceParam identity = MakeParam(0, 0, 0.3f);
  // The pointers are compared: at the origin no matrix is built, and the alpha of 0.3 plays no
  // part.
  EXPECT_EQ(GetMatrix(identity), IdentityMatrix());

  SAppearanceParam moved = MakeParam(10, 20);
  moved.scale = 2.0f;
  const matrix4x4_t* m = GetMatrix(moved);
  ASSERT_NE(m, IdentityMatrix());
  const SPoint3 p = TransformPoint(*m, {3, 4, 0});
  // Scaling comes first: 3 * 2 + 10 = 16 and 4 * 2 + 20 = 28. Moving first would give 26 for x.
  EXPECT_EQ(p.x, 16.0f);
  EXPECT_EQ(p.y, 28.0f);

  const float origin[2] = {1, 1}, size[2] = {4, 2};
  const SRectF r = TransformRect(origin, size, moved);
  EXPECT_EQ(r.left, 12.0f);
  EXPECT_EQ(r.top, 22.0f);
  // The far corner is origin plus size before scaling: (1 + 4) * 2 + 10 = 20.
  EXPECT_EQ(r.right, 20.0f);
  EXPECT_EQ(r.bottom, 26.0f);
}

TEST(AppearanceBase, SerialsStartAgainOnceEveryObjectIsGone) {
  // An object left over from elsewhere would keep the counter running and shift the numbers below.
  ASSERT_EQ(LiveMenuObjectCount(), 0);
  auto a = std::make_unique<Plain>();
  auto b = std::make_unique<Plain>();
  EXPECT_EQ(a->serial, 1);
  EXPECT_EQ(b->serial, 2);
  a.reset();
  auto c = std::make_unique<Plain>();
  // Serial 1 is free again but not reused, because b is still alive.
  EXPECT_EQ(c->serial, 3);
  b.reset();
  c.reset();
  Plain d;
  EXPECT_EQ(d.serial, 1);
}

TEST(AppearanceBase, RenderLaysOutOnlyWhenDirty) {
  Plain a;
  SAppearanceParam p = MakeParam(0, 0);
  a.Render(p);
  a.Render(p);
  // A new object starts dirty, so the first Render lays it out and the second only draws.
  EXPECT_EQ(a.layouts, 1);
  EXPECT_EQ(a.draws, 2);
  a.dirty = 1;
  a.Render(p);
  EXPECT_EQ(a.layouts, 2);
}

}  // namespace
}  // namespace menu2
