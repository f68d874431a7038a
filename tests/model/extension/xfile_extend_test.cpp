// The material extension file of a model: blocks, directive values, messages and lookup.
#include "model/extension/xfile_extend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/model/extension/program_folder_test.h"

namespace xfile_extend_test {

// Keeps error lines for comparison instead of logging them, and reads from memory, which leaves
// the path at "*".
class RecordingExtend : public CXFileExtend {
 public:
  void ReportError(const char* text) override { errors.push_back(text); }
  bool Read(const std::string& bytes) { return LoadFromMemory(bytes.data(), bytes.size()); }
  std::vector<std::string> errors;
};

// The start of an error line up to the line number; the tests add the number, "): " and the
// message.
const char* const kHead = "CXFileExtend: error: file(*): line(";

TEST(XFileExtendTest, EntryDefaults) {
  const SMaterialExtendEntry entry(kExtendTextureBlock);
  EXPECT_EQ(entry.kind, 1);
  EXPECT_EQ(entry.blend, kBlendCopy);
  EXPECT_EQ(entry.layer, 0);
  // The value is 0x2000 + 0x1000 + 0x1. Turning off @caster and @receiver clears the two upper
  // bits, and some directives replace the 0x1.
  EXPECT_EQ(entry.flags, 0x3001u);
  // The largest int32_t. None of the rows below stores it, so an untouched field differs from the
  // small values that @zenable, @zwrite and @cull write.
  EXPECT_EQ(entry.common.z_enable, 2147483647);
  EXPECT_EQ(entry.common.z_write, 2147483647);
  EXPECT_EQ(entry.common.cull, 2147483647);
  EXPECT_EQ(entry.common.bump_value, 255);
  EXPECT_EQ(entry.common.multi_value2, 1.0f);
  EXPECT_EQ(entry.common.trans_range, 4.0f);
  EXPECT_EQ(entry.common.trans_min_alpha, 0.4f);
  EXPECT_EQ(entry.common.trans_current_alpha, 1.0f);
  EXPECT_EQ(entry.common.water_value1, 0.06f);
  EXPECT_EQ(entry.common.water_value2, 0.02f);
}

// Each row is read behind "@texture a.png", because a directive needs an open block to write to.
TEST(XFileExtendTest, DirectivesSetTheirValues) {
  struct Case {
    const char* directives;
    std::function<void(const SMaterialExtendEntry&)> check;
  };
  const Case cases[] = {
      {"@blend ALPHA3", [](const auto& e) { EXPECT_EQ(e.blend, 11); }},
      {"@blend none", [](const auto& e) { EXPECT_EQ(e.blend, 0); }},
      {"@blend sub", [](const auto& e) { EXPECT_EQ(e.blend, 14); }},
      {"@blend copya", [](const auto& e) { EXPECT_EQ(e.blend, 2); }},
      {"@layer 15", [](const auto& e) { EXPECT_EQ(e.layer, 15); }},
      {"@zenable usew @zwrite Only", [](const auto& e) {
         // Value words match in any letter case, but each directive has its own set: usew belongs
         // to @zenable and only to @zwrite, and @zwrite refuses usew.
         EXPECT_EQ(e.common.z_enable, 2);
         EXPECT_EQ(e.common.z_write, 2);
       }},
      {"@zenable false @zwrite true", [](const auto& e) {
         EXPECT_EQ(e.common.z_enable, 0);
         EXPECT_EQ(e.common.z_write, 1);
       }},
      {"@cull none", [](const auto& e) { EXPECT_EQ(e.common.cull, 1); }},
      {"@cull ccw", [](const auto& e) { EXPECT_EQ(e.common.cull, 3); }},
      {"@cull cw_ccw", [](const auto& e) { EXPECT_EQ(e.common.cull, 12); }},
      {"@cull ccw_cw", [](const auto& e) { EXPECT_EQ(e.common.cull, 13); }},
      {"@poket", [](const auto& e) { EXPECT_EQ(e.flags, 0x3002u); }},
      {"@clip @reflect", [](const auto& e) { EXPECT_EQ(e.flags, 0x3024u); }},
      {"@trans", [](const auto& e) {
         // @trans sets 0x8 and clears the default 0x1, turning 0x3001 into 0x3008. The @poket and
         // @clip @reflect rows lose the 0x1 too, while @water and the map directives below keep
         // it.
         EXPECT_EQ(e.flags, 0x3008u);
         EXPECT_EQ(e.common.trans_range, 4.0f);
         EXPECT_EQ(e.common.trans_min_alpha, 0.4f);
         EXPECT_EQ(e.common.trans_count, 0);
       }},
      {"@trans 8.5 51 3", [](const auto& e) {
         EXPECT_EQ(e.common.trans_range, 8.5f);
         // The second number is an alpha from the 0 to 255 scale, so 51 is stored as 0.2. All
         // three numbers may be left out.
         EXPECT_EQ(e.common.trans_min_alpha, 51.0f / 255.0f);
         EXPECT_EQ(e.common.trans_count, 3);
       }},
      {"@water", [](const auto& e) {
         // Without numbers @water adds 0x04000000 besides its own 0x10 and uses the default
         // values. With numbers, as in the next row, only the 0x10 is added.
         EXPECT_EQ(e.flags, 0x04003011u);
         EXPECT_EQ(e.common.water_value1, 0.06f);
         EXPECT_EQ(e.common.water_value2, 0.02f);
       }},
      {"@water 0.1 0", [](const auto& e) {
         EXPECT_EQ(e.flags, 0x3011u);
         EXPECT_EQ(e.common.water_value1, 0.1f);
         EXPECT_EQ(e.common.water_value2, 0.0f);
       }},
      {"@water 0.5 0 @water", [](const auto& e) {
         // A later bare @water brings back the defaults and the extra bit; the earlier 0.5 is not
         // kept.
         EXPECT_EQ(e.flags, 0x04003011u);
         EXPECT_EQ(e.common.water_value1, 0.06f);
       }},
      {"@reflect_caster 2 @reflect_caster 0", [](const auto& e) { EXPECT_EQ(e.flags, 0x3601u); }},
      {"@bump bump.png 100", [](const auto& e) {
         EXPECT_EQ(e.flags, 0x3081u);
         EXPECT_EQ(e.common.bump_file, "bump.png");
         EXPECT_EQ(e.common.bump_value, 100);
       }},
      {"@bumpmap \"sub dir\\b.png\"", [](const auto& e) {
         // Quotes let a file name contain a space. The number is optional and stays at 255.
         EXPECT_EQ(e.common.bump_file, "sub dir\\b.png");
         EXPECT_EQ(e.common.bump_value, 255);
       }},
      {"@cubemap sky.dds", [](const auto& e) {
         EXPECT_EQ(e.flags, 0x3801u);
         EXPECT_EQ(e.common.cube_map_file, "sky.dds");
       }},
      {"@normalmap n.png .5", [](const auto& e) {
         EXPECT_EQ(e.flags, 0x3101u);
         EXPECT_EQ(e.common.normal_map_file, "n.png");
         EXPECT_EQ(e.common.normal_map_value, 0.5f);
       }},
      {"@multi m.png 2 3", [](const auto& e) {
         EXPECT_EQ(e.flags, 0x3041u);
         EXPECT_EQ(e.common.multi_file, "m.png");
         // Each file directive adds a bit of its own to 0x3001: 0x80 for @bump, 0x800 for
         // @cubemap, 0x100 for @normalmap and 0x40 for @multi.
         EXPECT_EQ(e.common.multi_value1, 2.0f);
         EXPECT_EQ(e.common.multi_value2, 3.0f);
       }},
      {"@scroll 2 0.5 -0.25 4", [](const auto& e) {
         EXPECT_EQ(e.common.scroll_mode, 2);
         EXPECT_EQ(e.common.scroll_value1, 0.5f);
         EXPECT_EQ(e.common.scroll_value2, -0.25f);
         EXPECT_EQ(e.common.scroll_value3, 4.0f);
       }},
      {"@scroll 1 @fog_disable", [](const auto& e) {
         EXPECT_EQ(e.common.scroll_mode, 1);
         // The whole difference from 0x3001 is the 0x10000 of @fog_disable; @scroll changes no
         // flag, and its three reals may be left out.
         EXPECT_EQ(e.flags, 0x13001u);
       }},
      {"@anime 4 2.0", [](const auto& e) {
         EXPECT_EQ(e.common.anime_textures.size(), 4u);
         // Parsing only makes room: the four slots exist but hold null.
         EXPECT_EQ(e.common.anime_textures[3], nullptr);
         EXPECT_EQ(e.common.anime_value, 2.0f);
       }},
      {"@caster 0 @receiver 0", [](const auto& e) { EXPECT_EQ(e.flags, 0x1u); }},
      {"@caster 0 @caster 5", [](const auto& e) { EXPECT_EQ(e.flags, 0x3001u); }},
      {"@zbias 20", [](const auto& e) { EXPECT_EQ(e.common.z_bias, 16.0f); }},
      {"@zbias -1", [](const auto& e) { EXPECT_EQ(e.common.z_bias, 0.0f); }},
      {"@zbias 2.5", [](const auto& e) { EXPECT_EQ(e.common.z_bias, 2.5f); }},
      {"@trace 1 0 1", [](const auto& e) { EXPECT_EQ(e.flags, 0xA3001u); }},
      {"@effect_only @normal_light @LIGHT_DISABLE", [](const auto& e) { EXPECT_EQ(e.flags, 0x10F001u); }},
  };
  // In the last rows above, a nonzero @caster sets its bit again after a zero cleared it, and
  // @zbias is limited to 0 to 16, so 20 becomes 16 and -1 becomes 0. @trace has one bit for each
  // of its numbers: 1 0 1 adds 0x80000 and 0x20000 and leaves 0x40000 clear.
  for (const Case& c : cases) {
    RecordingExtend extend;
    EXPECT_TRUE(extend.Read(std::string("@texture a.png ") + c.directives)) << c.directives;
    EXPECT_THAT(extend.errors, ::testing::IsEmpty()) << c.directives;
    // This must stop the test on failure, since the check reads the first entry.
    ASSERT_EQ(extend.entries.size(), 1u) << c.directives;
    SCOPED_TRACE(c.directives);
    c.check(extend.entries[0]);
  }
}

TEST(XFileExtendTest, BadDirectivesNameTheTokenAndKeepWhatCameBefore) {
  struct Case {
    const char* text;
    const char* message;
    int line;
  };
  // Layers run from 0 to 15, so 16 and -1 are refused. A missing value is reported where reading
  // stopped: after the break for "@layer\r\n", or at the next directive, as for @cull. File names
  // with a parent part, a drive or a leading separator are refused. @anime names the count when
  // that is out of range, before it looks for the number after it.
  const Case cases[] = {
      {"@blend alpha9", "ブレンドの指定が間違ってます。alpha9", 1},
      {"@blend true", "ブレンドの指定が間違ってます。true", 1},
      {"@layer 16", "レイヤーの指定が間違ってます。16", 1},
      {"@layer -1", "レイヤーの指定が間違ってます。-1", 1},
      {"@layer\r\n", "レイヤーの指定が間違ってます。null", 2},
      {"@zenable usew2", "Ｚバッファチェックの指定が間違ってます。usew2", 1},
      {"@zwrite usew", "Ｚバッファ書き込みの指定が間違ってます。usew", 1},
      {"@cull\n@blend", "カリングの指定が間違ってます。@blend", 2},
      {"@trans 1.0 .5", "トランスの指定が間違ってます。.5", 1},
      {"@water 1 x", "水面の指定が間違ってます。x", 1},
      {"@reflect_caster yes", "特殊な映り込み対象物の指定が間違ってます。yes", 1},
      {"@bump @clip", "バンプの指定が間違ってます。@clip", 1},
      {"@bump ..\\..\\secret.png", "バンプの指定が間違ってます。..\\..\\secret.png", 1},
      {"@cubemap c:\\sky.dds", "キューブマップの指定が間違ってます。c:\\sky.dds", 1},
      {"@normalmap /etc/passwd", "法線マップの指定が間違ってます。/etc/passwd", 1},
      {"@multi", "マルチレイヤ－の指定が間違ってます。null", 1},
      {"@scroll 3", "スクロールの指定が間違ってます。3", 1},
      {"@scroll -1", "スクロールの指定が間違ってます。-1", 1},
      {"@anime 2", "アニメーションの指定が間違ってます。null", 1},
      {"@anime -1 1.0", "アニメーションの指定が間違ってます。-1", 1},
      {"@anime 2000000000 1.0", "アニメーションの指定が間違ってます。2000000000", 1},
      {"@caster .5", "キャスターの指定が間違ってます。.5", 1},
      {"@receiver", "レシーバーの指定が間違ってます。null", 1},
      {"@zbias x", "Ｚバイアスの指定が間違ってます。x", 1},
      {"@trace 1 1", "トレースの指定が間違ってます。null", 1},
      {"true", "拡張データの記述が間違ってます。true", 1},
      {"@camera 1 2 3 4 5 6", "拡張データの記述が間違ってます。@camera", 1},
      {"@blend add\n\n@material", "名前の指定がありません。", 3},
  };
  for (const Case& c : cases) {
    RecordingExtend extend;
    EXPECT_FALSE(extend.Read(std::string("@texture kept @layer 3\n@material m ") + c.text)) << c.text;
    const std::string expected = std::string(kHead) + std::to_string(c.line + 1) + "): " + c.message;
    EXPECT_THAT(extend.errors, ::testing::ElementsAre(expected)) << c.text;
    // The row that ends in a nameless @material tries to open a third block, so only a lower limit
    // is checked.
    ASSERT_GE(extend.entries.size(), 2u) << c.text;
    EXPECT_EQ(extend.entries[0].layer, 3) << c.text;
  }
}

TEST(XFileExtendTest, BitsSetFirstStayWhenTheDirectiveFails) {
  RecordingExtend extend;
  EXPECT_FALSE(extend.Read("@texture t @trans 1 x"));
  // The flag change is made before the numbers are read and survives the failure, but the range of
  // 1 is not stored because the token after it is bad.
  EXPECT_EQ(extend.entries.at(0).flags, 0x3008u);
  EXPECT_EQ(extend.entries.at(0).common.trans_range, 4.0f);
  RecordingExtend water;
  // The second @water first restores the defaults and the extra bit, then fails on "bad". The
  // entry therefore ends with neither the earlier 0.5 nor the 0.3 just read.
  EXPECT_FALSE(water.Read("@texture t @water 0.5 0 @water 0.3 bad"));
  EXPECT_EQ(water.entries.at(0).flags, 0x04003011u);
  EXPECT_EQ(water.entries.at(0).common.water_value1, 0.06f);
  EXPECT_EQ(water.entries.at(0).common.water_value2, 0.02f);
}

TEST(XFileExtendTest, BlocksNeedAStartAndTakeAnyTokenAsName) {
  RecordingExtend before;
  EXPECT_FALSE(before.Read("@blend add @texture t"));
  EXPECT_THAT(before.errors, ::testing::ElementsAre(std::string(kHead) + "1): 拡張データの記述が間違ってます。@blend"));
  // Reading stops at the first error, so the @texture block behind it is not created.
  EXPECT_TRUE(before.entries.empty());

  RecordingExtend names;
  // The token after a block keyword is taken as the name without being looked at, so here @blend
  // is a name and sets no blend. The keywords themselves match in any letter case.
  EXPECT_TRUE(names.Read("@TEXTURE @blend @layer 2 @Material \"two words\"\n// comment\n@material x"));
  ASSERT_EQ(names.entries.size(), 3u);
  EXPECT_EQ(names.entries[0].name, "@blend");
  EXPECT_EQ(names.entries[0].kind, kExtendTextureBlock);
  EXPECT_EQ(names.entries[0].layer, 2);
  EXPECT_EQ(names.entries[1].name, "two words");
  EXPECT_EQ(names.entries[1].kind, kExtendMaterialBlock);
  EXPECT_EQ(names.entries[2].name, "x");

  // A text without tokens is a success with no entries, not an error.
  for (const char* empty : {"", "// nothing\r\n", " ,\t"}) {
    RecordingExtend extend;
    EXPECT_TRUE(extend.Read(empty));
    EXPECT_TRUE(extend.entries.empty());
  }
}

TEST(XFileExtendTest, FindEntryTakesTheFirstBlockOfThatKindAndName) {
  RecordingExtend extend;
  // Two texture blocks have the same name apart from letter case; the lookup ignores case and must
  // return the first, layer 1. The material block between them is found only under its own kind.
  ASSERT_TRUE(extend.Read("@texture Rock.PNG @layer 1 @material rock.png @layer 2 @texture rock.png @layer 3"));
  const SMaterialExtendEntry* texture = extend.FindEntry(kExtendTextureBlock, "ROCK.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->layer, 1);
  const SMaterialExtendEntry* material = extend.FindEntry(kExtendMaterialBlock, "rock.png");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->layer, 2);
  EXPECT_EQ(extend.FindEntry(kExtendTextureBlock, "other.png"), nullptr);
  EXPECT_EQ(extend.FindEntry(0, "rock.png"), nullptr);
}

TEST(XFileExtendTest, CopyKeepsTheEntriesAndReadsOnItsOwn) {
  RecordingExtend source;
  ASSERT_TRUE(source.Read("@texture a @layer 4 @anime 2 1"));
  CXFileExtend copy;
  // The copy is a plain CXFileExtend, so only the base part of the recording reader is assigned.
  copy = source;
  EXPECT_EQ(copy.path, "*");
  EXPECT_EQ(copy.text, source.text);
  ASSERT_EQ(copy.entries.size(), 1u);
  EXPECT_EQ(copy.entries[0].layer, 4);
  EXPECT_EQ(copy.entries[0].common.anime_textures.size(), 2u);
  // Reading again adds to the entries already there, so the source grows to two while the copy
  // stays at one.
  EXPECT_TRUE(source.Read("@material b"));
  EXPECT_EQ(copy.entries.size(), 1u);
  EXPECT_EQ(source.entries.size(), 2u);
}

using XFileExtendFileTest = model_extension_test::ProgramFolderTest;

TEST_F(XFileExtendFileTest, LoadsTheTextFileBesideTheModelWhenThereIsOne) {
  // The second block has a layer out of range, so reading stops there and the third block is not
  // reached.
  folder_.write("mesh/map/rock.txt", "@texture rock.png @blend add\n@texture bad @layer 99\n@texture never");
  // The text file is found by replacing the extension of the model path with .txt.
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend("mesh\\map\\rock.x");
  ASSERT_NE(extend, nullptr);
  EXPECT_EQ(extend->path, "mesh\\map\\rock.txt");
  // A parse error doesn't discard the result. The caller gets the first block and the one that
  // failed, which was added before its directives were read.
  ASSERT_EQ(extend->entries.size(), 2u);
  EXPECT_EQ(extend->entries[0].blend, kBlendAdd);
  // Without a text file, or without a model path as in the next line, the result is null, so a
  // caller has to test it before use.
  EXPECT_EQ(LoadXFileExtend("mesh\\map\\tree.x"), nullptr);
  EXPECT_EQ(LoadXFileExtend(nullptr), nullptr);
}

}  // namespace xfile_extend_test
