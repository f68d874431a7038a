// The choice, link and message-box bindings as scripts call them: argument order and checks,
// the next menu's look, and the box's place.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/message_window/message_window.h"
#include "script/message_window/page_commands.h"
#include "script/message_window/page_wait_state.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/choice_fixture.h"

namespace {

class ChoiceBindings : public binding_test::BindingTest<choice_test::ChoiceTest> {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    StartWithBindings("loaded = true");
  }
};

// Pads a _select call to sixteen strings after its three leading arguments: three choices and
// these thirteen, or two choices, these and one more ''. Empty strings add no item to the menu.
const char* const kThirteenEmpty = "'', '', '', '', '', '', '', '', '', '', '', '', ''";

// The error names the first argument that fails: _select is given four, so the fifth is reported
// although others after it are missing too.
TEST_F(ChoiceBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"_select(0, true, 0, 'a')", "error in function '_select'.\n     argument #5 is '[no object]'; 'string' expected.\n"},
      {"_param('a', 1)", "error in function '_param'.\n     argument #3 is '[no object]'; 'string' expected.\n"},
      {"_setlink('a', 1, 'n', 'h', 'd', 'e')", "error in function '_setlink'.\n     argument #7 is '[no object]'; 'string' expected.\n"},
      {"_startlink(1, '', '')", "error in function '_startlink'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_Message('x', true)", "error in function '_Message'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
  });
}

TEST_F(ChoiceBindings, SelectTakesDefaultCancellableAndMarkInThatOrder) {
  EXPECT_EQ(Run(std::string("_select(2, true, 9, 'A', 'B', 'C', ") + kThirteenEmpty + ")"), "");
  CMenu* menu = CMenu::Current();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ItemCount(), 3);
  EXPECT_EQ(menu->cursor, 2);
  EXPECT_EQ(g_ChoiceMenu.select_number, 9);
  // Code 2 cancels the menu. It is accepted with 1, and Result becomes -1, which cannot be
  // mistaken for an item, as items count from 0.
  EXPECT_EQ(menu->Notify(2, 0), 1);  // cancellable
  EXPECT_EQ(GetScriptVar("Result"), -1);
}

// The '$' string names a Lua function and adds no item, so the menu has two: the one from _param
// and 'Second'. The callback packs both its arguments into one number; 100 means index 1 and code
// 0, so the script does not see the 14 given to Notify.
TEST_F(ChoiceBindings, AFocusCallbackHearsTheIndexAndTheCode) {
  EXPECT_EQ(Run("function OnFocus(i, c) focused = i * 100 + c end"), "");
  EXPECT_EQ(Run("_param('&xFirst', 40, '')"), "");
  EXPECT_EQ(Run(std::string("_select(0, false, 0, '$OnFocus', 'Second', ") + kThirteenEmpty + ", '')"), "");
  CMenu* menu = CMenu::Current();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->ItemCount(), 2);
  menu->cursor = 1;
  menu->Notify(14, 1);
  EXPECT_EQ(Eval("focused"), "100");
}

// The four colour arguments fill the bytes from the top down, and 256 leaves 00 in its byte: 255,
// 256, 0, 1 gives 0xFF000001.
TEST_F(ChoiceBindings, MenuLookAppliesToTheNextMenuOnly) {
  EXPECT_EQ(Run("_SetMenuColor(255, 256, 0, 1) _SetMenuPos(0.25, 0.75)"), "");
  EXPECT_EQ(g_ChoiceMenu.request_colour, 0xFF000001u);
  EXPECT_EQ(Run("_param('A', 0, '')"), "");
  CMenu* menu = g_ChoiceMenu.pending;
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->frame_colour, 0xFF000001u);
  const auto placed = g_ChoiceMenu.positions.at(menu);
  EXPECT_EQ(placed.first, 0.25f);
  EXPECT_EQ(placed.second, 0.75f);
  // Making the menu uses up the requested place: the request is back at the middle, so a later
  // menu does not inherit 0.25 and 0.75.
  EXPECT_EQ(g_ChoiceMenu.request_x, 0.5f);
  EXPECT_EQ(g_ChoiceMenu.request_y, 0.5f);
}

