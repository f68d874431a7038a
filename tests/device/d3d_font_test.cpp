// The glyph cache on a headless device: description rules, sharing, the ASCII sheet, FIFO
// recycling of glyph slots, metrics for layout, and glyph pixels where layout expects them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/text/d3d_font.h"
#include "device/text/d3d_font_registry.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/text/gdiplus_layer.h"
#include "platform/gfx/d3d9/texture.h"
#include "tests/support/headless_device.h"

namespace {

// Checks the glyph cache from both ends: plain functions that normalise a description or pick a
// size, tested without a device, and whole fonts created on a headless one. Description() builds a
// request, CreateD3DFont turns it into a font, and the assertions then look inside font->shared,
// which holds the slots, metrics and textures that equal fonts have in common. Glyph() puts a
// character into a slot, and AlphaAt() reads the result back texel by texel. The font list is
// shared by the whole process, so it is read under FontLock() and emptied after each fixture test.
D3DFont::SDescription Description(const char* face, int32_t height, uint32_t flags,
                                  uint8_t charset = SHIFTJIS_CHARSET) {
  D3DFont::SDescription d{};
  d.logFont.lfHeight = height;
  d.logFont.lfWeight = 400;
  d.logFont.lfCharSet = charset;
  d.logFont.lfQuality = 5;
  std::strncpy(d.logFont.lfFaceName, face, sizeof d.logFont.lfFaceName - 1);
  d.verticalRatio = 0.0f;
  d.flags = flags;
  return d;
}

// A double-byte character code as the cache keys it: lead byte low, trail byte high.
uint16_t Code(const char* cp932) {
  // Read as unsigned, because a lead byte of 0x80 or more would otherwise sign-extend and fill the
  // high half of the code. The bytes 0x82 0xA0 give 0xA082.
  const auto* bytes = reinterpret_cast<const unsigned char*>(cp932);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A negative height comes out positive and the width is half of it: -30 gives 30 and 15. Quality 5
// becomes plain antialiasing, while an explicit request for no antialiasing is kept.
TEST(D3DFontDescription, NormalisationAndCacheSizes) {
  D3DFont::SDescription d = Description("ＭＳ ゴシック", -30, 0);
  d.logFont.lfQuality = 5;
  D3DFont::SDescription n = NormaliseFontDescription(d);
  EXPECT_EQ(n.logFont.lfHeight, 30);
  EXPECT_EQ(n.logFont.lfWidth, 15);
  EXPECT_EQ(n.logFont.lfQuality, ANTIALIASED_QUALITY);
  d.logFont.lfQuality = NONANTIALIASED_QUALITY;
  // Half of 1 truncates to 0, which GDI would take as "choose a width yourself", so the expected
  // width is held at 1.
  d.logFont.lfHeight = 1;
  n = NormaliseFontDescription(d);
  EXPECT_EQ(n.logFont.lfQuality, NONANTIALIASED_QUALITY);
  EXPECT_EQ(n.logFont.lfWidth, 1);

  // Pitch from the font: a proportional face gets no sheet and own advances; a fixed one neither.
  EXPECT_EQ(NormaliseFontDescription(Description("ＭＳ Ｐゴシック", 24, 0x4)).flags, 0x3u);
  // Bit 0x4 is used up by the lookup, whatever the answer. Bit 0x2 set by the caller survives it
  // on a fixed-pitch face: 0x6 becomes 0x2.
  EXPECT_EQ(NormaliseFontDescription(Description("ＭＳ ゴシック", 24, 0x4)).flags, 0x0u);
  EXPECT_EQ(NormaliseFontDescription(Description("ＭＳ ゴシック", 24, 0x6)).flags, 0x2u);

  // 25 / 20 + 0.6 = 1.85 falls short of 2 and stays at 256, while three pixels more reach the next
  // size. Very tall fonts stop at 2048, and a non-zero second argument asks for more room: height
  // 12 already gets 512.
  EXPECT_EQ(DefaultGlyphCacheSize(25, 0), 256u);
  EXPECT_EQ(DefaultGlyphCacheSize(28, 0), 512u);   // 28 / 20 + 0.6 = 2.0
  EXPECT_EQ(DefaultGlyphCacheSize(500, 0), 2048u);
  EXPECT_EQ(DefaultGlyphCacheSize(12, 1), 512u);
  EXPECT_EQ(DefaultGlyphCacheSize(38, 2), 1024u);
  EXPECT_EQ(DefaultGlyphCacheSize(400, 2), 2048u);
}

// The level is 60 up to height 25, then grows by 4 a pixel: 30 gives 60 + 5 * 4 = 80 and 34 gives
// 96. From 35 on it drops to 0, as it does for weight 700 or quality 3 at a height that would
// otherwise get 60.
TEST(D3DFontDescription, ContrastRisesWithHeightUntil35) {
  struct Case {
    int height, weight, quality, level;
  };
  const Case cases[] = {
      {12, 400, 4, 60}, {25, 400, 4, 60}, {26, 400, 4, 64}, {30, 400, 4, 80},
      {34, 400, 4, 96}, {35, 400, 4, 0},  {20, 700, 4, 0},  {20, 400, 3, 0},
  };
  for (const Case& c : cases) {
    LOGFONTA font{};
    font.lfHeight = c.height;
    font.lfWeight = c.weight;
    font.lfQuality = static_cast<uint8_t>(c.quality);
    EXPECT_EQ(GlyphContrastLevel(font), c.level) << c.height;
  }
}

class D3DFontTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 120));
    GDIPLUS::Initialize();
  }
  // Takes things down in the reverse of SetUp: fonts go while the device and the GDI+ layer still
  // exist. It also collects fonts left by a test that stopped at a failed ASSERT, so the list
  // counts of the next test start from zero.
  void TearDown() override {
    DestroyAllFonts();
    GDIPLUS::Terminate();
    HeadlessDeviceTest::TearDown();
  }

  // The coverage-like alpha of a texel of the working texture (or the single texture).
  static int AlphaAt(D3DTexture* texture, D3DFORMAT format, int x, int y) {
    IDirect3DTexture9* plain = texture->Texture2D();
    D3DLOCKED_RECT locked{};
    // Locking a rectangle of one texel makes pBits point at that texel, so no pitch arithmetic is
    // needed.
    platform::win::RECT one{x, y, x + 1, y + 1};
    // -1 lies outside the 0 to 255 of a real alpha: it fails a comparison with 0 and is not
    // counted as ink by "> 128".
    if (FAILED(plain->LockRect(0, &locked, &one, D3DLOCK_READONLY))) return -1;
    const auto* p = static_cast<const uint8_t*>(locked.pBits);
    int alpha = -1;
    // Texels are little-endian, so alpha sits in the last byte of the wider formats, or in the
    // upper four bits of it. Multiplying by 17 spreads four bits over the full range: 15 becomes
    // 255, and 8 becomes 136, the lowest step that passes the ink threshold of 128. An unlisted
    // format leaves -1.
    switch (format) {
      case D3DFMT_A8: alpha = p[0]; break;
      case D3DFMT_A8L8: alpha = p[1]; break;
      case D3DFMT_A4L4: alpha = (p[0] >> 4) * 17; break;
      case D3DFMT_A8R8G8B8: alpha = p[3]; break;
      case D3DFMT_A4R4G4B4: alpha = (p[1] >> 4) * 17; break;
      default: break;
    }
    plain->UnlockRect(0);
    return alpha;
  }

  // A pair may have no working texture; then the video texture is the one that can be read.
  static D3DTexture* WorkTexture(const GlyphTexturePair& pair) {
    return pair.Work() ? pair.Work() : pair.Video();
  }
};

