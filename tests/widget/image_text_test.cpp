// Numbers drawn with image fonts: codes, glyph layout, kerning, alignment and revisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/support/counting/allocation_counter.h"
#include "tests/widget/widget_fixture.h"
#include "vlib/records/fld_table_list.h"
#include "widget/image_text.h"

namespace {

using namespace velkor::widget;
using widget_test::Context;
using widget_test::Image;
using Entry = velkor::charcodeinf_t::entry_t;

// The arguments follow the order of the record's fields, so the fonts below read as code, image,
// bearing, advance, width.
Entry Glyph(int32_t code, int32_t image, float bearing, float advance, float width) {
  return {code, image, bearing, advance, width};
}

// A kerning entry has the same layout as a glyph but carries code -1. The two codes lie side by
// side in the bytes of image_id, first the code on the left and then the one after it, and the
// kerning value sits where a glyph has its bearing.
Entry Kern(uint16_t first, uint16_t second, float value) {
  Entry entry{-1, 0, value, 0, 0};
  const uint16_t codes[2] = {first, second};
  std::memcpy(&entry.image_id, codes, sizeof codes);
  return entry;
}

velkor::charcodeinf_t Font(int32_t id, std::vector<Entry> entries) {
  velkor::charcodeinf_t record;
  std::memset(&record, 0, sizeof record);
  record.font_id = id;
  // Unused places are filled with a kerning pair of value 0. Left at zero bytes they would read as
  // a glyph for code 0 with image 0. Entries past the sixth are dropped, so a font here can list
  // six at most.
  for (int i = 0; i < 6; ++i) record.entries[i] = i < int(entries.size()) ? entries[i] : Kern(0, 0, 0);
  return record;
}

// kNone is left out of the font table on purpose and stands for a font id without a record.
enum FontId { kDigits = 7, kKerned = 8, kWild = 9, kNone = 10 };

// Writes one white picture, two image records that cut different heights out of it, and a table of
// three fonts. Codes 1 and 10 of the digit font use the taller image, so mixed numbers test the
// layout with unequal glyphs.
class ImageTextTest : public widget_test::WidgetDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WidgetDeviceTest::SetUp());
    WriteFile("bmp/digits.png", widget_test::Png(16, 16, [](uint32_t, uint32_t) { return 0xFFFFFFFF; }));
    WriteImages({
        Image(100, "digits", 0, 0, 8, 10, 0, -10),   // top -10, bottom 0
        Image(101, "digits", 0, 0, 8, 14, 0, -12),   // top -12, bottom 2
    });
    // Unloads a table that an earlier test may have left, so that the fonts come from the file
    // written next.
    velkor::fld_table<velkor::charcodeinf_t>().unload();
    WriteFile("data/btChCode.dat",
              widget_test::FldFile<velkor::charcodeinf_t>({
                  Font(kDigits, {Glyph(0, 100, 1, 9, 8), Glyph(1, 101, 0, 7, 6), Glyph(2, 100, 2, 10, 8),
                                 Glyph(5, 100, 1, 9, 7), Glyph(10, 101, 3, 12, 11)}),
                  Font(kKerned, {Glyph(0, 100, 0, 10, 10), Glyph(1, 100, 0, 10, 10), Kern(9, 1, 3), Kern(1, 1, 100),
                                 Kern(1, 0, -2)}),
                  Font(kWild, {Glyph(-7, 100, 0, 10, 10), Glyph(70000, 100, 0, 10, 10), Glyph(0, 100, 0, 5, 4)}),
              }));
  }
  void TearDown() override {
    // The table outlives the test, so it is unloaded before the next one could see these fonts.
    velkor::fld_table<velkor::charcodeinf_t>().unload();
    WidgetDeviceTest::TearDown();
  }
};

