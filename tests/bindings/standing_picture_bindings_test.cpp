// The standing pictures' bindings as scripts call them: argument checks and orders.
#include <gtest/gtest.h>

#include <string>

#include "device/sprite/scene_layers.h"
#include "script/stand_touches.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Runs short Lua calls through the script host, then checks the error text that Run hands back and
// the C++ state the calls leave behind. An empty string from Run means that the call raised no
// error. Touch records, scene layers and the last layer name are globals that outlive a test, so
// TearDown empties them before the host itself is taken down.
class StandingPictureBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings("loaded = true");
  }
  void TearDown() override {
    ClearStandTouches();
    SceneLayerList().clear();
    g_LastLayerName.clear();
    ScriptHostTest::TearDown();
  }
};

TEST_F(StandingPictureBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"_stand('s_a')", "error in function '_stand'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"_stand('s_a', 2, 0, 0, 1)",
       "error in function '_stand'.\n     argument #5 is 'number'; '[no object]' expected.\n"},
      {"_stand_touch('s_a', 'f', 1, 2, 3)",
       "error in function '_stand_touch'.\n     argument #6 is '[no object]'; 'number' expected.\n"},
      {"_stand_free('s_a', 'f', 'x')",
       "error in function '_stand_free'.\n     argument #3 is 'string'; 'number' expected.\n"},
  });
}

TEST_F(StandingPictureBindings, TheLayerComesFirstThenTheFunction) {
  // The position is a fraction of a 1280 by 720 screen, so 0.5 becomes 640 and 0.25 becomes 180,
  // while the height of 20 is stored unscaled.
  EXPECT_EQ(Run("_stand_touch('s_rina_1', 'touched', 0.5, 0.25, 10, 20)"), "");
  g_LastLayerName = "s_rina_1";
  // An empty layer name stands for g_LastLayerName, so this timer joins the touch area in the
  // record of s_rina_1.
  EXPECT_EQ(Run("_stand_free('', 'waited', 5)"), "");
  const StandTouchRecord* record = FindStandTouch("s_rina_1");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->areas.size(), 1u);
  EXPECT_EQ(record->areas[0].function, "touched");
  EXPECT_EQ(record->areas[0].x, 640.0f);
  EXPECT_EQ(record->areas[0].y, 180.0f);
  EXPECT_EQ(record->areas[0].height, 20.0f);
  ASSERT_EQ(record->timers.size(), 1u);
  EXPECT_EQ(record->timers[0].function, "waited");
  EXPECT_EQ(record->timers[0].interval, 5.0);
  EXPECT_EQ(record->timers[0].remaining, 5.0);
}

TEST_F(StandingPictureBindings, AStandOutsideTheSlotsShowsNothingAndKeepsTheLastLayer) {
  g_LastLayerName = "BG";
  ClearLog();
  // Slot 11 is one past the last slot. The refusal goes to the log, not to the script as an error.
  EXPECT_EQ(Run("_stand('s_rina_1', 11, 0, 0)"), "");
  EXPECT_EQ(g_LastLayerName, "BG");
  EXPECT_TRUE(SceneLayerList().empty());
  EXPECT_NE(LogText().find("_stand: slot 11 of [s_rina_1] lies outside 0..10"), std::string::npos);
}

}  // namespace