// A shared object is reused when the description matches and its cache is large enough, so the
// request for 512 cannot use the one of 256.
TEST_F(D3DFontTest, EqualDescriptionsShareAndALargerCacheBuildsAnew) {
  D3DFont::SDescription d = Description("ＭＳ ゴシック", 20, 0);
  D3DFont* a = nullptr;
  D3DFont* b = nullptr;
  D3DFont* c = nullptr;
  ASSERT_EQ(CreateD3DFont(&d, &a, 256), S_OK);
  ASSERT_EQ(CreateD3DFont(&d, &b, 256), S_OK);
  ASSERT_EQ(CreateD3DFont(&d, &c, 512), S_OK);
  EXPECT_EQ(a->shared, b->shared);
  EXPECT_NE(a->shared, c->shared);
  EXPECT_EQ(c->shared->cacheSize, 512u);
  D3DFont* d2 = nullptr;  // a smaller request may use the larger cache
  D3DFont::SDescription other = Description("ＭＳ ゴシック", 20, 0);
  // The ratio is the one field that differs from d, and that is enough for a shared object of its
  // own.
  other.verticalRatio = 0.1f;
  ASSERT_EQ(CreateD3DFont(&other, &d2, 256), S_OK);
  EXPECT_NE(d2->shared, a->shared);
  {
    // The list counts fonts, not shared objects, so a and b are two entries. The block ends the
    // lock before the Release calls change the list.
    platform::sync::LockGuard guard(FontLock());
    EXPECT_EQ(FontList().size(), 4u);
  }
  a->Release();
  b->Release();
  c->Release();
  d2->Release();
  platform::sync::LockGuard guard(FontLock());
  EXPECT_TRUE(FontList().empty());
}

