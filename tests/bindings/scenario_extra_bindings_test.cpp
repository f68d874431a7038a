// The scenario bindings of the font, the sound and voice fades, the single-play voice query,
// existence queries, branches and labels, and the figure-animation stubs.
#include <gtest/gtest.h>

#include <string>

#include "device/sprite/scenario_layer.h"
#include "device/sprite/scene_layers.h"
#include "device/text/message_font.h"
#include "script/message/message_layers.h"
#include "script/message_window/message_window.h"
#include "script/script_stack.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"
#include "vlib/files/resource_names.h"

namespace {

// These tests call the scenario bindings from script text and read the results from the returned
// value, the log or the global message layer, message window and scene layer list. Each test
// starts with an empty layer list and fills in the scripts and layers it asks about. Those globals
// outlive a test, so TearDown empties the list and puts back the text colour and the follow_font
// setting that _font changes.
class ScenarioExtraBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
    SceneLayerList().clear();
  }
  void TearDown() override {
    SceneLayerList().clear();
    CurrentMessageWindow().text_colour = 0xFFFFFFFF;
    CurrentMessageLayer().follow_font = true;
    ScriptHostTest::TearDown();
  }
};

TEST_F(ScenarioExtraBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"_font(1, 400, false, false, false, 'a', 1, 2)", "error in function '_font'.\n     argument #9 is '[no object]'; 'number' expected.\n"},
      {"_font(1, 400, 0, false, false, 'a', 1, 2, 3)", "error in function '_font'.\n     argument #3 is 'number'; 'boolean' expected.\n"},
      {"_fadesound('a', 50)", "error in function '_fadesound'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
      {"_fadevoice(50, 1, 2)", "error in function '_fadevoice'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
      {"_is_onceplayvoice()", "error in function '_is_onceplayvoice'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_is_exist('a')", "error in function '_is_exist'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"_branch(0, 'a')", "error in function '_branch'.\n     argument #3 is '[no object]'; 'string' expected.\n"},
      {"_is_exist_label('*')", "error in function '_is_exist_label'.\n     argument #2 is '[no object]'; 'string' expected.\n"},
      {"_l2d_stand('', 1, 0)", "error in function '_l2d_stand'.\n     argument #4 is '[no object]'; 'number' expected.\n"},
      {"_l2d_lipsync(1, 'a')", "error in function '_l2d_lipsync'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_l2d_free(1, 'a', 'b')", "error in function '_l2d_free'.\n     argument #4 is '[no object]'; 'string' expected.\n"},
  });
}

TEST_F(ScenarioExtraBindings, FontSetsTheWindowsDescriptorAndColour) {
  // The three booleans are italic, underline and strike-out, in that order. A named face also
  // stops the layer from following the default font. The colour comes last as red, green and blue
  // under a full alpha: 300 is 0x12C, so red becomes 0x2C.
  EXPECT_EQ(Run("_font(2.0, 700, true, false, true, 'Serif Face', 300, 0, 0)"), "");
  const D3DFont::SDescription& font = CurrentMessageLayer().stored_font;
  EXPECT_STREQ(font.logFont.lfFaceName, "Serif Face");
  EXPECT_EQ(font.logFont.lfWeight, 700);
  EXPECT_EQ(font.logFont.lfHeight, 54);  // trunc(trunc(25 x 1.1) x 2)
  EXPECT_EQ(font.logFont.lfItalic, 1);
  EXPECT_EQ(font.logFont.lfUnderline, 0);
  EXPECT_EQ(font.logFont.lfStrikeOut, 1);
  EXPECT_EQ(font.flags, 3u);
  EXPECT_FALSE(CurrentMessageLayer().follow_font);
  EXPECT_EQ(CurrentMessageWindow().text_colour, 0xFF2C0000u);  // 300 keeps its low byte

  // A negative weight and an empty face each fall back to the default font's value, and the empty
  // face makes the layer follow that font again. Blue 259 is 0x103 and keeps 0x03.
  EXPECT_EQ(Run("_font(1.0, -5, false, false, false, '', 1, 2, 259)"), "");
  EXPECT_EQ(CurrentMessageLayer().stored_font.logFont.lfWeight, DefaultMessageFont.logFont.lfWeight);
  EXPECT_STREQ(CurrentMessageLayer().stored_font.logFont.lfFaceName, DefaultMessageFont.logFont.lfFaceName);
  EXPECT_TRUE(CurrentMessageLayer().follow_font);
  EXPECT_EQ(CurrentMessageWindow().text_colour, 0xFF010203u);

  // 0/0 is NaN in Lua, and 1e30 gives a height no integer can hold. The height read is the one the
  // second call left: 27, the same as for a size of 1.
  EXPECT_EQ(Run("_font(0/0, 400, false, false, false, 'x', 0, 0, 0) _font(1e30, 400, false, false, false, 'x', 0, 0, 0)"), "");
  EXPECT_EQ(CurrentMessageLayer().stored_font.logFont.lfHeight, 27);
}

