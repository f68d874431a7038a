// Marked-up text: which bytes are tags (stripping), how wide and tall a text measures, and what
// drawing puts on a headless screen: colours from tags, icons from a sheet, Japanese glyphs from
// the cache, line breaks and copies at offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/text/d3d_font.h"
#include "device/text/d3d_font_registry.h"
#include "device/text/markup_colour.h"
#include "device/text/markup_text.h"
#include "device/text/user_icon.h"
#include "tests/device/text_draw_fixture.h"

namespace {

std::string Strip(const std::string& text, uint32_t flags) {
  std::vector<char> out(text.size() + 1, 'X');
  const size_t length = StripTextTags(out.data(), text.data(), text.data() + text.size(), flags);
  EXPECT_EQ(out[length], '\0');
  return std::string(out.data(), length);
}

TEST(StripTextTags, DropsTagsAndEscapesKeepsLineBreaksAsTheyStand) {
  struct Case {
    std::string text;
    uint32_t flags;
    std::string stripped;
  };
  const Case cases[] = {
      {"[ff0000]A[]B", 0, "AB"},
      {"\\[x]", 0, "[x]"},                        // the escape makes the bracket plain
      {"a{0a}b", 0, "ab"},
      {"[12 x]", 0, "x]"},                        // a tag ends at its first non-alphanumeric
      {"[ff0000]", kMarkupPlain, "[ff0000]"},
      {"\\{1}", kMarkupPlain, "\\{1}"},
      {"A\r\nB\rC\nD", 0, "A\r\nB\rC\nD"},
      {std::string("A\0B", 3), 0, "AB"},
      {"<30:5,6>A<>B", kMarkupTransforms, "AB"},
      {"<30>A", 0, "<30>A"},                       // without the flag '<' is text
      {"漢[ff]字", 0, "漢字"},
      {"表\\\\", 0, "表\\"},                        // 表's trail byte is 0x5C, not an escape
      {"[ff", 0, ""},                              // an unclosed tag runs to the end
  };
  for (const Case& c : cases) EXPECT_EQ(Strip(c.text, c.flags), c.stripped) << c.text;
}

TEST(MarkupColour, TagsTakeTheDefaultAlphaAndEmptyTagsRestoreTheDefault) {
  EXPECT_EQ(MarkupTagColour(0xFF0000, true, 0x80FFFFFF), 0x80FF0000u);
  EXPECT_EQ(MarkupTagColour(0xFF0000, true, 0xFFFFFFFF), 0xFFFF0000u);
  EXPECT_EQ(MarkupTagColour(0x40112233, true, 0x80FFFFFF), 0x20112233u);
  EXPECT_EQ(MarkupTagColour(0, true, 0x80FFFFFF), 0x80FFFFFFu);
  EXPECT_EQ(MarkupTagColour(0, false, 0x80FFFFFF), 0x80FFFFFFu);
  EXPECT_EQ(MarkupIconTint(0x80FF4020, false), 0x80FFFFFFu);
  EXPECT_EQ(MarkupIconTint(0x80FF4020, true), 0x808F8F8Fu);  // (255 + 32) / 2
}

TEST(MarkupScanner, LettersPastFCountOnAndTheCloserIsConsumed) {
  const std::string text = "{g}[1z!A";
  MarkupScanner scanner(text.data(), text.data() + text.size(), 0);
  MarkupElement e;
  ASSERT_TRUE(scanner.Next(&e));
  EXPECT_EQ(e.kind, MarkupKind::kIcon);
  EXPECT_EQ(e.value, 16u);
  ASSERT_TRUE(scanner.Next(&e));
  EXPECT_EQ(e.kind, MarkupKind::kColour);
  EXPECT_EQ(e.value, 0x10u + 35u);
  ASSERT_TRUE(scanner.Next(&e));
  EXPECT_EQ(e.kind, MarkupKind::kGlyph);
  EXPECT_EQ(e.code, 'A');
  EXPECT_FALSE(scanner.Next(&e));

  const std::string turn = "<-15:7,-3>";
  MarkupScanner transforms(turn.data(), turn.data() + turn.size(), kMarkupTransforms);
  ASSERT_TRUE(transforms.Next(&e));
  EXPECT_EQ(e.kind, MarkupKind::kTransform);
  EXPECT_EQ(e.transform.angle, -15);
  EXPECT_EQ(e.transform.dx, 7);
  EXPECT_EQ(e.transform.dy, -3);
  const std::string down = "<0:9>";
  MarkupScanner vertical(down.data(), down.data() + down.size(), kMarkupTransforms);
  ASSERT_TRUE(vertical.Next(&e));
  EXPECT_EQ(e.transform.dx, 0);
  EXPECT_EQ(e.transform.dy, 9);
}

class MarkupTextTest : public text_test::TextDrawTest {
 protected:
  void TearDown() override {
    ClearDefaultIconSheet();
    TextDrawTest::TearDown();
  }

