/*
 * Checks the GDI+ style text layer: start-up and shutdown, the comparison of font descriptions,
 * the font cache, the shared scratch bitmap, and measuring and drawing. Fonts, brushes and the
 * scratch bitmap depend on the start-up state, which is global to the process. Initialize succeeds
 * only while the layer is stopped, so each test that starts it must also stop it. Text flows from
 * a description through the cache to a font, which is then used to measure a string or draw it
 * into the scratch bitmap.
 */
#include "device/text/gdiplus_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

LOGFONTA Description(const char* face, int32_t height) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  // Copies at most 31 bytes into the zeroed field, so the name stays terminated; a longer one is
  // cut.
  std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
  return font;
}

// SetUp fails if an earlier test left the layer running, because a second Initialize returns
// false.
class GdiplusLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(GDIPLUS::Initialize()); }
  void TearDown() override { GDIPLUS::Terminate(); }
};

TEST(GdiplusStatusText, NamesEveryStatusAndUnknownOnes) {
  EXPECT_STREQ(GetGdiplusStatusText(1), "Generic Error");
  EXPECT_STREQ(GetGdiplusStatusText(7), "Win32 Error");
  EXPECT_STREQ(GetGdiplusStatusText(14), "Font Family Not Found");
  EXPECT_STREQ(GetGdiplusStatusText(18), "Gdiplus Not Initialized");
  EXPECT_STREQ(GetGdiplusStatusText(21), "Profile Not Found");
  // 0 is Ok in GDI+, yet it gets the text for unknown values too, like the numbers on either side
  // of 1 to 21.
  for (int other : {0, 22, -1, 1000}) EXPECT_STREQ(GetGdiplusStatusText(other), "Unknown Status");
}