// The message windows as a page leaves them, and the queued lines going into the page's entry as
// the start-up links them.
class ChoiceQuestionBindings : public ChoiceBindings {
 protected:
  void SetUp() override {
    ChoiceBindings::SetUp();
    ResetPages();
    // Takes the services the base fixture installed and replaces one of them, so the others stay
    // as they were; this must come after the base SetUp.
    choice_services_t services = ChoiceServices();
    services.flush_queued_lines = AppendQueuedLinesToEntry;
    SetChoiceServices(std::move(services));
  }
  void TearDown() override {
    ResetPages();
    ChoiceBindings::TearDown();
  }
  // Clears the log, both message windows and the page wait. These are globals, so it runs before
  // and after each test to keep lines from passing between tests.
  static void ResetPages() {
    ResetMessageLog();
    for (int i = 0; i < 2; ++i) ResetMessageWindow(i);
    g_PageWait = PageWaitState{};
  }
};

// The question shown with a choice has an entry of its own before the answer's, not a share of
// the next page's.
TEST_F(ChoiceQuestionBindings, ALineQueuedBeforeAChoiceIsLoggedBeforeTheAnswer) {
  EXPECT_EQ(Run("_text('どちらにする？')"), "");
  EXPECT_EQ(Run(std::string("_select(0, false, 0, '右', '左', ") + kThirteenEmpty + ", '')"), "");
  CMenu* menu = CMenu::Current();
  ASSERT_NE(menu, nullptr);
  // Code 1 confirms choice 0, the default, which logs the answer. The question must already have
  // left the queue by then, or it would be logged together with the next page's line.
  EXPECT_EQ(menu->Notify(1, 0), 1);
  EXPECT_EQ(Run("_text('次のページ') _page(1, 0, false)"), "");
  CommitMessageEntry();  // as the draw of the shown page does
  EXPECT_EQ(Backlog(), (std::vector<std::string>{":どちらにする？|", "選択: 右 |", ":次のページ|"}));
}

// An empty name asks whether there is any link at all, so it answers false before _setlink and
// true after. A given name is matched without regard to case: 'DOOR' finds 'door'.
TEST_F(ChoiceBindings, LinksAreNamedCountedAndCleared) {
  SceneLayerList().emplace_back(0, "door", nullptr, 0).sprite = std::make_unique<CSprite>();
  EXPECT_EQ(Eval("_haslink('')"), "false");
  EXPECT_EQ(Run("_setlink('door', 3, '', '', '', '', '')"), "");
  EXPECT_EQ(Eval("_haslink('')"), "true");
  EXPECT_EQ(Eval("_haslink('DOOR')"), "true");
  EXPECT_EQ(Eval("_haslink('win')"), "false");
  EXPECT_EQ(Run("_startlink(false, '', '')"), "");
  EXPECT_EQ(HoldCount, 1);
  EXPECT_EQ(Run("_clearlink()"), "");
  EXPECT_EQ(LinkCount(), 0);
}

// While restoring, the call raises no error but opens no menu and logs nothing. Afterwards the
// fraction 0.5 puts the box at y 360, half of 720.
TEST_F(ChoiceBindings, MessageBoxSitsAtTheFractionOfTheGameAreaAndNotWhileRestoring) {
  g_ScenarioModes.restoring = true;
  EXPECT_EQ(Run("_Message('skipped', false, 0.5)"), "");
  EXPECT_TRUE(CMenu::List().empty());
  EXPECT_TRUE(GetMessageWindow().log.empty());
  g_ScenarioModes.restoring = false;
  EXPECT_EQ(Run("_Message('shown', true, 0.5)"), "");
  ASSERT_EQ(CMenu::List().size(), 1u);
  EXPECT_EQ(CMenu::List().front()->y, 360);
  EXPECT_EQ(save_points, 1);
  EXPECT_EQ(GetMessageWindow().log.size(), 1u);
}

}  // namespace