TEST_F(D3DFontTest, AsciiSheetHoldsEveryPrintableCharacterInItsRectangle) {
  // The last argument sets character set 0 and the flags leave the sheet enabled; together they
  // produce a font that draws from the sheet alone.
  D3DFont::SDescription d = Description("ＭＳ ゴシック", 20, 0, 0);
  D3DFont* font = nullptr;
  ASSERT_EQ(CreateD3DFont(&d, &font, 0), S_OK);
  auto& shared = *font->shared;
  ASSERT_TRUE(shared.sheet);
  EXPECT_FALSE(shared.cache.Valid());  // character set 0 with a sheet: no glyph cache
  const int side = static_cast<int>(shared.sheet->Size());
  // The 95 entries run from the space, 0x20, to '~', 0x7E, so a character's index is its code
  // minus 0x20. Even the space at index 0 must have a rectangle more than 2 texels wide.
  for (int i = 0; i < 95; ++i) {
    const auto& r = shared.asciiMetrics[i];
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, side);
    EXPECT_LE(r.bottom, side);
    EXPECT_GT(r.right - r.left, 2) << i;
  }
  // 'W' (0x57) has ink inside its rectangle.
  const auto& w = shared.asciiMetrics[0x57 - 0x20];
  D3DTexture* texture = WorkTexture(*shared.sheet);
  // Counts texels above half alpha, so faint antialiased edges do not pass for a drawn letter.
  int inked = 0;
  for (int y = w.top; y < w.bottom; ++y)
    for (int x = w.left; x < w.right; ++x)
      inked += AlphaAt(texture, shared.sheet->Format(), x, y) > 128;
  EXPECT_GT(inked, 10);
  // A fixed-pitch face: every letter's metric width is the same.
  EXPECT_EQ(shared.asciiMetrics['i' - 0x20].right - shared.asciiMetrics['i' - 0x20].left,
            shared.asciiMetrics['W' - 0x20].right - shared.asciiMetrics['W' - 0x20].left);
  font->Release();
}

