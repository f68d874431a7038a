// The layer list's bindings as scripts call them: removal, renaming, priorities, the thumbnail
// block and the background colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/sprite/scene_layers.h"
#include "script/layer_effect_command.h"
#include "script/sprite_layer_command.h"
#include "script/system_flags.h"
#include "script/voice/back_voice_channel.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Scripts edit a list of three empty layers, and the tests read the list, the last layer's name
// and the effect page buffer from C++. Calls find a layer by name prefix without regard to case,
// and several of them leave their target in `g_LastLayerName`, which a later call with an empty
// name then uses. Effects gather as pages in a shared buffer until a call of type 0 hands them to
// a layer. All of this is global, so TearDown puts it back for the next test.
class SceneLayerBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // Unnamed sprites are numbered program-wide: another test's sprites may have counted on.
    g_SpriteNameCounter = 0;
    StartWithBindings("loaded = true");
    for (const char* name : {"BG", "s_rina", "ev"}) SceneLayerList().emplace_back(0, name, new CLayer(), 0);
  }
  void TearDown() override {
    SceneLayerList().clear();
    g_LastLayerName.clear();
    g_SceneBackgroundColor = 0xFF000000;
    g_SceneScreenScale = 1.0f;
    g_SceneScreenOffsetX = g_SceneScreenOffsetY = 0.0f;
    LayerEffectBuffer().clear();
    g_SpriteNameCounter = 0;
    ResetSystemFlagsToStart();
    // Set after the general reset, so that the effect setting ends off whatever value the reset
    // gives it.
    g_SystemFlags[kAdvEffectEnableFlag] = 0;
    ScriptHostTest::TearDown();
  }
};

TEST_F(SceneLayerBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"_clear()", "error in function '_clear'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_priority('BG')", "error in function '_priority'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"_block_thumbnail('BG', 1)", "error in function '_block_thumbnail'.\n     argument #2 is 'number'; 'boolean' expected.\n"},
      {"_setbgcolor(1, 2)", "error in function '_setbgcolor'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
  });
}

TEST_F(SceneLayerBindings, RenamePriorityAndThumbnailActOnThePrefixMatchAndSetTheLastLayer) {
  // 'S_' finds "s_rina", which shows that the prefix match ignores case.
  EXPECT_EQ(Run("_rename('S_', 'stand')"), "");
  EXPECT_EQ(FindLayerPlane("stand")->name.value_or(""), "stand");
  EXPECT_EQ(g_LastLayerName, "stand");
  // 'st' now finds the renamed layer, and a priority of -1 leaves "ev" at 0. The thumbnail
  // argument is the inverse of the field: true leaves `excluded` false, and false sets it in the
  // next call.
  EXPECT_EQ(Run("_priority('st', 120) _priority('ev', -1) _block_thumbnail('e', true)"), "");
  EXPECT_EQ(FindLayerEntry("stand")->priority, 120);
  EXPECT_EQ(FindLayerEntry("ev")->priority, 0);
  EXPECT_FALSE(FindLayerEntry("ev")->excluded);
  // The rename finds no layer called 'none', so the last layer stays "ev" from the call before it.
  EXPECT_EQ(Run("_block_thumbnail('ev', false) _rename('none', 'x')"), "");
  EXPECT_TRUE(FindLayerEntry("ev")->excluded);
  EXPECT_EQ(g_LastLayerName, "ev");
}

TEST_F(SceneLayerBindings, ClearByNameKeepsTheColourAnEmptyNameClearsAllAndResetsIt) {
  // Each colour part keeps its low byte: 0x1FF gives FF, -1 gives FF and 16 gives 10, under an
  // alpha of FF.
  EXPECT_EQ(Run("_setbgcolor(0x1FF, -1, 16)"), "");
  EXPECT_EQ(g_SceneBackgroundColor, 0xFFFFFF10u);
  // The star changes the meaning of the name: one layer of three is left, where the plain prefix
  // 'ev' matches a single layer and would leave two.
  EXPECT_EQ(Run("_clear('*ev')"), "");
  ASSERT_EQ(SceneLayerList().size(), 1u);
  EXPECT_EQ(g_SceneBackgroundColor, 0xFFFFFF10u);
  EXPECT_EQ(Run("_clear('')"), "");
  EXPECT_TRUE(SceneLayerList().empty());
  EXPECT_EQ(g_SceneBackgroundColor, 0xFF000000u);
}

