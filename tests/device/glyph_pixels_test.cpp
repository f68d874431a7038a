// Pure parts of the glyph cache: pixel conversion per format, the contrast curve, the ASCII
// sheet layout and the description rules.
#include <gtest/gtest.h>

#include "device/text/ascii_sheet_layout.h"
#include "device/text/glyph_pixels.h"

namespace {

TEST(GlyphPixels, CoverageBecomesWhiteWithAlphaAtTheFormatsDepth) {
  struct Case {
    D3DFORMAT format;
    uint8_t coverage;
    uint32_t expected;
  };
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0, 0},          {D3DFMT_A8R8G8B8, 255, 0xFFFFFFFF},
      {D3DFMT_A8R8G8B8, 128, 0x83FFFFFF},  // green 32 -> 32 * 4 + 3
      {D3DFMT_A8, 255, 0xFF},           {D3DFMT_A8L8, 255, 0xFFFF},
      {D3DFMT_A8L8, 4, 0x07FF},         // green 1 -> alpha 7
      {D3DFMT_A4L4, 255, 0xFF},         {D3DFMT_A4L4, 128, 0x8F},
      {D3DFMT_A4R4G4B4, 255, 0xFFFF},   {D3DFMT_A4R4G4B4, 4, 0x0FFF},  // too faint for 4 bits
      {D3DFMT_A1R5G5B5, 255, 0xFFFF},   {D3DFMT_A1R5G5B5, 100, 0x7FFF},
      {D3DFMT_A2B10G10R10, 255, 0xFFFFFFFF}, {D3DFMT_A8R3G3B2, 255, 0xFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GlyphPixel(c.format, c.coverage, 0), c.expected)
        << "format " << c.format << " coverage " << int(c.coverage);
  EXPECT_EQ(GlyphPixelBytes(D3DFMT_A8), 1);
  EXPECT_EQ(GlyphPixelBytes(D3DFMT_A8L8), 2);
  EXPECT_EQ(GlyphPixelBytes(D3DFMT_X8R8G8B8), 0);
}

TEST(GlyphPixels, ContrastCurveDarkensMidTonesButKeepsFullCoverage) {
  // Green 32 of 64 with level 60: (int)(pow(0.5, 0.6) * 64) = 42 -> alpha 171.
  EXPECT_EQ(GlyphPixel(D3DFMT_A8, 128, 60), 42u * 4 + 3);
  EXPECT_EQ(GlyphPixel(D3DFMT_A8, 255, 60), 63u * 4 + 3);  // clamped to 2^6 - 1
  EXPECT_EQ(GlyphPixel(D3DFMT_A8, 0, 60), 0u);
  EXPECT_GT(GlyphPixel(D3DFMT_A8, 64, 60), GlyphPixel(D3DFMT_A8, 64, 0));
  GlyphPixelTable table(D3DFMT_A8L8, 0);
  const uint8_t coverage[3] = {0, 255, 4};
  uint8_t out[6];
  table.Convert(coverage, 3, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0xFF);
  EXPECT_EQ(out[3], 0xFF);
  EXPECT_EQ(out[4], 0xFF);  // luminance
  EXPECT_EQ(out[5], 0x07);  // alpha
}

TEST(AsciiSheet, RowsWrapAtTheSideAndOverflowFails) {
  AsciiBox boxes[kAsciiSheetCharacters];
  for (AsciiBox& box : boxes) box = {10, 12};
  platform::win::RECT places[kAsciiSheetCharacters];
  // Side 128: step 10 + 128/40 + 2 = 15, so 8 per row (the ninth would end at 130), 12 rows.
  ASSERT_FALSE(LayoutAsciiSheet(128, boxes, places));
  ASSERT_TRUE(LayoutAsciiSheet(256, boxes, places));
  // Side 256: step 10 + 6 + 2 = 18; 14 per row.
  EXPECT_EQ(places[0].left, 0);
  EXPECT_EQ(places[1].left, 18);
  EXPECT_EQ(places[13].left, 234);
  EXPECT_EQ(places[14].left, 0);
  EXPECT_EQ(places[14].top, 12);
  EXPECT_EQ(places[94].bottom, 7 * 12);
  EXPECT_EQ(places[1].right - places[1].left, 10);
  boxes[5].height = 40;  // the tallest box of a row sets the next row's top
  ASSERT_TRUE(LayoutAsciiSheet(256, boxes, places));
  EXPECT_EQ(places[14].top, 40);
  boxes[0].width = 300;
  EXPECT_FALSE(LayoutAsciiSheet(256, boxes, places));
}

}  // namespace