TEST_F(ImageTextTest, DigitsMostSignificantFirstWithPrefix) {
  image_text_t text(kDigits, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  text.prepare(Context());
  EXPECT_TRUE(text.codes().empty());  // never set: nothing
  EXPECT_TRUE(text.glyphs().empty());
  // Zero shows a single 0, unlike a text whose number was never set, which shows nothing.
  text.set_number(0);
  text.prepare(Context());
  EXPECT_EQ(text.codes(), (std::vector<int32_t>{0}));
  text.set_number(1205);
  text.prepare(Context());
  EXPECT_EQ(text.codes(), (std::vector<int32_t>{1, 2, 0, 5}));
  ASSERT_EQ(text.glyphs().size(), 4u);
  // Advances 7 + 10 + 9, then the last glyph's width 7.
  EXPECT_EQ(text.total_advance(), 33.0f);
  // The prefix goes in front of the digits as a code of its own, and the number need not be set
  // again. Its glyph uses image 101.
  text.set_prefix_code_10();
  text.prepare(Context());
  EXPECT_EQ(text.codes(), (std::vector<int32_t>{10, 1, 2, 0, 5}));
  EXPECT_EQ(text.glyphs().front().entry.image_id, 101);
}

TEST_F(ImageTextTest, MissingCodeTakesNoSpaceButStillKernsTheNext) {
  image_text_t text(kKerned, D3DXVECTOR2(20, 0), 1.0f, 1.0);
  // The font has no glyph for 9. Its pair (1, 1) with 100 is a trap: a layout that forgot the
  // missing 9 would push the second 1 far to the right.
  text.set_align(-1, 1)->set_number(1910);
  text.prepare(Context());
  // The missing code stays in the list of codes and is only left out of the glyphs, so the two
  // lists may differ in length and share no index.
  EXPECT_EQ(text.codes(), (std::vector<int32_t>{1, 9, 1, 0}));
  ASSERT_EQ(text.glyphs().size(), 3u);
  EXPECT_EQ(text.glyphs()[0].kerning, 0.0f);
  EXPECT_EQ(text.glyphs()[1].kerning, 3.0f);   // after the missing 9, not (1, 1)
  EXPECT_EQ(text.glyphs()[2].kerning, -2.0f);
  // The sum is 31: three glyphs of 10, plus 3 and minus 2 for kerning. The 9 adds nothing.
  EXPECT_EQ(text.total_advance(), 0 + 10 + 3 + 10 - 2 + 10);
  // Left aligned: x = 20 + 0.15, pen advances by kerning then advance.
  EXPECT_EQ(text.glyphs()[0].box->position().x, 20.15f);
  EXPECT_EQ(text.glyphs()[1].box->position().x, 20.15f + 10 + 3);
  EXPECT_EQ(text.glyphs()[2].box->position().x, 20.15f + 10 + 3 + 10 - 2);
}

TEST_F(ImageTextTest, HorizontalAlignmentsPlaceTheRowAroundThePosition) {
  const float s = 2.0f;
  image_text_t text(kDigits, D3DXVECTOR2(100.4f, 50), s, 1.0);
  text.set_number(1205);
  struct Case {
    int32_t horizontal;
    float first_x;
  };
  // x = 100 + 0.15 (rounded down, so moved back up); total 33, bearings 0 (first) and 1 (last).
  const float x = 100.15f;
  // At scale 2 the centred row starts (16.5 - 0.5) * 2 = 32 to the left, at 68.15, and the right
  // aligned one 32 * 2 = 64 to the left, at 36.15.
  const Case cases[] = {{-1, x + 0 * s}, {0, x - (33 * 0.5f - (0 + 1) * 0.5f) * s}, {1, x - (33 - 1) * s}};
  for (const Case& c : cases) {
    text.set_align(c.horizontal, 1);
    text.prepare(Context());
    EXPECT_FLOAT_EQ(text.glyphs()[0].box->position().x, c.first_x) << c.horizontal;
    EXPECT_EQ(text.glyphs()[0].box->scale(), D3DXVECTOR2(s, s));
  }
  // Right alignment ends the row at x + s x the last bearing.
  EXPECT_FLOAT_EQ(text.glyphs()[0].box->position().x + s * text.total_advance(), x + s * 1);

  // 100.6 rounds up to 101, so the 0.15 is taken off and not added. With the glyph's bearing of 1
  // the box stands at 101.85.
  image_text_t up(kDigits, D3DXVECTOR2(100.6f, 50), 1.0f, 1.0);
  up.set_align(-1, 1)->set_number(0);
  up.prepare(Context());
  EXPECT_FLOAT_EQ(up.glyphs()[0].box->position().x, 101 - 0.15f + 1);
}

TEST_F(ImageTextTest, VerticalAlignmentsUseTheTallestGlyphs) {
  // Glyph 1 spans -12..2, glyph 0 spans -10..0: smallest top -12, largest bottom 2.
  struct Case {
    int32_t vertical;
    float y0;
  };
  // At scale 2 the row reaches from 24 above its baseline to 4 below. Value -1 puts the top on 50,
  // 0 the middle (baseline 60, so 36 to 64), 1 the baseline itself, and 2 the bottom, with the
  // baseline at 46.
  const Case cases[] = {{-1, 50 + 24}, {0, 50 - ((2 + 12) * 0.5f - 12) * 2}, {1, 50}, {2, 50 - 4}};
  for (const Case& c : cases) {
    image_text_t text(kDigits, D3DXVECTOR2(0, 50), 2.0f, 1.0);
    text.set_align(0, c.vertical)->set_number(10);
    text.prepare(Context());
    // The extremes are taken over the whole row, so the short and the tall glyph get the same y.
    for (const auto& glyph : text.glyphs()) EXPECT_EQ(glyph.box->position().y, c.y0) << c.vertical;
  }
}

TEST_F(ImageTextTest, AlignmentRebuildsTheGlyphsAndColourReachesThem) {
  image_text_t text(kDigits, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  text.set_number(5);
  text.prepare(Context());
  const image_box_t* before = text.glyphs()[0].box.get();
  const uint32_t geometry = text.geometry_revision;
  text.set_align(1, 1);
  // Changing the alignment does not raise the geometry revision, so prepare has to notice it in
  // another way and still lay the row out again.
  EXPECT_EQ(text.geometry_revision, geometry);
  text.prepare(Context());
  // Right aligned now: 0.15 - (width 7 - bearing 1), where the centred row began at 0.15 - 2.5.
  EXPECT_FLOAT_EQ(text.glyphs()[0].box->position().x, 0.15f - 6);
  before = text.glyphs()[0].box.get();
  text.set_position(D3DXVECTOR2(3, 3))->set_color(0xFF00FF00)->set_alpha(0.5);
  text.prepare(Context());
  // Position, colour and alpha are handed on to the existing box; the same address shows that none
  // of them makes a new one.
  EXPECT_EQ(text.glyphs()[0].box.get(), before);
  EXPECT_EQ(text.glyphs()[0].box->color(), 0xFF00FF00u);
  EXPECT_EQ(text.glyphs()[0].box->alpha(), 0.5);
  // The text prepared its glyphs: their corners follow the new position.
  EXPECT_EQ(text.glyphs()[0].box->corners()[0].y, 3 - 10);
}

TEST_F(ImageTextTest, ACountingNumberShowsEachDigitAsAFreshTextWouldWithTheBoxesItKept) {
  // Codes 1 and 10 show image 101, the others image 100: a kept box that went to another
  // image's digit would show the wrong picture, height and place.
  image_text_t counting(kDigits, D3DXVECTOR2(40.6f, 20), 2.0f, 1.0);
  counting.set_align(1, -1)->set_color(0xFF102030)->set_alpha(0.25);
  std::vector<const image_box_t*> first;
  struct Step {
    uint32_t value;
    bool prefix;
  };
  // The steps cover the same digits in another order, fewer digits, a single one, four digits that
  // all need the rarer image 101, and prefixes, where 10 needs image 101 as well.
  const Step steps[] = {{1205, false}, {5021, false}, {21, false}, {0, false}, {1111, false}, {501, true}, {1, true}};
  for (const Step& step : steps) {
    counting.set_number(step.value);
    // Both texts get the prefix after the number, in the same order, so that they go through the
    // same calls.
    if (step.prefix) counting.set_prefix_code_10();
    counting.prepare(Context());
    image_text_t fresh(kDigits, D3DXVECTOR2(40.6f, 20), 2.0f, 1.0);
    fresh.set_align(1, -1)->set_color(0xFF102030)->set_alpha(0.25)->set_number(step.value);
    if (step.prefix) fresh.set_prefix_code_10();
    fresh.prepare(Context());
    // This has to stop the test on failure, because the loop below uses one index for both lists.
    ASSERT_EQ(counting.glyphs().size(), fresh.glyphs().size()) << step.value;
    EXPECT_EQ(counting.total_advance(), fresh.total_advance()) << step.value;
    for (size_t i = 0; i < fresh.glyphs().size(); ++i) {
      const image_box_t& kept = *counting.glyphs()[i].box;
      const image_box_t& made = *fresh.glyphs()[i].box;
      EXPECT_EQ(counting.glyphs()[i].entry.image_id, fresh.glyphs()[i].entry.image_id) << step.value << " " << i;
      EXPECT_EQ(kept.quad().top, made.quad().top) << step.value << " " << i;
      EXPECT_EQ(kept.quad().bottom, made.quad().bottom) << step.value << " " << i;
      for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(kept.vertices()[corner].u, made.vertices()[corner].u) << step.value << " " << i;
        EXPECT_EQ(kept.vertices()[corner].v, made.vertices()[corner].v) << step.value << " " << i;
      }
      EXPECT_EQ(kept.position(), made.position()) << step.value << " " << i;
      EXPECT_EQ(kept.scale(), made.scale()) << step.value << " " << i;
      // Both boxes go through the same arithmetic, so exact equality is expected here and no
      // tolerance is needed.
      EXPECT_EQ(kept.corners(), made.corners()) << step.value << " " << i;
      EXPECT_EQ(kept.color(), 0xFF102030u) << step.value << " " << i;
      EXPECT_EQ(kept.alpha(), 0.25) << step.value << " " << i;
    }
    if (first.empty()) {
      // Only addresses are noted, to be compared in the next step. The text goes on owning the
      // boxes, and nothing is read through these pointers.
      for (const auto& glyph : counting.glyphs()) first.push_back(glyph.box.get());
    } else if (step.value == 5021) {
      // The same four images in another order: no box is made or loaded again.
      for (const auto& glyph : counting.glyphs())
        EXPECT_NE(std::find(first.begin(), first.end(), glyph.box.get()), first.end());
    }
  }
}

TEST_F(ImageTextTest, ADigitNeverShownTakesAKeptBoxOfTheSameFileWithoutAllocating) {
  image_text_t text(kDigits, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  text.set_number(22);  // two boxes of image 100
  text.prepare(Context());
  text.set_number(0);  // one of them again, the other kept
  text.prepare(Context());
  // Counting starts only after the two numbers above have built the boxes and lists, so it covers
  // just the change to 1.
  const test_support::AllocationCount count;
  text.set_number(1);  // image 101, from the same file
  text.prepare(Context());
  // The 1 needs image 101, which no kept box shows. It lies in the same file as image 100, so a
  // kept box can change its record and needs no new texture.
  EXPECT_EQ(count.count(), 0);
  ASSERT_EQ(text.glyphs().size(), 1u);
  EXPECT_EQ(text.glyphs()[0].entry.image_id, 101);
  // A span of -12 to 2 is that of image 101, so the box really took over the new record and not
  // just its place in the row.
  EXPECT_EQ(text.glyphs()[0].box->quad().top, -12.0f);
  EXPECT_EQ(text.glyphs()[0].box->quad().bottom, 2.0f);
}

TEST_F(ImageTextTest, CodesOutsideTheGlyphRangeAreSkippedAndUnknownFontsShowNothing) {
  testing::internal::CaptureStderr();
  // Output is captured around the constructor alone, so the reports about the two codes have to
  // come from there and not from the later prepare.
  image_text_t wild(kWild, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("-7"), std::string::npos) << log;
  EXPECT_NE(log.find("70000"), std::string::npos) << log;
  wild.set_number(0);
  wild.prepare(Context());
  ASSERT_EQ(wild.glyphs().size(), 1u);
  // A single glyph is also the last one, so its width of 4 counts and not its advance of 5. The
  // two skipped entries did not keep the font from loading.
  EXPECT_EQ(wild.total_advance(), 4.0f);

  image_text_t none(kNone, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  none.set_number(42);
  none.prepare(Context());
  // The digits are still worked out for a font without a record; only the glyphs are absent.
  EXPECT_EQ(none.codes().size(), 2u);
  EXPECT_TRUE(none.glyphs().empty());
}

TEST_F(ImageTextTest, DrawsItsGlyphsOnScreen) {
  image_text_t text(kDigits, D3DXVECTOR2(10, 40), 1.0f, 1.0);
  text.set_align(-1, 1)->set_round(true)->set_number(0);
  DrawScene([&] {
    text.prepare(Context());
    text.draw(Context());
  });
  // Glyph 0: bearing 1 from x = 10.15, top 10 above the baseline, 8 x 10 pixels.
  EXPECT_EQ(Pixel(11, 30), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(18, 39), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(19, 35), 0xFF000000u);
  EXPECT_EQ(Pixel(11, 40), 0xFF000000u);
}

}  // namespace