// A page keeps its values as raw 32-bit words, so a float is read back by copying its bits;
// 0x3F800000 gives 1.0. A numeric cast would convert the word's integer value instead.
float AsFloat(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST_F(SceneLayerBindings, EffectPagesTakeTheirValuesFromTheTable) {
  g_SystemFlags[kAdvEffectEnableFlag] = 1;
  g_SceneScreenScale = 1.5f;
  g_SceneScreenOffsetX = 40.0f;
  g_SceneScreenOffsetY = 8.0f;
  struct Row {
    const char* call;
    int32_t type;
    double first, second;  // floats, or integers when `integers`
    bool integers;
    double duration;
    int32_t flags, ease;
  };
  // Positions scale with a 1280x720 screen and the 1.5 zoom: 0.5 * 1280 * 1.5 = 960 and 0.25 * 720
  // * 1.5 = 270. Type 2 also adds the offsets 40 and 8, giving 1000 and 278. Type 4 turns 0.5 into
  // 127 of 255, type 6 turns 0.25 into 90 degrees, and type 8 multiplies by the zoom alone. Type 9
  // cuts 8.7 to 8, and type 16 packs the low bytes 80, FF, 02, 03. A duration of -0.5 becomes 0.5
  // and one of 1000 becomes 0, while 1000 as the last argument gives flags 3 and ease 0.
  const Row rows[] = {
      {"_effect(1, 0.5, 0.25, 0, 0, 0, 0, '', 1.0, 1000)", 1, 960.0, 270.0, false, 1.0, 3, 0},
      {"_effect(2, 0.5, 0.25, 0, 0, 0, 0, '', -0.5, 2)", 2, 1000.0, 278.0, false, 0.5, 1, 2},
      {"_effect(4, 0.5, 0, 0, 0, 0, 0, '', 1000, 0)", 4, 127.0, 0.0, true, 0.0, 1, 0},
      {"_effect(6, 0.25, 0, 0, 0, 0, 0, '', 0, -3)", 6, 90.0, 0.0, false, 0.0, 1, -3},
      {"_effect(8, 2, 4, 0, 0, 0, 0, '', 0, 0)", 8, 3.0, 6.0, false, 0.0, 1, 0},
      {"_effect(9, -1, 8.7, 0, 0, 0, 0, '', 0, 0)", 9, -1.0, 8.0, true, 0.0, 1, 0},
      {"_effect(16, 0, 0, 128, 0x1FF, 2, 3, '', 0, 0)", 16, static_cast<double>(0x80FF0203u), 0.0, true, 0.0, 1, 0},
  };
  for (const Row& row : rows) {
    // Pages pile up in the buffer across calls, so it is emptied to let each row find its own page
    // at index 0.
    LayerEffectBuffer().clear();
    ASSERT_EQ(Run(row.call), "") << row.call;
    ASSERT_EQ(LayerEffectBuffer().size(), 1u) << row.call;
    const AnimePage& page = LayerEffectBuffer()[0];
    EXPECT_EQ(page.type, row.type) << row.call;
    if (row.integers) {
      // The step through int64_t matters for -1, which becomes 0xFFFFFFFF; converting a negative
      // double straight to an unsigned type is undefined. It also holds 0x80FF0203, which is too
      // large for int32_t.
      EXPECT_EQ(page.value1, static_cast<uint32_t>(static_cast<int64_t>(row.first))) << row.call;
      EXPECT_EQ(page.value2, static_cast<uint32_t>(static_cast<int64_t>(row.second))) << row.call;
    } else {
      EXPECT_EQ(AsFloat(page.value1), static_cast<float>(row.first)) << row.call;
      EXPECT_EQ(AsFloat(page.value2), static_cast<float>(row.second)) << row.call;
    }
    EXPECT_EQ(page.duration, row.duration) << row.call;
    EXPECT_EQ(page.flags, row.flags) << row.call;
    EXPECT_EQ(page.ease, row.ease) << row.call;
  }
}

TEST_F(SceneLayerBindings, EffectsWithoutTheSettingAreInstantAndTypeZeroHandsThemToTheLayer) {
  CLayer* ev = FindLayerPlane("ev");
  // The type 0 call below passes an empty layer name and so falls back on this one.
  g_LastLayerName = "ev";
  EXPECT_EQ(Run("_effect(4, 0, 0, 0, 0, 0, 0, '', 2.0, 0) _effect(0, 0, 0, 0, 0, 0, 0, '', 0, 0)"), "");
  EXPECT_TRUE(LayerEffectBuffer().empty());
  EXPECT_EQ(ev->colour >> 24, 0u);  // applied at once, the setting being off
  EXPECT_TRUE(ev->pages.empty());

  g_SystemFlags[kAdvEffectEnableFlag] = 1;
  // Here the second argument of type 0 is 5, a mode that is not known: the pages reach neither the
  // buffer nor the layer.
  EXPECT_EQ(Run("_effect(7, 0, 0, 0, 0, 0, 0, '', 1.0, 0) _effect(0, 5, 0, 0, 0, 0, 0, 's_', 0, 0)"), "");
  EXPECT_TRUE(LayerEffectBuffer().empty());  // an unknown mode drops the pages
  EXPECT_TRUE(FindLayerPlane("s_rina")->pages.empty());

  EXPECT_EQ(Run("_effect(10, 0, 0, 0, 0, 0, 0, '', 0, 0) _effect(0, 0, 0, 0, 0, 0, 0, 'S_RINA', 0, 0)"), "");
  EXPECT_EQ(FindLayerEntry("s_"), nullptr);  // the stop page removed it at once
  EXPECT_EQ(SceneLayerList().size(), 2u);
}

TEST_F(SceneLayerBindings, PictureNamesLeavingTheDataAreRefusedAndStillNameTheLastLayer) {
  // The backslashes are escaped twice, once for C++ and once for the Lua string, so four here
  // reach the binding as one. The first entry arrives as ..\..\save\x, and the last keeps two
  // backslashes before "abs".
  const char* const refused[] = {"..\\\\..\\\\save\\\\x", "..\\\\C:\\\\pic", "a\\\\..\\\\..\\\\b", "../../etc/x", "..\\\\\\\\abs"};
  for (const char* file : refused) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run(std::string("_layer('") + file + "', 'ev2', 255, 0, 0, 0, 3, -1, -1)"), "") << file;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("lies outside the game data"), std::string::npos) << file;
    EXPECT_EQ(FindLayerEntry("ev2"), nullptr) << file;
    EXPECT_EQ(g_LastLayerName, "ev2");
  }
}

