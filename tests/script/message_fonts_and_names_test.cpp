/*
 * Checks how a speaker's name is looked up and formatted, how layer fonts are compared and cached,
 * and how a plane's alpha is set. Name records are built as 72-byte images and then take one of
 * two ways: straight through the parser, or through a data file that the lookup reads. The lookup
 * keeps its table between calls, so the name fixture forgets it around each test. The font tests
 * work on global state too, text slot 0 and the font cache, and reset it themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/graphics/planes/d3d_plane.h"
#include "script/message/layer_fonts.h"
#include "script/message/message_layers.h"
#include "script/message/speaker_names.h"
#include "tests/script/script_test_host.h"

namespace {

// Packs one record: key at byte 0, format at 32, indent at 64, colour at 68. Short strings are
// padded with zeros. Text of 32 bytes or more is cut to fill its field and leaves no terminator,
// which the unterminated case relies on.
std::string NameRecord(const std::string& key, const std::string& format, int32_t indent, uint32_t colour) {
  std::string record(72, '\0');
  std::memcpy(record.data(), key.data(), std::min<size_t>(key.size(), 32));
  std::memcpy(record.data() + 32, format.data(), std::min<size_t>(format.size(), 32));
  std::memcpy(record.data() + 64, &indent, 4);
  std::memcpy(record.data() + 68, &colour, 4);
  return record;
}

std::vector<SpeakerNameRecord> Parse(const std::string& bytes) {
  return ParseSpeakerNames(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class SpeakerNamesTest : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // Without this a table loaded by an earlier test would be found, and a file written in the
    // test body would not be read.
    ForgetSpeakerNames();
  }
  void TearDown() override {
    ForgetSpeakerNames();
    ScriptHostTest::TearDown();
  }
};

TEST_F(SpeakerNamesTest, WithoutTheFileNamesShowPlainAndWhite) {
  const SpeakerNameRecord& record = FindSpeakerName("Anyone");
  EXPECT_EQ(FormatSpeakerName(record, "Anyone"), "Anyone");
  EXPECT_EQ(record.indent, 0);
  EXPECT_EQ(record.colour, 0xFFFFFFFFu);
  // Comparing addresses shows that a null name and an unknown one get the same stored default
  // record.
  EXPECT_EQ(&FindSpeakerName(nullptr), &record);
}

TEST_F(SpeakerNamesTest, LaterRecordsMatchExactlyAndTheFirstIsTheDefault) {
  program_.write("data/mainName.dat", NameRecord("*", "%s", 0, 0xFFFFFFFF) + NameRecord("A", "[%s]", 2, 0xFF00FF00));
  EXPECT_EQ(FindSpeakerName("A").format, "[%s]");
  EXPECT_EQ(FindSpeakerName("A").indent, 2);
  // Keys are compared with case, so "a" misses "A" and falls back to the first record.
  EXPECT_EQ(FindSpeakerName("a").key, "*");
  EXPECT_EQ(FindSpeakerName(nullptr).key, "*");
}

TEST_F(SpeakerNamesTest, PartialAndUnterminatedRecords) {
  // 72 + 28 = 100 bytes: one whole record, and the 28 bytes left over are dropped.
  EXPECT_EQ(Parse(NameRecord("A", "%s", 0, 0) + std::string(28, 'x')).size(), 1u);  // 100 bytes
  EXPECT_EQ(Parse(std::string(71, 'x')).front().key, "*");  // too short: built-in default
  // Neither text field holds a zero byte here. The parser has to stop at the field width, or the
  // key would run on into the format.
  const auto table = Parse(NameRecord(std::string(40, 'k'), std::string(32, 'f'), 0, 0));
  EXPECT_EQ(table[0].key, std::string(32, 'k'));
  EXPECT_EQ(table[0].format, std::string(32, 'f'));
}

// A format is used if it has one %s and, apart from that, no conversion but %%. Anything else
// gives the plain name, so a format from the data file cannot ask for arguments that were not
// passed.
TEST_F(SpeakerNamesTest, OnlyASingleNameConversionIsUsed) {
  struct Case {
    const char* format;
    const char* plate;
  };
  const Case cases[] = {
      {"%s", "Ann"}, {"【%s】", "【Ann】"}, {"100%% %s", "100% Ann"}, {"%d", "Ann"}, {"%s%s", "Ann"}, {"plain", "Ann"},
      {"%", "Ann"},  {"%n%s", "Ann"},
  };
  for (const Case& c : cases) {
    const auto table = Parse(NameRecord("*", c.format, 0, 0));
    EXPECT_EQ(FormatSpeakerName(table[0], "Ann"), c.plate) << c.format;
  }
}

TEST(LayerFonts, DescriptionComparison) {
  g_ScenarioTextSlots[0] = ScenarioTextSlot();
  D3DFont::SDescription a{};
  a.logFont.lfHeight = 24;
  a.logFont.lfWeight = 400;
  std::strcpy(a.logFont.lfFaceName, "IPAGothic");
  D3DFont::SDescription b = a;
  EXPECT_TRUE(IsSameFontDescription(a, b));
  b.logFont.lfWidth = 9;  // the width is not compared
  EXPECT_TRUE(IsSameFontDescription(a, b));
  // The face name is compared with case, although the two names differ in nothing else.
  std::strcpy(b.logFont.lfFaceName, "ipagothic");
  EXPECT_FALSE(IsSameFontDescription(a, b));
  b = a;
  // A NaN is not equal even to itself, so b and its exact copy c count as different; a comparison
  // of raw bytes would call them the same.
  b.verticalRatio = std::numeric_limits<float>::quiet_NaN();
  D3DFont::SDescription c = b;
  EXPECT_FALSE(IsSameFontDescription(b, c));  // unordered counts as different

  // A height of 0 stands for the layer font's height.
  auto font = std::shared_ptr<D3DFont>(new D3DFont(), [](D3DFont* f) { f->Release(); });
  font->shared = std::make_shared<D3DFont::SSharedObject>();
  font->shared->description = a;
  g_ScenarioTextSlots[0].layer_font = font;
  D3DFont::SDescription zero = a;
  // Slot 0's layer font is 24 high, so the 0 is read as 24 and matches a.
  zero.logFont.lfHeight = 0;
  EXPECT_TRUE(IsSameFontDescription(zero, a));
  EXPECT_EQ(GetEntryFont(a), nullptr);  // the layer's font already matches
  g_ScenarioTextSlots[0] = ScenarioTextSlot();
  EXPECT_EQ(GetEntryFont(a), nullptr);  // no layer font
}

TEST(LayerFonts, CacheKeepsTheFourNewest) {
  ClearFontCache();
  std::vector<D3DFont*> fonts;
  // Six entries for a cache of four: the two stamped 1.0 are the oldest and go. The others keep
  // their order of insertion and are not sorted by stamp.
  const double stamps[] = {5.0, 1.0, 3.0, 1.0, 4.0, 6.0};
  for (double stamp : stamps) {
    D3DFont* font = new D3DFont();
    fonts.push_back(font);
    // The cache's pointer releases the font when it is dropped. This extra reference keeps the
    // object alive so that its count can still be read afterwards.
    font->AddRef();  // the test's own
    FontCache().emplace_back(std::shared_ptr<D3DFont>(font, [](D3DFont* f) { f->Release(); }), stamp);
  }
  TrimFontCache();
  ASSERT_EQ(FontCache().size(), 4u);
  std::vector<double> left;
  for (const auto& [font, stamp] : FontCache()) left.push_back(stamp);
  EXPECT_EQ(left, (std::vector<double>{5.0, 3.0, 4.0, 6.0}));
  EXPECT_EQ(fonts[1]->refCount, 1);  // released by the cache
  ClearFontCache();
  // A result of 0 for each font shows that the cache gave back its reference exactly once, whether
  // by trimming or by clearing.
  for (D3DFont* font : fonts) EXPECT_EQ(font->Release(), 0);
}

TEST(LayerFonts, PlaneAlphaKeepsTheColour) {
  D3DPlane* plane = new D3DPlane();  // a count of 1
  plane->colour = 0x80123456;
  // Just the top byte is replaced: 0x80123456 becomes 0x20123456.
  SetPlaneAlpha(plane, 0x20);
  EXPECT_EQ(plane->colour, 0x20123456u);
  EXPECT_TRUE(plane->flags & 0x40000);
  plane->Release();
}

}  // namespace
