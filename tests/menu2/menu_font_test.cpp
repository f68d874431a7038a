// Menu fonts by family: the vertical adjustment rule, no sharing, and families out of range.
#include <gtest/gtest.h>

#include <cmath>

#include "device/text/font_table.h"
#include "menu2/menu_font.h"
#include "tests/menu2/menu2_fixture.h"

namespace menu2 {
namespace {

// The request and description are reused from step to step, so each check also depends on the
// fields set before it. The predicate answers whether the named face is available.
TEST(MenuFontDescription, NaNAdjustmentIsMeiryosOwnValueElseTheFamilys) {
  const float nan = std::nanf("");
  SFontRequest r;
  r.height = 31;
  r.vertical_adjust = nan;
  D3DFont::SDescription d{};
  r.family = 2;
  ASSERT_TRUE(MenuFontDescription(r, &d, [](const char*) { return true; }));
  EXPECT_EQ(d.verticalRatio, 0.35f);
  EXPECT_EQ(d.logFont.lfHeight, 31);
  // Drawn by a stand-in, Meiryo's adjustment would move the stand-in's glyphs.
  ASSERT_TRUE(MenuFontDescription(r, &d, [](const char*) { return false; }));
  // Family 2 reads set 3 of the table and family 1 reads set 1, so a family number is not a table
  // index.
  EXPECT_EQ(d.verticalRatio, velkor::text::font_table()[3][0].verticalRatio);
  r.family = 1;
  ASSERT_TRUE(MenuFontDescription(r, &d));
  EXPECT_EQ(d.verticalRatio, velkor::text::font_table()[1][0].verticalRatio);
  r.vertical_adjust = 0.125f;
  r.bold = 1;
  r.extra_flags = 0x100;
  ASSERT_TRUE(MenuFontDescription(r, &d));
  EXPECT_EQ(d.verticalRatio, 0.125f);
  // Bold selects the second entry of the family's set.
  EXPECT_EQ(d.logFont.lfWeight, velkor::text::font_table()[1][1].logFont.lfWeight);
  // Only the low two bits of the table's flags are kept; the request's extra flags are then added.
  EXPECT_EQ(d.flags, (velkor::text::font_table()[1][1].flags & 3u) | 0x100u);
  // Family 3 is the fifth set of the table.
  r.family = 3;
  ASSERT_TRUE(MenuFontDescription(r, &d));
  EXPECT_STREQ(d.logFont.lfFaceName, velkor::text::font_table()[4][1].logFont.lfFaceName);
}

class MenuFontTest : public menu2_test::MenuDrawTest {};

TEST_F(MenuFontTest, EveryRequestMakesItsOwnFontAndBadFamiliesAreLogged) {
  std::shared_ptr<D3DFont> a = GetFont(20, 1, false, 0, std::nanf(""));
  std::shared_ptr<D3DFont> b = GetFont(20, 1, false, 0, std::nanf(""));
  ASSERT_TRUE(a && b);
  // Both fonts are still held here, so different addresses prove that nothing was shared.
  EXPECT_NE(a.get(), b.get());
  // 4 is one past the highest family accepted above. Capturing inside the loop makes each bad
  // family log its own line.
  for (int family : {-1, 4}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetFont(20, family, false, 0, 0.0f));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("font family"), std::string::npos);
  }
}

}  // namespace
}  // namespace menu2
