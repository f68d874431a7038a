// Touch areas and idle timers of standing pictures: where an area lies, which clicks call its
// function, when idle timers fire and when everything holds still.
#include "script/stand_touches.h"

#include <gtest/gtest.h>

#include <string>

#include "device/sprite/scene_layers.h"
#include "lua/lua.h"
#include "lua/script_host.h"
#include "tests/script/script_test_host.h"

namespace {

class StandTouches : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    WriteScript("_global", "loaded = true");
    InitScript();
    Run("calls = '' function touched() calls = calls .. 't' end function waited() calls = calls .. 'w' end");
    layer_ = new CLayer();
    layer_->position.x = 400.0f;
    layer_->position.y = 300.0f;
    SceneLayerList().emplace_back(1, "s_rina_1", layer_, 110);
    stand_touch_links_t links;
    links.menu_open = [this] { return menu_open_; };
    links.cursor = [this] { return cursor_; };
    links.left_pressed = [this] { return pressed_; };
    links.input_idle = [this] { return idle_; };
    SetStandTouchLinks(links);
  }
  void TearDown() override {
    ClearStandTouches();
    SceneLayerList().clear();
    SetStandTouchLinks({});
    g_LastLayerName.clear();
    g_SceneScreenScale = 1.0f;
    g_SceneGameArea = {0, 0, 1280, 720};
    ScriptHostTest::TearDown();
  }
  std::string Calls() { return Eval("calls"); }
  void Click(int x, int y) {
    cursor_ = {x, y};
    pressed_ = true;
    UpdateStandTouches(0.0);
    pressed_ = false;
  }

  CLayer* layer_ = nullptr;
  bool menu_open_ = false;
  platform::win::POINT cursor_{};
  bool pressed_ = false;
  bool idle_ = true;
};

TEST_F(StandTouches, FractionsAreOfTheBaseScreenAndEverythingTakesTheScreenScale) {
  g_LastLayerName = "s_rina_1";
  AddStandTouchArea("touched", "", 0.5f, 0.5f, 100.0f, 0.5f);
  g_SceneScreenScale = 1.5f;
  AddStandTouchArea("touched", "s_rina_1", 2.0f, -0.25f, 10.0f, 20.0f);
  const StandTouchRecord* record = FindStandTouch("s_rina_1");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(FindStandTouch(""), record);
  EXPECT_EQ(FindStandTouch("S_RINA_1"), nullptr);  // whole names, as given
  ASSERT_EQ(record->areas.size(), 2u);
  EXPECT_EQ(record->areas[0].x, 640.0f);
  EXPECT_EQ(record->areas[0].y, 360.0f);
  EXPECT_EQ(record->areas[0].width, 100.0f);
  EXPECT_EQ(record->areas[0].height, 0.5f);  // only the place is given in fractions
  EXPECT_EQ(record->areas[1].x, 3.0f);
  EXPECT_EQ(record->areas[1].y, -270.0f);
  EXPECT_EQ(record->areas[1].width, 15.0f);
  EXPECT_EQ(record->areas[1].height, 30.0f);
}

TEST_F(StandTouches, AClickInsideAnAreaCallsItsFunction) {
  // 100 x 50 at the layer's position, times the layer's scale of 2 x 1: 300..500, 275..325.
  layer_->scale.x = 2.0f;
  AddStandTouchArea("touched", "s_rina_1", 0.0f, 0.0f, 100.0f, 50.0f);
  struct Row {
    int x, y;
    bool hit;
  };
  const Row rows[] = {{299, 300, false}, {300, 300, true}, {499, 324, true}, {500, 300, false},
                      {400, 274, false}, {400, 325, false}};
  for (const Row& row : rows) {
    Run("calls = ''");
    Click(row.x, row.y);
    EXPECT_EQ(Calls(), row.hit ? "t" : "") << row.x << "," << row.y;
  }
  Run("calls = ''");
  cursor_ = {400, 300};
  UpdateStandTouches(0.0);  // not pressed
  EXPECT_EQ(Calls(), "");
}

TEST_F(StandTouches, NothingAnswersUnderAMenuOutsideTheGameAreaOrWhileThePictureFades) {
  AddStandTouchArea("touched", "s_rina_1", 0.0f, 0.0f, 100.0f, 50.0f);
  menu_open_ = true;
  Click(400, 300);
  menu_open_ = false;
  g_SceneGameArea = {0, 0, 390, 720};
  Click(400, 300);
  g_SceneGameArea = {0, 0, 1280, 720};
  layer_->colour = 0xFEFFFFFF;
  Click(400, 300);
  EXPECT_EQ(Calls(), "");
  layer_->colour = 0xFFFFFFFF;
  Click(400, 300);
  EXPECT_EQ(Calls(), "t");
}

TEST_F(StandTouches, AnIdleTimerFiresAfterItsIntervalWithoutInputAndAgainEveryInterval) {
  AddStandIdleTimer("waited", "s_rina_1", 5.0);
  std::string fired;
  for (int second = 1; second <= 14; ++second) {
    idle_ = second != 3;  // input in the third second starts the wait again
    const size_t before = Calls().size();
    UpdateStandTouches(1.0);
    if (Calls().size() > before) fired += std::to_string(second) + " ";
  }
  EXPECT_EQ(fired, "8 13 ");
  EXPECT_EQ(FindStandTouch("s_rina_1")->timers[0].remaining, 4.0);

  // A click or a picture that is not fully shown starts the wait again.
  Click(0, 0);
  EXPECT_EQ(FindStandTouch("s_rina_1")->timers[0].remaining, 5.0);
  UpdateStandTouches(2.0);
  layer_->colour = 0x80FFFFFF;
  UpdateStandTouches(2.0);
  EXPECT_EQ(FindStandTouch("s_rina_1")->timers[0].remaining, 5.0);
}

TEST_F(StandTouches, RecordsOfLayersThatAreGoneAreDroppedAndMissingFunctionsOnlyLog) {
  AddStandTouchArea("no_such_function", "s_rina_1", 0.0f, 0.0f, 100.0f, 50.0f);
  AddStandIdleTimer("waited", "s_gone", 1.0);
  ClearLog();
  Click(400, 300);
  EXPECT_EQ(StandTouchRecords().size(), 1u);
  EXPECT_NE(LogText().find("no_such_function"), std::string::npos);
  SceneLayerList().clear();
  UpdateStandTouches(1.0);
  EXPECT_TRUE(StandTouchRecords().empty());
}

TEST_F(StandTouches, AFunctionMayAddTouchesWhileTheyAreWalked) {
  AddStandTouchArea("adds", "s_rina_1", 0.0f, 0.0f, 100.0f, 50.0f);
  AddStandTouchArea("touched", "s_rina_1", 0.0f, 0.0f, 100.0f, 50.0f);
  Run("function adds() for i = 1, 20 do _add_touch() end end");
  lua_State* L = State();
  lua_register(L, "_add_touch", [](lua_State*) -> int {
    AddStandTouchArea("touched", "s_other", 0.0f, 0.0f, 1.0f, 1.0f);
    AddStandTouchArea("touched", "s_rina_1", 0.0f, 0.0f, 1.0f, 1.0f);
    return 0;
  });
  Click(400, 300);
  EXPECT_EQ(Calls(), "t");
  EXPECT_EQ(FindStandTouch("s_rina_1")->areas.size(), 22u);
}

}  // namespace
