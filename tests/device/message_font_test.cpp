/*
 * Checks how a message font's rendering mode is chosen from face, weight and default flags, and
 * how a font record is built from stored LOGFONTA bytes or falls back to the default. Two small
 * builders supply fonts and defaults with recognisable values, so a test can tell a rebuilt record
 * from a copied one. The last test works on global state, which InitDefaultMessageFont has to fill
 * before it is read. Whole records are compared byte by byte where an untouched copy is expected.
 */
#include "device/text/message_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/text/font_table.h"
#include "vlib/text/text_helpers.h"

namespace {

// The struct starts zeroed and at most 31 bytes of the face are copied, so the name is terminated
// even when it is cut. Height and width are non-zero so that a test can see them being cleared.
LOGFONTA Font(const char* face, int32_t weight) {
  LOGFONTA font{};
  font.lfHeight = 22;
  font.lfWidth = 11;
  font.lfWeight = weight;
  font.lfCharSet = SHIFTJIS_CHARSET;
  std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
  return font;
}

D3DFont::SDescription Defaults(uint32_t flags) {
  D3DFont::SDescription defaults{};
  defaults.logFont = Font("ＭＳ ゴシック", 400);
  defaults.verticalRatio = 0.25f;
  defaults.flags = flags;
  return defaults;
}

TEST(MessageFontRenderingMode, FollowsTheFaceTableTheWeightAndTheDefaultsMode) {
  const char* plainFaces[] = {"BIZ UDゴシック", "BIZ UD明朝", "ＭＳ ゴシック", "ＭＳ 明朝",
                              "UD デジタル 教科書体 N-R", "UD デジタル 教科書体 N-B", "HGｺﾞｼｯｸM", "HGｺﾞｼｯｸE",
                              "HG明朝B", "HG明朝E", "HG教科書体", "HG行書体", "HG創英角ｺﾞｼｯｸUB",
                              "HG創英ﾌﾟﾚｾﾞﾝｽEB", "HG創英角ﾎﾟｯﾌﾟ体"};
  for (const char* face : plainFaces) {
    SCOPED_TRACE(face);
    EXPECT_EQ(MessageFontRenderingMode(Font(face, 400), Defaults(0)), 0u);
    EXPECT_EQ(MessageFontRenderingMode(Font(face, 700), Defaults(0)), 3u);
  }
  struct Case {
    const char* face;
    int32_t weight;
    uint32_t defaultFlags;
    uint32_t mode;
  };
  // With a face outside the list, default flags 1 or 2 give mode 3, while 0 or 4 give mode 4.
  // Weight 700 gives 3 whatever the face, as the first loop also shows.
  const Case cases[] = {
      {"IPAGothic", 400, 0, 4},        // another face: the default's mode has neither low bit
      {"IPAGothic", 400, 1, 3},
      {"IPAGothic", 400, 2, 3},
      {"IPAGothic", 400, 4, 4},        // bit 0x4 alone is not one of the two
      {"IPAGothic", 700, 0, 3},        // another weight
      {"ＭＳ ゴシック ", 400, 0, 4},    // names match exactly
      {"ｍｓ ゴシック", 400, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.weight) + " " + std::to_string(c.defaultFlags));
    EXPECT_EQ(MessageFontRenderingMode(Font(c.face, c.weight), Defaults(c.defaultFlags)), c.mode);
  }
}

TEST(BuildMessageFontRecord, AStoredFontIsTakenWithoutItsSizeAndAnythingElseGivesTheDefault) {
  const D3DFont::SDescription defaults = Defaults(0);
  LOGFONTA stored = Font("HG明朝B", 400);
  stored.lfItalic = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&stored);

  const D3DFont::SDescription record = BuildMessageFontRecord(bytes, sizeof stored, defaults);
  EXPECT_EQ(record.logFont.lfHeight, 0);
  EXPECT_EQ(record.logFont.lfWidth, 0);
  EXPECT_EQ(record.logFont.lfWeight, 400);
  EXPECT_STREQ(record.logFont.lfFaceName, "HG明朝B");
  EXPECT_EQ(record.flags, 0u);

  // The size must be exactly that of LOGFONTA, 60 bytes. One byte less, one byte more and nothing
  // at all each give back the default unchanged.
  for (size_t size : {size_t{0}, size_t{59}, size_t{61}}) {
    SCOPED_TRACE(size);
    const D3DFont::SDescription fallback = BuildMessageFontRecord(bytes, size, defaults);
    EXPECT_EQ(std::memcmp(&fallback, &defaults, sizeof defaults), 0);
  }
  // The size is right here, so the null pointer alone has to lead to the default.
  const D3DFont::SDescription none = BuildMessageFontRecord(nullptr, 60, defaults);
  EXPECT_EQ(std::memcmp(&none, &defaults, sizeof defaults), 0);

  // A face that fills all 32 bytes has no terminator: it is read within them.
  LOGFONTA full = stored;
  std::memset(full.lfFaceName, 'A', sizeof full.lfFaceName);
  const D3DFont::SDescription unterminated =
      BuildMessageFontRecord(reinterpret_cast<const uint8_t*>(&full), sizeof full, defaults);
  // Thirty-two letters A match no listed face, so default flags 0 become mode 4. The ratio 0
  // instead of the default's 0.25 shows that the record was built from the stored font.
  EXPECT_EQ(unterminated.flags, 4u);
  EXPECT_EQ(unterminated.verticalRatio, 0.0f);
}

TEST(DefaultMessageFont, StartsFromTheFontTablesMessageFontStartValue) {
  // This call has to come first, since the checks below read the globals it sets.
  InitDefaultMessageFont();
  const D3DFont::SDescription start = velkor::text::message_font_start_value();
  EXPECT_EQ(std::memcmp(&MessageFontRecord, &start, sizeof start), 0) << "the message font's start value";
  const std::string face = DefaultMessageFont.logFont.lfFaceName;
  EXPECT_TRUE(face == "BIZ UDゴシック" || face == "ＭＳ ゴシック") << face;
  EXPECT_EQ(face, DefaultMessageFontFace());
  EXPECT_EQ(std::memcmp(&DefaultMessageFont.logFont, &start.logFont, sizeof start.logFont), 0);
  EXPECT_EQ(DefaultMessageFont.logFont.lfWeight, 400);
  EXPECT_EQ(DefaultMessageFont.logFont.lfQuality, ANTIALIASED_QUALITY);
  EXPECT_EQ(DefaultMessageFont.flags, 0u);
  EXPECT_EQ(DefaultMessageFont.verticalRatio, GetFontVerticalAdjust(start.logFont.lfFaceName, true));
  // Without a stored choice the start-up's load copies the default whole.
  const D3DFont::SDescription loaded = BuildMessageFontRecord(nullptr, 60, DefaultMessageFont);
  EXPECT_EQ(std::memcmp(&loaded, &DefaultMessageFont, sizeof loaded), 0);
}

}  // namespace