TEST_F(D3DFontTest, MetricsForLayout) {
  D3DFont::SDescription d = Description("ＭＳ ゴシック", 24, 0x1);
  D3DFont* font = nullptr;
  ASSERT_EQ(CreateD3DFont(&d, &font, 256), S_OK);
  auto& shared = *font->shared;
  EXPECT_FALSE(shared.sheet);
  EXPECT_EQ(shared.emWidth, 24);
  EXPECT_GE(shared.cellHeight, 24);
  EXPECT_EQ(shared.asciiCellHeight, shared.cellHeight);
  // Whole cells only: both divisions drop the remainder, so 256 / 24 gives 10 columns and the last
  // 16 texels of each row stay unused.
  EXPECT_EQ(shared.slots.size(), static_cast<size_t>((256 / 24) * (256 / shared.cellHeight)));
  EXPECT_EQ(shared.baselineOffset, 0);  // the reference face itself
  // Without a sheet the ASCII metrics are measured boxes at the origin: 'A' is half an em + 2.
  EXPECT_EQ(shared.asciiMetrics['A' - 0x20].left, 0);
  // The half em is 12, and the measured box is 2 wider than the advance of the same letter checked
  // below.
  EXPECT_EQ(shared.asciiMetrics['A' - 0x20].right, 12 + 2);
  // Advances: full-width kana one em, half-width ASCII half an em, the ideographic space an em.
  const int kana = shared.Glyph(Code("あ"));
  // Must stop here on failure, since a negative slot would index outside the vector.
  ASSERT_GE(kana, 0);
  EXPECT_FLOAT_EQ(shared.slots[kana].advance, 24.0f);
  const int letter = shared.Glyph('A');
  EXPECT_FLOAT_EQ(shared.slots[letter].advance, 12.0f);
  const int space = shared.Glyph(' ');
  EXPECT_FLOAT_EQ(shared.slots[space].advance, 12.0f);
  const int wideSpace = shared.Glyph(Code("　"));
  EXPECT_FLOAT_EQ(shared.slots[wideSpace].advance, 24.0f);

  D3DFont::SDescription bold = Description("ＭＳ ゴシック", 24, 0x1);
  // Weight 700 widens the em by one, 24 to 25, and turns contrast off; at weight 400 this height
  // would have level 60.
  bold.logFont.lfWeight = 700;
  D3DFont* heavy = nullptr;
  ASSERT_EQ(CreateD3DFont(&bold, &heavy, 256), S_OK);
  EXPECT_EQ(heavy->shared->emWidth, 25);
  EXPECT_EQ(heavy->shared->contrast, 0);

  D3DFont::SDescription mincho = Description("ＭＳ 明朝", 24, 0x1);
  D3DFont* other = nullptr;
  ASSERT_EQ(CreateD3DFont(&mincho, &other, 256), S_OK);
  // Another face is shifted to line up with the reference face, by at most 3 pixels in either
  // direction.
  EXPECT_LE(std::abs(other->shared->baselineOffset), 3);
  other->Release();
  heavy->Release();
  font->Release();
}

TEST_F(D3DFontTest, GlyphSlotsAreRecycledFirstInFirstOut) {
  // A 40-pixel cache of a 20-pixel font holds 2 x 1 or 2 x 2 cells; use the real count.
  D3DFont::SDescription d = Description("ＭＳ ゴシック", 20, 0x1);
  D3DFont* font = nullptr;
  ASSERT_EQ(CreateD3DFont(&d, &font, 40), S_OK);
  auto& shared = *font->shared;
  ASSERT_GE(shared.slots.size(), 1u);
  // The cache is reshaped by hand to make eviction predictable. Slot count, em width and cell
  // height have to agree, or a slot's cell would fall outside the texture: 4 * 10 = 40 across and
  // one row of 20.
  shared.slots.resize(4);  // four slots, as in a tiny cache
  for (auto& slot : shared.slots) slot = {};
  shared.emWidth = 10;  // four cells of 10 across the 40-pixel texture
  shared.cellHeight = 20;
  const char* kana[] = {"あ", "い", "う", "え", "お"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shared.Glyph(Code(kana[i])), i);
  // A new glyph gets age 0x7FFE and each later insertion takes one off the older ones, so the
  // first of four stands at 0x7FFE - 3 = 0x7FFB. The lowest age marks the next slot to reuse.
  EXPECT_EQ(shared.slots[0].age, 0x7FFB);
  EXPECT_EQ(shared.slots[1].age, 0x7FFC);
  EXPECT_EQ(shared.slots[2].age, 0x7FFD);
  EXPECT_EQ(shared.slots[3].age, 0x7FFE);
  EXPECT_EQ(shared.Glyph(Code(kana[1])), 1);  // a hit ages nothing
  EXPECT_EQ(shared.slots[3].age, 0x7FFE);
  EXPECT_EQ(shared.Glyph(Code(kana[4])), 0);  // the first one in goes first
  EXPECT_EQ(shared.slots[0].code, Code(kana[4]));
  EXPECT_EQ(shared.slots[1].age, 0x7FFB);
  EXPECT_EQ(shared.slots[3].age, 0x7FFD);
  // FindGlyph only looks: the miss returns -1 and loads nothing, as the next call still has to
  // take a slot.
  EXPECT_EQ(shared.FindGlyph(Code(kana[0])), -1);
  // Slot 1 is now the oldest and is given up although its glyph was asked for a moment ago. With
  // least-recently-used eviction it would have been slot 2.
  EXPECT_EQ(shared.Glyph(Code(kana[0])), 1);
  font->Release();
}