// With nothing playing, a fade has no sound to act on and raises no script error, even for a
// negative or enormous time. The voice query answers true for a voice that was not played and for
// an empty name.
TEST_F(ScenarioExtraBindings, FadesWithoutSoundsAndTheSinglePlayVoiceQueryAnswerQuietly) {
  EXPECT_EQ(Run("_fadesound('nothing', 50, 1) _fadevoice(20, -1) _fadevoice(20, 1e300)"), "");
  EXPECT_EQ(Eval("_is_onceplayvoice('Vt0001')"), "true");
  EXPECT_EQ(Eval("_is_onceplayvoice('')"), "true");
}

TEST_F(ScenarioExtraBindings, ExistenceByKind) {
  WriteScript("here", "x = 1");
  // Registered as "Door" but asked for as 'door', so the match of kind 3 ignores case. The same
  // name under kind 4 finds nothing, and kinds 0 and 5 answer false instead of raising an error.
  auto* plane = new CLayer();
  SceneLayerList().emplace_back(0, "Door", plane, 0);
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"_is_exist('script/here.scb', 1)", "true"}, {"_is_exist('script/gone.scb', 1)", "false"},
      {"_is_exist('../outside.txt', 1)", "false"}, {"_is_exist('door', 3)", "true"},
      {"_is_exist('door', 4)", "false"},           {"_is_exist('no-such-texture', 2)", "false"},
      {"_is_exist('door', 0)", "false"},           {"_is_exist('door', 5)", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.expected) << c.call;
}

TEST_F(ScenarioExtraBindings, BranchesJumpToTheirLabelAndLabelsAreAskedOfTheirScript) {
  WriteScript("story",
              "function _story_exist_(l) return l == 'b' or l == 'c' end\n"
              "function _story_jump_(l) jumped = l end\n"
              "function _story_loop_() return nil end\n");
  ASSERT_TRUE(ExecScript(GetResourcePathA(6, "story"), "b"));
  // _branch takes sixteen labels after its index, so the three real ones are padded with thirteen
  // empty strings.
  std::string labels = "'a', 'b', 'c'";
  for (int i = 3; i < 16; ++i) labels += ", ''";
  // The index counts from 0, so 2 picks 'c'. Index 5 picks an empty label and makes no jump;
  // jumped is cleared before each call to show that. The usable range is 0 to 15, and both 16 and
  // -1 are logged.
  Run("jumped = nil _branch(2, " + labels + ")");
  EXPECT_EQ(Eval("jumped"), "c");
  Run("jumped = nil _branch(5, " + labels + ")");
  EXPECT_EQ(Eval("jumped"), "nil");
  ClearLog();
  Run("_branch(16, " + labels + ") _branch(-1, " + labels + ")");
  EXPECT_NE(LogText().find("Branch(16): error no. (16)"), std::string::npos);
  EXPECT_NE(LogText().find("Branch(16): error no. (-1)"), std::string::npos);

  // "*" asks the script now running, and a name asks that script's own _exist_ function. An
  // unknown script or a name that leaves the script folder answers false.
  EXPECT_EQ(Eval("_is_exist_label('*', 'b')"), "true");
  EXPECT_EQ(Eval("_is_exist_label('*', 'z')"), "false");
  EXPECT_EQ(Eval("_is_exist_label('story', 'c')"), "true");
  EXPECT_EQ(Eval("_is_exist_label('missing', 'c')"), "false");
  EXPECT_EQ(Eval("_is_exist_label('../story', 'c')"), "false");
}

TEST_F(ScenarioExtraBindings, FigureAnimationAnswersAsIfNothingWereShown) {
  ClearLog();
  // The brackets make an empty string visible and would raise an error if the call returned nil.
  EXPECT_EQ(Eval("'[' .. _l2d_motion_memo(1, 'b') .. ']'"), "[]");
  EXPECT_EQ(Run("_l2d_motion('a', 'b', 1) _l2d_express(3, 'b') _l2d_speed(1, 'a') _l2d_lipsync(true, 'a') "
                "_l2d_eyes(false, 'a') _l2d_touch('a', 'b', 'c', 'd') _l2d_free(1, 'a', 'b', 'c')"),
            "");
  EXPECT_EQ(LogText(), "");
  // An empty name passes silently. A real name leaves a log line and still becomes the last layer
  // name, so script steps that refer to the last layer keep working.
  Run("_l2d_stand('', 1, 0, 0)");
  EXPECT_EQ(LogText(), "");
  Run("_l2d_stand('girl', 3, 0, 0)");
  EXPECT_NE(LogText().find("_l2d_stand"), std::string::npos);
  EXPECT_EQ(g_LastLayerName, "girl");
}

}  // namespace