  TextSize Measure(D3DFont* font, const std::string& text, uint32_t flags, int* lines = nullptr) {
    TextSize size;
    EXPECT_EQ(font->GetTextExtent(&size, text.data(), text.data() + text.size(), flags, lines,
                                  nullptr),
              S_OK);
    return size;
  }
};

TEST_F(MarkupTextTest, ExtentsFollowTheAdvancesOfEachFontKind) {
  // Character set 0 with a sheet: ASCII steps by metric width - 2, a double-byte character is
  // skipped with one em. Character set 128: ASCII half an em, double-byte one em.
  D3DFont* western = MakeFont(text_test::Gothic(20, 0));
  D3DFont* japanese = MakeFont(text_test::Gothic(20, SHIFTJIS_CHARSET));
  ASSERT_TRUE(western && japanese);
  const auto& ws = *western->shared;
  const int m = ws.asciiMetrics['A' - 0x20].right - ws.asciiMetrics['A' - 0x20].left;
  const int line = ws.asciiMetrics[0].bottom - ws.asciiMetrics[0].top;
  const int em = japanese->shared->emWidth;
  const int jline = japanese->shared->asciiMetrics[0].bottom - japanese->shared->asciiMetrics[0].top;
  ASSERT_GT(m, 2);
  ASSERT_EQ(em, 20);

  struct Case {
    D3DFont* font;
    std::string text;
    uint32_t flags;
    int width, height, lines;
  };
  const Case cases[] = {
      {western, "ABC", 0, 3 * m - 6 + 2, line, 1},
      {western, "A\n\nB", 0, m, 2 * line, 3},            // the empty line adds no height
      {western, "A\r\nB\rC", 0, m, 3 * line, 3},
      {western, "[ff0000]A[]B", 0, 2 * m - 4 + 2, line, 1},
      {western, "\\[x]", 0, 3 * m - 6 + 2, line, 1},
      {western, "[ff0000]", kMarkupPlain, 8 * m - 16 + 2, line, 1},
      {western, "<30:10,20>A", kMarkupTransforms, m, line, 1},
      {western, "[ff]\n", 0, 0, 0, 2},                    // tags alone measure nothing
      {western, "漢字", 0, 2 * ws.emWidth, line, 1},
      {japanese, "ABC", 0, 30, jline, 1},
      {japanese, "日本語", 0, 60, jline, 1},
      {japanese, "か゛", 0, 40, jline, 1},
      {japanese, "か゛", kMarkupOverlapVoicedMarks, 20, jline, 1},
      {japanese, "{3}", 0, 0, 0, 1},                       // icons count only when asked
  };
  for (const Case& c : cases) {
    int lines = 0;
    const TextSize size = Measure(c.font, c.text, c.flags, &lines);
    EXPECT_EQ(size.cx, c.width) << c.text;
    EXPECT_EQ(size.cy, c.height) << c.text;
    EXPECT_EQ(lines, c.lines) << c.text;
  }

  // With a loaded sheet, a measured icon is one em; without a texture it is skipped.
  program_.write("bmp/icons.png", text_test::CellsPng(2, 1, 8, {0xFFFF0000, 0xFF00FF00}));
  ASSERT_TRUE(SetDefaultIconSheet("bmp\\icons.png", 2, 1, 8));
  EXPECT_EQ(Measure(japanese, "{1}A", kMarkupMeasureIcons).cx, 30);
  EXPECT_EQ(Measure(japanese, "{1}A", 0).cx, 10);
  EXPECT_FALSE(SetDefaultIconSheet("bmp\\missing.png", 4, 4, 8));
  EXPECT_EQ(Measure(japanese, "{1}A", kMarkupMeasureIcons).cx, 10);
  ClearDefaultIconSheet();
  const USERICONINF info = DefaultIconSheetInfo();
  EXPECT_EQ(info.div_x, 16);
  EXPECT_EQ(info.div_y, 16);
  EXPECT_EQ(info.size, 16);
  western->Release();
  japanese->Release();
}

TEST_F(MarkupTextTest, ProportionalFontsMeasureWithTheirOwnAdvances) {
  D3DFont* font = MakeFont(text_test::Gothic(20, SHIFTJIS_CHARSET, D3DFont::kNoSheet |
                                                                       D3DFont::kProportional));
  ASSERT_TRUE(font);
  const int before = font->shared->FindGlyph('i');
  EXPECT_EQ(before, -1);
  const TextSize size = Measure(font, "ii", 0);
  const int slot = font->shared->FindGlyph('i');
  ASSERT_GE(slot, 0);  // measuring added it
  EXPECT_EQ(size.cx, static_cast<int>(2 * font->shared->slots[slot].advance));
  font->Release();
}

TEST_F(MarkupTextTest, AJapaneseLineLandsGlyphByGlyphWhereThePenWalks) {
  D3DFont* font = MakeFont(text_test::Gothic(24, SHIFTJIS_CHARSET));
  ASSERT_TRUE(font);
  const std::string text = "日本語の文字";
  const int em = font->shared->emWidth;
  const int cell = font->shared->cellHeight;
  const int x = 10, y = 30;
  const auto pixels = Frame([&] {
    EXPECT_EQ(font->Draw(static_cast<float>(x), static_cast<float>(y), text.data(),
                         text.data() + text.size()),
              S_OK);
  });
  for (int i = 0; i < 6; ++i)
    EXPECT_GT(Lit(pixels, x + i * em, y, x + (i + 1) * em, y + cell), 25) << i;
  EXPECT_EQ(Lit(pixels, x + 6 * em + 2, 0, kWidth, kHeight), 0);  // nothing past the last
  EXPECT_EQ(Lit(pixels, 0, y + cell + 2, kWidth, kHeight), 0);    // nor below the line
  EXPECT_EQ(Lit(pixels, 0, 0, kWidth, y - 2), 0);                 // nor above it
  EXPECT_FALSE(font->shared->dirty);
  font->Release();
}

TEST_F(MarkupTextTest, ColourTagsLineBreaksAndOffsetsOnScreen) {
  D3DFont* font = MakeFont(text_test::Gothic(20, 0));
  ASSERT_TRUE(font);
  const int line = font->shared->asciiMetrics[0].bottom - font->shared->asciiMetrics[0].top;
  const int advance = font->shared->asciiMetrics['W' - 0x20].right -
                      font->shared->asciiMetrics['W' - 0x20].left - 2;
  const std::string text = "[ff0000]W[]W\n\nW";
  D3DCOLOR pending = 0;
  D3DCOLOR current = 0;
  const float offsets[4] = {0.0f, 0.0f, 150.0f, 0.0f};
  const auto pixels = Frame([&] {
    font->Draw(10.0f, 10.0f, offsets, 2, text.data(), text.data() + text.size(), nullptr, 0,
               0xFFFFFFFF, &pending, &current, nullptr);
  });
  EXPECT_EQ(current, 0xFFFFFFFFu);
  auto redOnly = [&](int left, int top, int right, int bottom) {
    int red = 0, white = 0;
    for (int yy = top; yy < bottom; ++yy)
      for (int xx = left; xx < right; ++xx) {
        const uint32_t p = pixels[static_cast<size_t>(yy) * kWidth + xx];
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF;
        red += r > 128 && g < 40;
        white += r > 128 && g > 128;
      }
    return std::make_pair(red, white);
  };
  for (int copy : {0, 150}) {
    // Each W's box reaches 2 pixels into the next one's advance.
    const auto first = redOnly(10 + copy, 10, 10 + copy + advance - 2, 10 + line);
    EXPECT_GT(first.first, 10) << copy;
    EXPECT_EQ(first.second, 0) << copy;
    const auto second = redOnly(10 + copy + advance + 2, 10, 10 + copy + 2 * advance, 10 + line);
    EXPECT_EQ(second.first, 0) << copy;
    EXPECT_GT(second.second, 10) << copy;
    // The third W is two lines down; the line between stays empty.
    EXPECT_EQ(Lit(pixels, 10 + copy, 10 + line + 1, 10 + copy + 2 * advance, 10 + 2 * line - 1), 0);
    EXPECT_GT(Lit(pixels, 10 + copy, 10 + 2 * line, 10 + copy + advance, 10 + 3 * line), 10);
  }

  // A pending colour starts the run and is used up; the colour at the end is handed back.
  pending = 0xFF00FF00;
  const std::string red = "[ff0000]";
  Frame([&] {
    font->Draw(10.0f, 10.0f, nullptr, 0, red.data(), red.data() + red.size(), nullptr, 0,
               0x80FFFFFF, &pending, &current, nullptr);
  });
  EXPECT_EQ(pending, 0u);
  EXPECT_EQ(current, 0x80FF0000u);
  font->Release();
}

TEST_F(MarkupTextTest, IconTagsDrawTheirCellOfTheSheet) {
  // 16 columns of 8-pixel cells: icon 0x0a is the eleventh of the first row.
  std::vector<uint32_t> colours(32, 0xFF0000FF);
  colours[10] = 0xFF00FF00;
  program_.write("bmp/icons.png", text_test::CellsPng(16, 2, 8, colours));
  ASSERT_TRUE(SetDefaultIconSheet("bmp\\icons.png", 16, 2, 8));
  D3DFont* font = MakeFont(text_test::Gothic(8, SHIFTJIS_CHARSET));
  ASSERT_TRUE(font);
  ASSERT_EQ(font->shared->emWidth, 8);
  const std::string text = "{0a}{0a}";
  const float scale[2] = {2.0f, 2.0f};
  const auto pixels = Frame([&] {
    font->Draw(20.0f, 20.0f, nullptr, 0, text.data(), text.data() + text.size(), scale, 0,
               0xFFFFFFFF, nullptr, nullptr, nullptr);
  });
  const int side = std::min(font->shared->emWidth, font->shared->cellHeight);
  const int top = 20 + font->shared->baselineOffset + (font->shared->cellHeight - side) / 2;
  // Each icon is s x 2 wide and the pen moves one em x 2.
  EXPECT_EQ(pixels[static_cast<size_t>(top + side) * kWidth + 20 + side], 0x00FF00u);
  EXPECT_EQ(pixels[static_cast<size_t>(top + side) * kWidth + 20 + 16 + side], 0x00FF00u);
  EXPECT_EQ(Lit(pixels, 52, 0, kWidth, kHeight), 0);

  // An icon after a glyph keeps the sheet's colours, not the glyphs' white stage constant.
  const std::string after_glyph = "A{0a}";
  const int pen = 20 + 2 * Measure(font, "A", 0).cx;
  const auto coloured = Frame([&] {
    font->Draw(20.0f, 20.0f, nullptr, 0, after_glyph.data(), after_glyph.data() + after_glyph.size(), scale, 0,
               0xFFFFFFFF, nullptr, nullptr, nullptr);
  });
  EXPECT_EQ(coloured[static_cast<size_t>(top + side) * kWidth + pen + side], 0x00FF00u);

  // Hidden icons still move the pen.
  const std::string hidden = "{0a}";
  D3DCOLOR current = 0;
  const auto none = Frame([&] {
    font->Draw(20.0f, 20.0f, nullptr, 0, hidden.data(), hidden.data() + hidden.size(), nullptr,
               kMarkupHideIcons, 0xFFFFFFFF, nullptr, &current, nullptr);
  });
  EXPECT_EQ(Lit(none, 0, 0, kWidth, kHeight), 0);
  font->Release();
}

}  // namespace