TEST_F(D3DFontTest, JapaneseGlyphsLandInTheirCellsAndReachTheDeviceTexture) {
  D3DFont::SDescription d = Description("ＭＳ ゴシック", 24, 0x1);
  D3DFont* font = nullptr;
  ASSERT_EQ(CreateD3DFont(&d, &font, 256), S_OK);
  auto& shared = *font->shared;
  const char* line[] = {"日", "本", "語", "の", "文"};
  std::vector<int> slots;
  // Five different characters in an empty cache take slots 0 to 4 in order, which the check of the
  // left edges relies on. All fit in the first row, as it has ten columns.
  for (const char* c : line) slots.push_back(shared.Glyph(Code(c)));
  EXPECT_TRUE(shared.dirty);
  ASSERT_EQ(shared.UploadCache(), S_OK);
  EXPECT_FALSE(shared.dirty);

  D3DTexture* texture = WorkTexture(shared.cache);
  const D3DFORMAT format = shared.cache.Format();
  for (size_t i = 0; i < slots.size(); ++i) {
    const auto& r = shared.slots[slots[i]].rect;
    EXPECT_EQ(r.left, static_cast<int>(i) * 24);
    EXPECT_EQ(r.top, 0);
    int inked = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) inked += AlphaAt(texture, format, x, y) > 128;
    EXPECT_GT(inked, 20) << i;
  }
  // Cells past the last glyph stay empty.
  const int emptyLeft = 5 * 24;
  // The sixth cell covers x from 120 to 143. Ink there would mean that a glyph was drawn beyond
  // its own cell.
  for (int y = 0; y < shared.cellHeight; ++y)
    for (int x = emptyLeft; x < emptyLeft + 24; ++x)
      ASSERT_EQ(AlphaAt(texture, format, x, y), 0) << x << "," << y;
  font->Release();
}

TEST_F(D3DFontTest, DestroyAllFontsEmptiesTheListAndRestoreReuploads) {
  D3DFont::SDescription d = Description("ＭＳ ゴシック", 18, 0x1);
  D3DFont* font = nullptr;
  ASSERT_EQ(CreateD3DFont(&d, &font, 0), S_OK);
  font->shared->Glyph(Code("字"));
  // Takes the arguments of a reset callback: phase 1, after the reset, with success. The glyph
  // added above made the cache dirty, so a cleared flag shows that it was uploaded.
  RestoreFontTextures(1, 1, nullptr);
  EXPECT_FALSE(font->shared->dirty);
  // A weak pointer watches the shared object without keeping it alive. The test does not release
  // font afterwards, because DestroyAllFonts has already disposed of it.
  std::weak_ptr<D3DFont::SSharedObject> weak = font->shared;
  DestroyAllFonts();
  EXPECT_TRUE(weak.expired());
  platform::sync::LockGuard guard(FontLock());
  EXPECT_TRUE(FontList().empty());
}

// Names are tried in order and the first installed one wins, so "Whatever" is not reached. The
// last name is returned without a lookup, which is why "Fallback Face" comes back although nothing
// shows it to be installed. With no names the result is null.
TEST(FindInstalledFont, TheLastNameIsTheUntestedFallback) {
  const char* names[] = {"No Such Face", "ＭＳ 明朝", "Whatever"};
  EXPECT_STREQ(FindInstalledFont(names, 3), "ＭＳ 明朝");
  const char* none[] = {"No Such Face", "Fallback Face"};
  EXPECT_STREQ(FindInstalledFont(none, 2), "Fallback Face");
  EXPECT_EQ(FindInstalledFont(names, 0), nullptr);
}

}  // namespace