TEST_F(SceneLayerBindings, Live2DLayerOnlyReportsAndNamesTheLastLayer) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run("_l2d_layer('model', '', 0)"), "");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("_l2d_layer"), std::string::npos);
  EXPECT_EQ(g_LastLayerName, "BG");
  EXPECT_EQ(SceneLayerList().size(), 3u);
}

TEST_F(SceneLayerBindings, PlayMovieClearsTheLayersAndAnswersFalseAndBackVoicePairsAreOptional) {
  // The check runs inside Lua: a failed `assert` would return an error text from Run instead of
  // the empty string.
  EXPECT_EQ(Run("assert(_playmovie('op') == false)"), "");
  EXPECT_TRUE(SceneLayerList().empty());
  // After the three leading arguments come pairs of a name and a number. The pair with the empty
  // name is skipped, so three pairs give a pool of two.
  EXPECT_EQ(Run("_backvoice(4, true, false, 'a', 1, '', 2, 'c', 3)"), "");
  // Must stop the test on failure, because `[4]` on a missing key would insert a null channel that
  // the next line dereferences.
  ASSERT_EQ(BackVoiceChannels().count(4), 1u);
  EXPECT_EQ(BackVoiceChannels()[4]->pool.size(), 2u);
  EXPECT_EQ(Run("_stopbackvoice(4)"), "");
  EXPECT_TRUE(BackVoiceChannels()[4]->pool.empty());
  // TearDown does not empty the back voice channels, so the test that fills them does.
  BackVoiceChannels().clear();
}