// Uses no fixture because it needs the layer stopped at the beginning. It ends stopped as well, so
// that the fixture's Initialize can succeed afterwards.
TEST(GdiplusStartup, StartsOnceAndFontsFailBeforeStartUp) {
  Gdiplus::Font early(Description("ＭＳ ゴシック", -20));
  EXPECT_EQ(early.GetLastStatus(), Gdiplus::GdiplusNotInitialized);
  EXPECT_FALSE(early.IsAvailable());

  ASSERT_TRUE(GDIPLUS::Initialize());
  EXPECT_FALSE(GDIPLUS::Initialize());
  ASSERT_TRUE(GDIPLUS::WhiteBrush() && GDIPLUS::BlackBrush());
  EXPECT_EQ(GDIPLUS::WhiteBrush()->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(GDIPLUS::BlackBrush()->GetColor(), 0xFF000000u);
  GDIPLUS::Terminate();
  EXPECT_FALSE(GDIPLUS::IsStarted());
  EXPECT_EQ(GDIPLUS::WhiteBrush(), nullptr);
  EXPECT_TRUE(GDIPLUS::Initialize());
  GDIPLUS::Terminate();
}

TEST(GdiplusFontKey, FixedFieldsCountByteForByteAndTheFaceAsAString) {
  LOGFONTA a = Description("ＭＳ ゴシック", -20);
  LOGFONTA b = a;
  b.lfFaceName[std::strlen(b.lfFaceName) + 1] = 'x';  // garbage after the terminator
  EXPECT_TRUE(SameFontDescription(a, b));
  b = a;
  b.lfPitchAndFamily = 1;
  EXPECT_FALSE(SameFontDescription(a, b));
  b = a;
  // Only the sign differs from a, and that is enough to make another key.
  b.lfHeight = 20;
  EXPECT_FALSE(SameFontDescription(a, b));
  b = a;
  std::strcpy(b.lfFaceName, "ＭＳ 明朝");
  EXPECT_FALSE(SameFontDescription(a, b));
  // A face name filling all 32 bytes has no terminator and is still compared safely.
  std::memset(a.lfFaceName, 'A', sizeof a.lfFaceName);
  b = a;
  EXPECT_TRUE(SameFontDescription(a, b));
  // Index 31 is the last byte of the field, so the comparison has to reach the very end of an
  // unterminated name.
  b.lfFaceName[31] = 'B';
  EXPECT_FALSE(SameFontDescription(a, b));
}

TEST_F(GdiplusLayerTest, PositiveAndNegativeHeightsAreTwoEntriesOfOneCharacterHeight) {
  GdiplusFontCache cache;
  // The second argument is the time of use, by which the cache later decides what to drop.
  auto cell = cache.Get(Description("ＭＳ ゴシック", 20), 1.0);
  auto em = cache.Get(Description("ＭＳ ゴシック", -20), 2.0);
  // The key is the description as asked for, so 20 and -20 stay apart although both fonts report
  // -20 afterwards. Asking for 20 again therefore finds the first entry.
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_NE(cell, em);
  EXPECT_EQ(cell->Description().lfHeight, -20);
  EXPECT_EQ(em->Description().lfHeight, -20);
  EXPECT_EQ(cell->GetLastStatus(), Gdiplus::Ok);
  EXPECT_FLOAT_EQ(cell->GetSize(), 20.0f);
  EXPECT_EQ(cell->GetUnit(), Gdiplus::UnitWorld);
  EXPECT_EQ(cache.Get(Description("ＭＳ ゴシック", 20), 3.0), cell);
}

TEST_F(GdiplusLayerTest, CacheDropsTheLeastRecentlyUsedFontAbove32) {
  GdiplusFontCache cache;
  // Holding the fonts keeps a dropped one alive, so its address can't be reused and the pointer
  // comparison below means something.
  std::vector<std::shared_ptr<Gdiplus::Font>> held;
  for (int i = 0; i < 33; ++i) held.push_back(cache.Get(Description("ＭＳ ゴシック", -(10 + i)), i));
  // The limit is checked before an entry is added, so the count can stand at 33.
  EXPECT_EQ(cache.Size(), 33u);
  // The cache trims before it looks up. With 33 entries the oldest, used at time 0, is the very
  // font asked for, so it is dropped and made again, which brings the count back to 33.
  cache.Get(Description("ＭＳ ゴシック", -10), 40);  // refreshes nothing: it goes first
  EXPECT_EQ(cache.Size(), 33u);
  auto again = cache.Get(Description("ＭＳ ゴシック", -10), 41);
  EXPECT_NE(again, held[0]);  // made anew; the old font lives on in its holder
  EXPECT_FLOAT_EQ(held[0]->GetSize(), 10.0f);

  // By the same rule the call at time 41 dropped height -11 and left 32 entries, so this one adds
  // its font without dropping -12.
  cache.Get(Description("ＭＳ ゴシック", -60), 42);  // a 34th description
  EXPECT_EQ(cache.Size(), 33u);
  EXPECT_FALSE(cache.Contains(Description("ＭＳ ゴシック", -11)));  // used at time 1
  EXPECT_TRUE(cache.Contains(Description("ＭＳ ゴシック", -12)));
  EXPECT_TRUE(cache.Contains(Description("ＭＳ ゴシック", -10)));
}

TEST_F(GdiplusLayerTest, CacheTiesGoToTheEarliestEntry) {
  GdiplusFontCache cache;
  for (int i = 0; i < 33; ++i) cache.Get(Description("ＭＳ 明朝", -(10 + i)), 5.0);
  // All 33 entries carry time 5.0, so the order of insertion decides and -10, the first one added,
  // makes room.
  cache.Get(Description("ＭＳ 明朝", -99), 5.0);
  EXPECT_FALSE(cache.Contains(Description("ＭＳ 明朝", -10)));
  EXPECT_TRUE(cache.Contains(Description("ＭＳ 明朝", -11)));
}

TEST_F(GdiplusLayerTest, UnmakeableFontsAreCachedWithTheirStatus) {
  // A font that can't be made still comes back as an object carrying its status, and using it to
  // measure gives an error instead of a null pointer.
  auto font = GetGdiplusFont(Description("ＭＳ ゴシック", 5000));
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->IsAvailable());
  Gdiplus::Graphics graphics;
  Gdiplus::RectF box;
  EXPECT_EQ(graphics.MeasureString(L"A", 1, font.get(), {}, nullptr, &box),
            Gdiplus::InvalidParameter);
  // INT32_MIN has no positive counterpart in 32 bits, so the height can't simply be negated.
  LOGFONTA smallest = Description("ＭＳ ゴシック", INT32_MIN);
  EXPECT_FALSE(GetGdiplusFont(smallest)->IsAvailable());
}

TEST_F(GdiplusLayerTest, ScratchBitmapGrowsByTheRule) {
  struct Step {
    int width, height, expectWidth, expectHeight;
  };
  // The sizes agree with adding 32, rounding up to a multiple of 4 and using at least 256: 300
  // gives 332, and 301 gives 333, then 336. A request that fits, such as 200x200, keeps the
  // bitmap. One that doesn't fit sets both sides anew, so the height falls back from 332 to 256 in
  // the last step.
  const Step steps[] = {
      {10, 10, 256, 256}, {300, 10, 332, 256}, {100, 300, 256, 332}, {200, 200, 256, 332},
      {301, 1, 336, 256},
  };
  for (const Step& step : steps) {
    auto bitmap = GetScratchBitmap(step.width, step.height);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), step.expectWidth) << step.width << "x" << step.height;
    EXPECT_EQ(bitmap->GetHeight(), step.expectHeight) << step.width << "x" << step.height;
  }
  auto held = GetScratchBitmap(1, 1);
  auto larger = GetScratchBitmap(400, 400);
  EXPECT_NE(held, larger);
  EXPECT_EQ(held->GetWidth(), 336);  // still whole while held
  EXPECT_EQ(GetScratchBitmap(100000, 10), nullptr);
  GDIPLUS::Terminate();
  ASSERT_TRUE(GDIPLUS::Initialize());
  // Terminate dropped the bitmap made for 400x400; otherwise this small request would have fitted
  // into it and reported its width.
  EXPECT_EQ(GetScratchBitmap(1, 1)->GetWidth(), 256);
}

