/*
 * Follows text from a face name to pixels: names resolve to installed families, OpenFont opens a
 * font from a request, and its metrics, advances, drawn coverage and string boxes are measured.
 * FindInk reduces a bitmap to the bounds and values of its ink, so the raster tests compare
 * geometry and grey levels instead of stored images. The log sink and the captured lines are
 * shared by the whole process, so a CapturedTextLog has to be alive while a test gathers lines.
 * The expected numbers rely on the IPA fonts being installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/face_names.h"
#include "platform/text/font.h"
#include "platform/text/string_layout.h"
#include "platform/text/text_log.h"

namespace {

using namespace platform::text;

// In C++20 a u8 literal consists of char8_t and does not convert to std::string, so its bytes are
// read through a char pointer, which may alias any object.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The sink is a plain function with no context argument, so the captured lines have to live in a
// global.
std::vector<std::string> g_logged;
void CaptureLog(const std::string& line) { g_logged.push_back(line); }

class CapturedTextLog {
 public:
  // Lines left by an earlier capture are dropped, so each test sees only what is logged during its
  // own.
  CapturedTextLog() : previous_(SetTextLogSink(&CaptureLog)) { g_logged.clear(); }
  // Putting the former sink back keeps later tests from logging into the capture.
  ~CapturedTextLog() { SetTextLogSink(previous_); }

 private:
  TextLogSink previous_;
};

// Narrow literals of the tests are code page 932, as the game's font descriptions are.
std::unique_ptr<Font> OpenFont(const char* face, int height, bool antialiased = true,
                               int weight = 400, bool italic = false) {
  FontRequest request;
  request.faceName = face;
  request.height = height;
  request.weight = weight;
  request.italic = italic;
  request.antialiased = antialiased;
  FontError error;
  auto font = Font::Open(request, &error);
  // This check does not end the test, and a null font is still returned, so callers assert the
  // pointer before they use it.
  EXPECT_TRUE(font) << FontErrorText(error);
  return font;
}

struct InkBox {
  // The bounds start reversed so that the first inked pixel sets all four. Without ink they stay
  // reversed and mean nothing, so check inked before reading them.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int inked = 0;
  std::vector<int> values;
};

InkBox FindInk(const CoverageBitmap& bitmap) {
  InkBox box;
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      int v = bitmap.at(x, y);
      if (!v) continue;
      ++box.inked;
      box.left = std::min(box.left, x);
      // Right and bottom are one past the ink: a single pixel at x = 7 gives left 7 and right 8, a
      // width of 1.
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
      box.values.push_back(v);
    }
  return box;
}

TEST(TextFaceNames, WindowsJapaneseFacesMapToTheirStandIns) {
  struct Case {
    const char8_t* name;
    const char* family;
  };
  // One spelling uses an ideographic space and another is all lower case, so the lookup has to
  // ignore both differences.
  const Case cases[] = {
      {u8"ＭＳ ゴシック", "IPAGothic"},    {u8"MS Gothic", "IPAGothic"},
      {u8"ＭＳ　ゴシック", "IPAGothic"},   {u8"ms gothic", "IPAGothic"},
      {u8"ＭＳ Ｐゴシック", "IPAPGothic"}, {u8"MS PGothic", "IPAPGothic"},
      {u8"MS UI Gothic", "IPAPGothic"},    {u8"メイリオ", "IPAPGothic"},
      {u8"Meiryo", "IPAPGothic"},          {u8"游ゴシック", "IPAPGothic"},
      {u8"ＭＳ 明朝", "IPAMincho"},        {u8"MS Mincho", "IPAMincho"},
      {u8"ＭＳ Ｐ明朝", "IPAPMincho"},     {u8"BIZ UDゴシック", "BIZ UDGothic"},
  };
  for (const Case& c : cases) {
    const auto& families = StandInFamilies(Utf8(c.name));
    ASSERT_FALSE(families.empty()) << Utf8(c.name);
    // Only the first choice is pinned down; further families in the list may change freely.
    EXPECT_EQ(families.front(), c.family) << Utf8(c.name);
  }
  EXPECT_TRUE(StandInFamilies("Comic Sans MS").empty());
}

TEST(TextFaceNames, ResolutionLogsOncePerNameAndUnknownFacesFallBack) {
  CapturedTextLog log;
  ResolvedFace gothic = ResolveFaceName("ＭＳ ゴシック");
  EXPECT_EQ(gothic.family, "IPAGothic");
  EXPECT_FALSE(gothic.fallback);
  ResolveFaceName("ＭＳ ゴシック");
  ResolvedFace unknown = ResolveFaceName("No Such Face 7");
  EXPECT_TRUE(unknown.fallback);
  EXPECT_EQ(unknown.family, kDefaultJapaneseFamily);
  ResolvedFace empty = ResolveFaceName("");
  EXPECT_EQ(empty.family, kDefaultJapaneseFamily);
  ResolvedFace direct = ResolveFaceName("IPAMincho");
  EXPECT_EQ(direct.family, "IPAMincho");
  EXPECT_FALSE(direct.fallback);

  // The faces were requested in code page 932 but the log is searched in UTF-8, hence the
  // converted name.
  size_t gothicLines = 0;
  for (const std::string& line : g_logged)
    if (line.find(Utf8(u8"\"ＭＳ ゴシック\" -> IPAGothic")) != std::string::npos) ++gothicLines;
  // The name may have been resolved (and logged) by an earlier test of this process.
  EXPECT_LE(gothicLines, 1u);
  // Names are logged once per process, so no other test may resolve this one first, or there would
  // be nothing left to capture.
  bool fallbackLogged = false;
  for (const std::string& line : g_logged)
    fallbackLogged |= line == "Font face \"No Such Face 7\" is not installed; IPAGothic stands in";
  EXPECT_TRUE(fallbackLogged);
  EXPECT_TRUE(IsFaceAvailable("ＭＳ 明朝"));
  EXPECT_FALSE(IsFaceAvailable("No Such Face 7"));
}

TEST(TextFontMetrics, CellAndEmHeightsFollowTheSignOfTheHeight) {
  for (int size : {12, 16, 25, 33, 48}) {
    // A negative height asks for the em size and a positive one for the whole cell. At 16 the
    // first font has an em of 16 and a cell at least that tall, the second a cell of 16 and an em
    // of at most 16.
    auto em = OpenFont("ＭＳ ゴシック", -size);
    auto cell = OpenFont("ＭＳ ゴシック", size);
    ASSERT_TRUE(em && cell);
    const FontMetrics& e = em->Metrics();
    const FontMetrics& c = cell->Metrics();
    EXPECT_EQ(e.emHeight, size);
    EXPECT_EQ(e.cellHeight, e.ascent + e.descent);
    EXPECT_EQ(e.internalLeading, e.cellHeight - size);
    EXPECT_GE(e.internalLeading, 0);
    EXPECT_EQ(c.cellHeight, size) << size;
    EXPECT_EQ(c.ascent + c.descent, size);
    EXPECT_LE(c.emHeight, size);
    EXPECT_NEAR(c.internalLeading, size - c.emHeight, 1.0);
    EXPECT_GE(e.lineSpacing, e.cellHeight - 1);
    EXPECT_NEAR(e.baseline, e.ascent, 0.5);
  }
}

TEST(TextFontMetrics, FixedAndVariablePitchFacesAreTold) {
  auto gothic = OpenFont("ＭＳ ゴシック", -20);
  auto pgothic = OpenFont("ＭＳ Ｐゴシック", -20);
  ASSERT_TRUE(gothic && pgothic);
  EXPECT_FALSE(gothic->Metrics().variablePitch);
  EXPECT_TRUE(pgothic->Metrics().variablePitch);
  // At an em of 20 a full-width character advances 20 and a half-width one 10, so the mixed string
  // gives 10 + 20 + 10 = 40.
  EXPECT_FLOAT_EQ(gothic->Advance(U'あ'), 20.0f);
  EXPECT_FLOAT_EQ(gothic->Advance(U'A'), 10.0f);
  EXPECT_FLOAT_EQ(gothic->Advance(L"AあB"), 40.0f);
  EXPECT_NE(pgothic->Advance(U'i'), pgothic->Advance(U'W'));
}

TEST(TextFontMetrics, ImpossibleSizesAreRefused) {
  // INT32_MIN has no positive counterpart in 32 bits, so the size check must not depend on
  // negating the height first.
  for (int height : {1001, -1001, INT32_MIN, INT32_MAX}) {
    FontRequest request;
    request.faceName = "ＭＳ ゴシック";
    request.height = height;
    // Starting from kNone proves that Open itself wrote the reason.
    FontError error = FontError::kNone;
    EXPECT_FALSE(Font::Open(request, &error)) << height;
    EXPECT_EQ(error, FontError::kBadSize);
  }
}

TEST(TextFontMetrics, SyntheticBoldWidensAndSyntheticItalicKeepsAdvances) {
  auto regular = OpenFont("ＭＳ ゴシック", -24);
  auto bold = OpenFont("ＭＳ ゴシック", -24, true, 700);
  auto italic = OpenFont("ＭＳ ゴシック", -24, true, 400, true);
  ASSERT_TRUE(regular && bold && italic);
  EXPECT_TRUE(bold->SyntheticBold());
  EXPECT_TRUE(italic->SyntheticItalic());
  // Thickening adds one pixel to the advance, 24 to 25 here, while slanting leaves it alone.
  EXPECT_FLOAT_EQ(bold->Advance(U'あ'), regular->Advance(U'あ') + 1);
  EXPECT_FLOAT_EQ(italic->Advance(U'あ'), regular->Advance(U'あ'));

  CoverageBitmap plain(64, 40), thick(64, 40);
  regular->Draw(plain, 8, 4, L"l");
  bold->Draw(thick, 8, 4, L"l");
  auto total = [](const InkBox& box) {
    long sum = 0;
    for (int v : box.values) sum += v;
    return sum;
  };
  // The margin equals ten fully covered pixels, so a slight difference in smoothing cannot pass
  // for bold.
  EXPECT_GT(total(FindInk(thick)), total(FindInk(plain)) + 255 * 10);
}

TEST(TextFontRaster, GlyphsLandInsideTheirCells) {
  struct Case {
    const wchar_t* text;
    float advance;
  };
  for (Case c : {Case{L"A", 16}, Case{L"あ", 32}}) {
    auto font = OpenFont("ＭＳ ゴシック", -32);
    ASSERT_TRUE(font);
    const FontMetrics& m = font->Metrics();
    CoverageBitmap bitmap(100, 80);
    const int x = 20, y = 10;
    font->Draw(bitmap, x, y, c.text);
    InkBox ink = FindInk(bitmap);
    // Besides proving that something was drawn, this keeps the reversed bounds of an empty box out
    // of the checks below.
    ASSERT_GT(ink.inked, 20) << c.advance;
    EXPECT_GE(ink.left, x);
    // The extra pixel leaves room for smoothing at the right edge.
    EXPECT_LE(ink.right, x + c.advance + 1);
    EXPECT_GE(ink.top, y);
    EXPECT_LE(ink.bottom, y + m.cellHeight);
    // Both sit on the baseline: their lowest ink is within a pixel or two of it.
    EXPECT_NEAR(ink.bottom, y + m.ascent, 3) << c.advance;
  }
}

TEST(TextFontRaster, AntialiasedGivesGreysAndOneBitGivesOnlyFullCoverage) {
  auto smooth = OpenFont("ＭＳ 明朝", -24, true);
  auto sharp = OpenFont("ＭＳ 明朝", -24, false);
  ASSERT_TRUE(smooth && sharp);
  CoverageBitmap a(80, 40), b(80, 40);
  smooth->Draw(a, 4, 4, L"永あA");
  sharp->Draw(b, 4, 4, L"永あA");
  InkBox greys = FindInk(a), bits = FindInk(b);
  ASSERT_GT(bits.inked, 0);
  for (int v : bits.values) ASSERT_EQ(v, 255);
  int partial = 0;
  // FindInk skips zeros, so whatever is below 255 here is partial coverage.
  for (int v : greys.values) partial += v < 255;
  EXPECT_GT(partial, greys.inked / 5);
  // Grid-fitted fonts advance by whole pixels.
  EXPECT_EQ(sharp->Advance(U'A'), static_cast<int>(sharp->Advance(U'A')));
}

TEST(TextFontRaster, BlackInkErasesWhatWhiteInkDrew) {
  auto font = OpenFont("ＭＳ ゴシック", -20, false);
  ASSERT_TRUE(font);
  CoverageBitmap bitmap(40, 30);
  font->Draw(bitmap, 2, 2, L"亜");
  ASSERT_GT(FindInk(bitmap).inked, 0);
  // Ink value 0 at the same place hits the same pixels again. The font is one-bit, so each pixel
  // is either fully covered or untouched and no grey edge has to be considered.
  font->Draw(bitmap, 2, 2, L"亜", 0);
  EXPECT_EQ(FindInk(bitmap).inked, 0);
}

TEST(TextStringLayout, BoxesCarryPaddingAndLeaveTrailingSpaceOut) {
  auto font = OpenFont("ＭＳ ゴシック", -24);
  ASSERT_TRUE(font);
  StringLayout layout = LayoutString(*font, L"Aあ ", false);
  EXPECT_FLOAT_EQ(layout.padding, 4.0f);
  // The trailing space is not measured, which leaves two of three characters and a width of 4 + 12
  // + 24 + 4 = 44.
  EXPECT_EQ(layout.measured, 2u);
  EXPECT_FLOAT_EQ(layout.box.width, 4 + 12 + 24 + 4);
  EXPECT_FLOAT_EQ(layout.box.height, font->Metrics().lineSpacing);
  LayoutBox second = CharacterRangeBox(layout, 1, 1);
  // The second character starts after the padding and the half-width A: 4 + 12 = 16.
  EXPECT_FLOAT_EQ(second.x, 16.0f);
  EXPECT_FLOAT_EQ(second.width, 24.0f);
  // Index 2 is the unmeasured trailing space, so it has no box.
  EXPECT_TRUE(CharacterRangeBox(layout, 2, 1).empty());
  EXPECT_TRUE(CharacterRangeBox(LayoutString(*font, L" ", false), 0, 1).empty());
  EXPECT_FLOAT_EQ(LayoutString(*font, L" ", true).box.width, 4 + 12 + 4);
  // The ideographic space counts as trailing space too, so only the padding on both sides is left.
  EXPECT_FLOAT_EQ(LayoutString(*font, L"\x3000", false).box.width, 8.0f);
}

}  // namespace