TEST_F(SceneLayerBindings, FrameAnimationsTakeTheLayerFirstAndTheLastLayerForAnEmptyName) {
  // The second call adds to the "blink" set rather than replacing it: three entries in all, with
  // the 'w500' one last.
  EXPECT_EQ(Run("_setanime('ev', 'blink', 's200p0-1') _setanime('ev', 'blink', 'w500')"), "");
  const FrameAnimeSet& blink = FindLayerPlane("ev")->animeSets["blink"];
  ASSERT_EQ(blink.size(), 3u);
  EXPECT_EQ(blink[2].kind, 1);
  g_LastLayerName = "s_rina";
  EXPECT_EQ(Run("_setanime('', 'talk', 'p3') _playanime('', 'talk') _playanime('none', 'x')"), "");
  EXPECT_EQ(FindLayerPlane("s_rina")->animeName, "talk");
  // Starting an animation only chooses it; the index stays at -1 as no frame has been advanced
  // yet.
  EXPECT_EQ(FindLayerPlane("s_rina")->animeIndex, -1);
  // A layer without a picture keeps no patches; a missing layer answers -1 as well.
  EXPECT_EQ(Run("assert(_preload_animepage('ev', 'face', 0, 0) == -1)"), "");
  EXPECT_EQ(Run("assert(_preload_animepage('none', 'face', 0, 0) == -1)"), "");
  // A missing layer is passed over without an error, whereas an argument of the wrong type is
  // still reported below.
  EXPECT_EQ(Run("_apply_animepage(0, 'ev') _patch('none', 'face', 0, 0)"), "");
  EXPECT_EQ(Run("_patch('ev', true, 0, 0)"),
            "test:1: error in function '_patch'.\n     argument #2 is 'boolean'; 'string' expected.\n");
  EXPECT_EQ(Run("_setanime('ev', 'x')"),
            "test:1: error in function '_setanime'.\n     argument #3 is '[no object]'; 'string' expected.\n");
}

TEST_F(SceneLayerBindings, SpritesWithoutANameAreNumberedAndTheFileIsUpperCased) {
  ::testing::internal::CaptureStderr();
  // The number comes from the counter that SetUp sets to 0, hence "sp0000" and then "sp0001". The
  // layer name is recorded even though there is no such sprite file to load.
  EXPECT_EQ(Run("_sprite('figure', '', 0.5, 0.5, 'idle', true)"), "");
  EXPECT_EQ(g_LastLayerName, "sp0000");
  EXPECT_EQ(Run("_sprite('figure', '', 0.5, 0.5, '', false)"), "");
  EXPECT_EQ(g_LastLayerName, "sp0001");
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The failed load's message is what shows the file name: the base name is in capitals, the
  // extension is not.
  EXPECT_NE(log.find("FIGURE.spr"), std::string::npos) << log;
  EXPECT_EQ(log.find("figure.spr"), std::string::npos) << log;
  EXPECT_EQ(Run("_sprite('figure', 'named', 0, 0, '', 1)"),
            "test:1: error in function '_sprite'.\n     argument #6 is 'number'; 'boolean' expected.\n");
}

}  // namespace