TEST_F(GdiplusLayerTest, MeasuringAndDrawingAgreeOnTheLayoutBox) {
  auto font = GetGdiplusFont(Description("ＭＳ ゴシック", -24));
  Gdiplus::StringFormat format(0, Gdiplus::LANG_NEUTRAL);
  Gdiplus::CharacterRange range{0, 1};
  ASSERT_EQ(format.SetMeasurableCharacterRanges(1, &range), Gdiplus::Ok);
  Gdiplus::Graphics measure;
  measure.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  Gdiplus::RectF box;
  ASSERT_EQ(measure.MeasureString(L"あ", 1, font.get(), {}, &format, &box), Gdiplus::Ok);
  // The box has 4 units of padding on either side of the 24 wide character, a sixth of the font
  // height each. The character range measured below leaves the padding out and so starts at 4.
  EXPECT_FLOAT_EQ(box.Width, 24 + 2 * 4);
  EXPECT_FLOAT_EQ(box.Height, font->GetHeight());
  Gdiplus::Region region;
  ASSERT_EQ(measure.MeasureCharacterRanges(L"あ", 1, font.get(), {}, &format, 1, &region),
            Gdiplus::Ok);
  Gdiplus::RectF bounds;
  region.GetBounds(&bounds);
  EXPECT_FLOAT_EQ(bounds.X, 4);
  EXPECT_FLOAT_EQ(bounds.Width, 24);
  ASSERT_EQ(measure.MeasureCharacterRanges(L" ", 1, font.get(), {}, &format, 1, &region),
            Gdiplus::Ok);
  EXPECT_TRUE(region.IsEmpty());
  // The string has one character, so a range starting at 1 lies past its end; the error is
  // reported by the measuring call.
  Gdiplus::CharacterRange beyond{1, 1};
  format.SetMeasurableCharacterRanges(1, &beyond);
  EXPECT_EQ(measure.MeasureCharacterRanges(L"あ", 1, font.get(), {}, &format, 1, &region),
            Gdiplus::InvalidParameter);

  auto bitmap = GetScratchBitmap(64, 64);
  Gdiplus::Graphics draw(bitmap.get());
  draw.SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
  ASSERT_EQ(draw.FillRectangle(GDIPLUS::WhiteBrush(), 0, 0, 64, 64), Gdiplus::Ok);
  // The black box covers 0 to 39, so the pixel at 40 keeps the white of the first fill.
  ASSERT_EQ(draw.FillRectangle(GDIPLUS::BlackBrush(), 0, 0, 40, 40), Gdiplus::Ok);
  EXPECT_EQ(bitmap->CoverageAt(39, 39), 0);
  EXPECT_EQ(bitmap->CoverageAt(40, 39), 255);
  // Starting at -4 cancels the left padding, so the ink begins at the bitmap's edge and must stay
  // below x = 24.
  ASSERT_EQ(draw.DrawString(L"あ", 1, font.get(), {-4, 0, box.Width, box.Height}, &format,
                            GDIPLUS::WhiteBrush()),
            Gdiplus::Ok);
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      int v = bitmap->CoverageAt(x, y);
      ASSERT_TRUE(v == 0 || v == 255) << "single-bit text has no greys";
      if (v) {
        ++inked;
        EXPECT_LT(x, 24);
        EXPECT_LT(y, 24 + 4);
      }
    }
  // The loop would also pass on an empty box; this makes sure the character was drawn.
  EXPECT_GT(inked, 30);
  Gdiplus::BitmapData data;
  EXPECT_EQ(Gdiplus::LockBits(*bitmap, {0, 0, 64, 64}, &data), Gdiplus::Ok);
  // One byte per pixel, so a row is as many bytes long as the bitmap is wide.
  EXPECT_EQ(data.Stride, bitmap->GetWidth());
  // The bitmap is 256 wide here, and 200 + 100 = 300 reaches past it.
  EXPECT_EQ(Gdiplus::LockBits(*bitmap, {200, 0, 100, 10}, &data), Gdiplus::InvalidParameter);
}

}  // namespace
