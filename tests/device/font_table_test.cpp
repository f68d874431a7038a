/*
 * Checks the table of font records and the fonts derived from it. Most checks build a table
 * through a finder that consults a set of face names held in memory, so they don't depend on the
 * fonts of the machine. The set is shared by the tests, so each one assigns it before building.
 * The last test reads the program's own table instead and therefore compares against its records,
 * not against fixed names.
 */
#include "device/text/font_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using velkor::text::build_font_table;
using velkor::text::font_table_t;

std::set<std::string>& Installed() {
  static std::set<std::string> faces;
  return faces;
}

// Returns the first installed candidate; the last name is the fallback and is returned without a
// lookup, so count must be at least 1.
const char* FakeFinder(const char* const* names, int count) {
  for (int i = 0; i < count - 1; ++i)
    if (Installed().count(names[i])) return names[i];
  return names[count - 1];
}

std::string Face(const D3DFont::SDescription& record) { return record.logFont.lfFaceName; }

TEST(FontTableTest, FallbacksWhenNoCandidateIsInstalled) {
  Installed() = {};
  const font_table_t table = build_font_table(FakeFinder);
  EXPECT_EQ(Face(table[0][0]), "Arial");
  EXPECT_EQ(Face(table[1][0]), "ＭＳ ゴシック");
  EXPECT_EQ(Face(table[4][3]), "ＭＳ Ｐ明朝");
  for (const auto& set : table) {
    EXPECT_EQ(set[0].logFont.lfWeight, 400);
    EXPECT_EQ(set[1].logFont.lfWeight, 700);
    EXPECT_EQ(set[2].logFont.lfQuality, 3);
    EXPECT_EQ(set[3].logFont.lfQuality, 3);
    EXPECT_EQ(set[1].logFont.lfQuality, 4);
    EXPECT_EQ(set[0].logFont.lfHeight, 0);
    EXPECT_EQ(set[0].verticalRatio, 0.0f);
  }
  EXPECT_EQ(table[0][0].logFont.lfCharSet, 0);
  EXPECT_EQ(table[2][0].logFont.lfCharSet, 128);
  EXPECT_EQ(table[2][0].logFont.lfPitchAndFamily, 1);
  EXPECT_EQ(table[3][0].logFont.lfPitchAndFamily, 2);
  EXPECT_EQ(table[2][0].flags, 0u);
  EXPECT_EQ(table[3][0].flags, 3u);
  EXPECT_EQ(table[4][2].flags, 3u);
}

TEST(FontTableTest, SetOneKeepsGothicWithoutAntialiasingAndSetFourTakesItsFirstInstalled) {
  Installed() = {"BIZ UDゴシック", "游明朝", "ＭＳ Ｐ明朝"};
  const font_table_t table = build_font_table(FakeFinder);
  EXPECT_EQ(Face(table[1][0]), "BIZ UDゴシック");
  EXPECT_EQ(Face(table[1][1]), "BIZ UDゴシック");
  // Records 2 and 3 keep this face although it is not in the installed set.
  EXPECT_EQ(Face(table[1][2]), "ＭＳ ゴシック");
  EXPECT_EQ(Face(table[1][3]), "ＭＳ ゴシック");
  EXPECT_EQ(Face(table[4][0]), "游明朝");
  Installed() = {"HGP行書体", "游明朝"};
  EXPECT_EQ(Face(build_font_table(FakeFinder)[4][0]), "HGP行書体") << "candidates in order";
}

TEST(FontTableTest, StartValuesOfTheDerivedFonts) {
  const auto& table = velkor::text::font_table();
  EXPECT_EQ(velkor::text::current_font_set(), &table[1]);
  EXPECT_EQ(velkor::text::menu_font().lfHeight, 25);
  EXPECT_EQ(velkor::text::menu_font().lfWeight, 700);
  EXPECT_STREQ(velkor::text::menu_font().lfFaceName, table[1][1].logFont.lfFaceName);
  const D3DFont::SDescription message = velkor::text::message_font_start_value();
  // Comparing raw bytes also covers the bytes after the face name's terminator, so the message
  // font has to be a copy of the whole record.
  EXPECT_EQ(std::memcmp(&message, &table[1][0], sizeof message), 0);
}

}  // namespace
