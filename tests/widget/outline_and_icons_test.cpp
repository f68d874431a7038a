// Outline offset sets, their scaling and alpha, and icon sheets made from image records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/widget/widget_fixture.h"
#include "widget/outline_tables.h"
#include "widget/user_icon_sheet.h"

namespace {

using namespace velkor::widget;

// Modes 1 to 3 each have a set. Mode 1 gives the same five offsets at sizes 10 and 60, while modes
// 2 and 3 change theirs between sizes 24 and 25.
TEST(OutlineSets, ModeAndSizeChooseTheSetAndItsWeight) {
  struct Case {
    int mode;
    unsigned size;
    size_t count;
    float weight;
    D3DXVECTOR2 first;
  };
  // The weight falls with the square root of the count, so sets with more copies draw each one
  // fainter. The two sets chosen at size 24 use 1.5 instead of 1 as the numerator: 1.5 / sqrt(8)
  // is about 0.53.
  const Case cases[] = {
      {1, 10, 5, 1.0f / std::sqrt(5.0f), {-0.75f, -0.75f}},
      {1, 60, 5, 1.0f / std::sqrt(5.0f), {-0.75f, -0.75f}},
      {2, 24, 8, 1.5f / std::sqrt(8.0f), {0, -1}},
      {2, 25, 8, 1.0f / std::sqrt(8.0f), {-0.92f, -0.38f}},
      {3, 24, 16, 1.5f / std::sqrt(16.0f), {0, -1}},
      {3, 25, 43, 1.0f / std::sqrt(43.0f), {std::cos(-0.3926991f) * (5.0f / 3.0f), std::sin(-0.3926991f) * (5.0f / 3.0f)}},
  };
  for (const Case& c : cases) {
    const outline_set_t* set = outline_set(c.mode, c.size);
    ASSERT_NE(set, nullptr) << c.mode << " " << c.size;
    EXPECT_EQ(set->offsets.size(), c.count) << c.mode << " " << c.size;
    EXPECT_FLOAT_EQ(set->weight, c.weight);
    // The exponent is the fourth root of the count, about 1.68 for eight offsets.
    EXPECT_FLOAT_EQ(set->exponent, std::sqrt(std::sqrt(float(c.count))));
    EXPECT_NEAR(set->offsets[0].x, c.first.x, 1e-5);
    EXPECT_NEAR(set->offsets[0].y, c.first.y, 1e-5);
  }
  EXPECT_EQ(outline_set(0, 24), nullptr);
  EXPECT_EQ(outline_set(4, 24), nullptr);
  // The thick set's third offset of the outer ring of table D.
  EXPECT_EQ(outline_set(3, 12)->offsets[10], D3DXVECTOR2(-1.61f, 0.665f));
}

TEST(OutlineSets, RingsLieOnTheirRadii) {
  // The index runs on across the rings, so the set must list them from the innermost out: 8 + 10 +
  // 12 + 13 gives all 43 offsets.
  const outline_set_t* rings = outline_set(3, 40);
  const float radii[] = {5.0f / 3, 7.0f / 3, 3.0f, 11.0f / 3};
  const int counts[] = {8, 10, 12, 13};
  size_t index = 0;
  for (int ring = 0; ring < 4; ++ring) {
    for (int i = 0; i < counts[ring]; ++i, ++index) {
      const D3DXVECTOR2& p = rings->offsets[index];
      EXPECT_NEAR(std::hypot(p.x, p.y), radii[ring], 1e-4) << ring << " " << i;
    }
  }
}

TEST(OutlineSets, OffsetsGrowWithTheFontSize) {
  struct Case {
    unsigned size;
    float factor;
  };
  // Above 24 the factor is size / 24, so 30 gives 1.25. Below 24 it is 1 + (24 - size) / 4, so 22
  // gives 1.5, and it stays at 2 from size 20 down.
  const Case cases[] = {{0, 2.0f}, {1, 2.0f}, {20, 2.0f}, {22, 1.5f}, {24, 1.0f}, {30, 1.25f}, {48, 2.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(outline_offset_factor(c.size), c.factor) << c.size;

  const outline_set_t* c_set = outline_set(2, 48);
  const auto& scaled = scaled_outline_offsets(*c_set, 48);
  ASSERT_EQ(scaled.size(), c_set->offsets.size());
  EXPECT_EQ(scaled[0], c_set->offsets[0] * 2.0f);
  const outline_set_t* b_set = outline_set(2, 24);
  EXPECT_EQ(scaled_outline_offsets(*b_set, 24)[0], b_set->offsets[0]);
  // Sizes 21 and 22 share a scale key but not a factor.
  EXPECT_EQ(scaled_outline_offsets(*b_set, 21)[1], b_set->offsets[1] * 1.75f);
  // This call follows the one for 21, so offsets kept from it under the shared key would show here
  // as 1.75.
  EXPECT_EQ(scaled_outline_offsets(*b_set, 22)[1], b_set->offsets[1] * 1.5f);
}

TEST(OutlineSets, CopyAlphaFollowsTheTextAlphaOnly) {
  const outline_set_t* b = outline_set(2, 24);
  const double e = std::sqrt(std::sqrt(8.0));
  // The product is cut to an integer, not rounded: about 21.3 gives 21, and the full alpha below
  // gives 135 from 135.2.
  EXPECT_EQ(outline_alpha(128, *b), int(128 * std::pow(128 / 255.0, e) * (1.5 / std::sqrt(8.0))));
  EXPECT_EQ(outline_alpha(255, *b), int(255 * (1.5 / std::sqrt(8.0))));
  EXPECT_EQ(outline_alpha(0, *b), 0);
  EXPECT_EQ(outline_alpha(1, *b), 0);
}

class UserIconTest : public widget_test::WidgetDeviceTest {};

TEST_F(UserIconTest, SheetTakesItsPictureAndCellEdgeFromTheRecord) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  WriteFile("bmp/icons.png", widget_test::Png(64, 32, [](uint32_t, uint32_t) { return 0xFFFFFFFF; }));
  WriteImages({widget_test::Image(300, "icons", 16, 0, 32, 16, nan, nan)});
  const auto sheet = MakeUserIcon(300);
  ASSERT_TRUE(sheet);
  ASSERT_NE(sheet->Texture(), nullptr);
  // The cell edge is the record's width, 32 - 16 = 16. The divisions count cells over the whole 64
  // x 32 picture, not over the record's rectangle: 64 / 16 = 4 and 32 / 16 = 2.
  EXPECT_EQ(sheet->Info().size, 16);
  EXPECT_EQ(sheet->Info().div_x, 4);
  EXPECT_EQ(sheet->Info().div_y, 2);
  // An id without a record gives an empty result.
  EXPECT_FALSE(MakeUserIcon(301));
}

}  // namespace
