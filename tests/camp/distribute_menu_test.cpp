// The distribution grid: which steps each cell allows and why it refuses, the queued decisions
// and their sounds and notices, the keys that add or remove many steps, the price, and what a
// "yes" moves from the stock, the money and the pending steps.
#include "camp/menu/distribute_menu.h"

#include <gtest/gtest.h>

#include "camp/menu/youkon_sub_menu.h"
#include "menu2/appearance.h"
#include "tests/camp/valet_menus_fixture.h"

namespace {

using namespace valet_menus;
using distribute = camp::distribute_menu_t;

// The game table, the companion record and the name text are all keyed by this number, so the "%s"
// in text 147 comes out as "Mira".
constexpr int32_t kMira = 0x31;
constexpr int32_t kYoukonCommand = 54;
constexpr int kAddCell = 4;
constexpr int kRemoveCell = 7;

// Each test fills the stock and the money, walks the menus down to the grid and then drives it
// directly. Rows 0 to 2 of the grid belong to entries 1 to 3 of a companion's youkon array, row 3
// decides and row 4 goes back.
class CampDistributeMenuTest : public ValetMenusTest {
 protected:
  void SetUp() override {
    ValetMenusTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Race(kMira, 1)});
    // Value 186 is the cap that held and pending points together may not pass. Value 187, the
    // price of one point, is left out, so by default giving points costs nothing.
    Config({{186, 50}});
  }
  // The configuration reloads the game data: the texts are set again after it.
  void Config(const std::map<int32_t, game_tables::ConfigValue>& values) {
    WriteConfig(values);
    Text(0, 110, "Not enough money");
    // The question is filled with the companion's name from text group 1, so that name has to be
    // set in the same helper.
    Text(0, 147, "Give %s this youkon?");
    // Each refusal text carries its own id, so a notice tells which reason was given: reason r
    // shows text 152 + r, as in "refusal 153" for reason 1.
    for (int32_t id = 153; id <= 157; ++id) Text(0, id, "refusal " + std::to_string(id));
    Text(1, kMira, "Mira");
  }

  // Stock and money are set before the menus open, so that the grid works out its first cell
  // states and its cursor from them. The companion has to exist by then too. The result is null
  // when a step on the way fails, hence the ASSERT_NE in the tests.
  std::shared_ptr<distribute> OpenGrid(int32_t stock, int32_t money = 0) {
    data::set_ivalue(kYoukonStock, stock);
    data::set_ivalue(kMoney, money);
    if (!Open(kYoukonCommand) || !DecideRace(kMira)) return nullptr;
    auto commands = Focused<camp::youkon_sub_menu_t>();
    if (!commands || !DecideInt(*commands, 57, *this)) return nullptr;
    grid_ = Focused<distribute>();
    // Opening the menus may make sounds of its own. Clearing them here lets a test compare the
    // whole list with what the grid alone played.
    Sounds().clear();
    return grid_;
  }
  // The test's handle on the grid goes first, so that it does not keep the menu alive while the
  // base fixture takes its own state down.
  void TearDown() override {
    grid_.reset();
    ValetMenusTest::TearDown();
  }
  // The state sits in the cell's boxed payload. A payload of another type gives -99, so the
  // comparison in the test fails instead of reading through null. The cell itself must exist.
  int32_t State(int line, int row) {
    const auto* datum = camp::boxed<distribute::datum_t>(grid_->grid()->GetItem({line, row})->payload);
    return datum != nullptr ? datum->state : -99;
  }
  // Decides the cell as the grid reports a decision, then lets the menu act on its queue.
  void Decide(int line, int row, bool flag = true) {
    // A decision is only queued by on_menu_decide; process_events then carries it out or refuses
    // it. The flag is what lets a single refused step make itself heard.
    const menu2::CMenu2::Cell cell{line, row};
    grid_->on_menu_decide(true, &cell, flag);
    grid_->process_events(Fresh());
  }
  std::string ValueText(int row) { return grid_->grid()->GetItem({6, row})->text; }

  std::shared_ptr<distribute> grid_;
};

// Two steps of 5 use 10 of the 12 points in stock. The 2 left are less than a step, so a third is
// refused even on a row that has taken nothing yet.
TEST_F(CampDistributeMenuTest, TheStockAllowsTwoStepsOfFiveFromTwelveAndRefusesTheThird) {
  Companion(kMira);
    ASSERT_NE(OpenGrid(12), nullptr);
  EXPECT_EQ(grid_->grid()->GetCursor(), (menu2::CMenu2::Cell{kAddCell, 0})) << "on the first row that can add";
  EXPECT_EQ(State(3, 0), distribute::allowed);
  Decide(kAddCell, 0);
  Decide(kAddCell + 1, 1);
  EXPECT_EQ(grid_->pending(), (std::array<int32_t, 4>{0, 5, 5, 0}));
  EXPECT_EQ(ValueText(0), "5  ");
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se004", "se004"}));
  // The states are worked out again after each step, so the cell on row 2 is already greyed before
  // anyone tries it.
  EXPECT_EQ(State(kAddCell, 2), distribute::stock_short);
  EXPECT_EQ(grid_->grid()->GetItem({kAddCell, 2})->colour, kGrey);
  EXPECT_EQ(State(kRemoveCell, 0), distribute::allowed) << "points added here can be taken back";
  EXPECT_EQ(State(0, 3), distribute::allowed) << "something to decide";
  EXPECT_EQ(grid_->grid()->GetItem({kAddCell, 3})->colour, kYellow);

  Sounds().clear();
  Decide(kAddCell, 2);
  EXPECT_EQ(grid_->pending(), (std::array<int32_t, 4>{0, 5, 5, 0}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
  EXPECT_EQ(notices, (std::vector<std::string>{"refusal 153"}));
}

// Every case opens a fresh grid with 100 in stock, so a shortage of stock can't hide the reason
// under test. The first case holds 47, and 47 + 5 = 52 passes the cap of 50.
TEST_F(CampDistributeMenuTest, EachRefusalCarriesItsReason) {
  struct case_t {
    const char* what;
    int32_t held[3];
    int line;
    int row;
    int32_t reason;
  };
  const std::vector<case_t> cases = {
      {"47 of 50: a step of 5 would pass the cap", {47, 0, 0}, kAddCell, 0, distribute::over_cap},
      {"committed points are not taken back", {20, 0, 0}, kRemoveCell, 0, distribute::nothing_pending_held},
      {"an empty kind has nothing to take", {20, 0, 0}, kRemoveCell, 1, distribute::nothing_pending_empty},
      {"nothing pending to decide", {0, 0, 0}, 0, 3, distribute::nothing_to_decide},
  };
    for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    data::valet_record_t& mira = Companion(kMira);
    // The three held values go to entries 1 to 3, which are the kinds shown on rows 0 to 2.
    std::copy(c.held, c.held + 3, mira.youkon + 1);
    ASSERT_NE(OpenGrid(100), nullptr);
    EXPECT_EQ(State(c.line, c.row), c.reason);
    notices.clear();
    Decide(c.line, c.row);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
    EXPECT_EQ(notices, (std::vector<std::string>{"refusal " + std::to_string(152 + c.reason)}));
    // The handle is dropped and the menus closed inside the loop, because the next case changes
    // the record and opens the grid again from the start.
    grid_.reset();
    Close();
  }
}

// A refused step queued with a false flag passes without sound or notice. A command in the same
// batch makes the refusal audible, even though its own flag is false as well.
TEST_F(CampDistributeMenuTest, ARefusedStepWithoutItsFlagIsSilentUnlessACommandCame) {
  Companion(kMira);
    ASSERT_NE(OpenGrid(0), nullptr);
  EXPECT_EQ(grid_->grid()->GetCursor(), (menu2::CMenu2::Cell{8, 4})) << "nothing allowed: the back row";
  Decide(kAddCell, 0, false);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(notices.empty());

  // Both are refused, the step for want of stock and the command because nothing is pending. The
  // step was queued first, so its text 153 is shown, and the batch gives one sound and one notice.
  const menu2::CMenu2::Cell step{kAddCell, 0}, decide{kAddCell, 3};
  grid_->on_menu_decide(true, &step, false);
  grid_->on_menu_decide(true, &decide, false);
  grid_->process_events(Fresh());
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
  EXPECT_EQ(notices, (std::vector<std::string>{"refusal 153"})) << "the first reason of the batch";
  EXPECT_TRUE(grid_->queue().empty());
}

// Home and End act at once inside input_filter, with no process_events call. From 10 held, Home
// adds eight steps of 5, which makes 40 pending, and plays one sound for the lot.
TEST_F(CampDistributeMenuTest, HomeAddsEveryAllowedStepAndEndTakesThemAllBack) {
  Companion(kMira).youkon[2] = 10;
    ASSERT_NE(OpenGrid(100), nullptr);
  menu2::CMenu2& grid = *grid_->grid();
  grid.SetCursor(kAddCell, 1, false);
  EXPECT_EQ(grid_->input_filter(menu2::INPUT_HOME, false, false), menu2::INPUT_LEFT);
  EXPECT_EQ(grid_->pending()[2], 40) << "up to the cap of 50";
  EXPECT_EQ(ValueText(1), "50  ");
  EXPECT_EQ(grid.GetCursor(), (menu2::CMenu2::Cell{5, 1}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se004"}));

  EXPECT_EQ(grid_->input_filter(menu2::INPUT_LAST_LINE, false, false), menu2::INPUT_RIGHT);
  EXPECT_EQ(grid_->pending()[2], 0) << "only the pending steps; the 10 held stay";
  EXPECT_EQ(grid.GetCursor(), (menu2::CMenu2::Cell{6, 1}));

  // The second argument marks a key repeat. The result 0 means that the filter did nothing with
  // the key.
  EXPECT_EQ(grid_->input_filter(menu2::INPUT_HOME, true, false), 0) << "a repeat does nothing";
  grid.SetCursor(kAddCell, 3, false);
  EXPECT_EQ(grid_->input_filter(menu2::INPUT_HOME, false, false), 0) << "not on the command rows";
  EXPECT_EQ(grid_->pending(), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

// From the remove group the left key only moves the cursor into the add group. Inside the add
// group the same key is a step, and -1 tells the caller that the key is used up.
TEST_F(CampDistributeMenuTest, SideKeysStepInsideTheirGroupAndJumpIntoItFromOutside) {
  Companion(kMira);
    ASSERT_NE(OpenGrid(100), nullptr);
  menu2::CMenu2& grid = *grid_->grid();
  grid.SetCursor(kRemoveCell, 0, false);
  EXPECT_EQ(grid_->input_filter(menu2::INPUT_LEFT, false, false), menu2::INPUT_LEFT);
  EXPECT_EQ(grid.GetCursor(), (menu2::CMenu2::Cell{5, 0})) << "then the grid moves it onto the add label";
  grid.SetCursor(kAddCell, 0, false);
  EXPECT_EQ(grid_->input_filter(menu2::INPUT_LEFT, false, false), -1);
  // The left key leaves its step in the queue until process_events runs, while the wheel call
  // below has changed the pending points by the time it returns.
  EXPECT_EQ(grid_->queue().size(), 1u);
  grid_->process_events(Fresh());
  EXPECT_EQ(grid_->pending()[1], 5);
  EXPECT_EQ(grid_->input_filter(menu2::INPUT_WHEEL_DOWN, false, true), -1);
  EXPECT_EQ(grid_->pending()[1], 0);
  EXPECT_EQ(grid_->input_filter(menu2::INPUT_WHEEL_DOWN, false, true), -1) << "handled also when refused";
  // One sound is for the added step and one for the step taken back. The last wheel turn found
  // nothing to take and stayed silent.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se004", "se004"}));
}

// With 3 per point, two steps on row 1 cost 10 * 3 = 30 of the 100 money. Nothing moves until the
// answer comes, and the 5 points held on row 2 must come through unchanged.
TEST_F(CampDistributeMenuTest, YesMovesThePointsChargesTheMoneyAndNeverLeavesTheStockNegative) {
  Config({{186, 50}, {187, 3}});
  Companion(kMira).youkon[3] = 5;
  ASSERT_NE(OpenGrid(30, 100), nullptr);
  Decide(kAddCell, 1);
  Decide(kAddCell, 1);
  EXPECT_EQ(grid_->pending_cost(), 30) << "10 points at 3 each";
  Sounds().clear();
  Decide(kAddCell, 3);
  EXPECT_EQ(questions, (std::vector<std::string>{"Give Mira this youkon?"}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));
  // The yes takes 10 points from a stock that now holds 4. The companion still receives all 10,
  // and the stock stops at 0 instead of going to -6.
  data::set_ivalue(kYoukonStock, 4);  // spent elsewhere while the question was open
  ASSERT_TRUE(answer);
  answer(true);
  const data::valet_record_t& after = *data::peek_valet(kMira);
  EXPECT_EQ(std::vector<int32_t>(after.youkon + 1, after.youkon + 4), (std::vector<int32_t>{0, 10, 5}));
  EXPECT_EQ(data::get_signed(kYoukonStock), 0);
  EXPECT_EQ(data::get_signed(kMoney), 70);
  EXPECT_EQ(grid_->pending(), (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(grid_->menu()) << "a yes closes the grid";
}

// One step costs 5 * 3 = 15 and there is 14, one short. The price is checked before the question
// is asked, so no question appears.
TEST_F(CampDistributeMenuTest, MoneyShortOfThePriceRefusesTheDecision) {
  Config({{186, 50}, {187, 3}});
  Companion(kMira);
  ASSERT_NE(OpenGrid(30, 14), nullptr);
  Decide(kAddCell, 0);
  Sounds().clear();
  Decide(kAddCell, 3);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
  EXPECT_EQ(notices, (std::vector<std::string>{"Not enough money"}));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(grid_->pending()[1], 5) << "the pending step stays";
}

// SetUp configures no value 187, so the price is 0 and a purse of 0 still gets as far as the
// question.
TEST_F(CampDistributeMenuTest, WithoutAPricePerPointDecidingIsNeverRefusedForMoney) {
  Companion(kMira);
  ASSERT_NE(OpenGrid(30, 0), nullptr);
  Decide(kAddCell, 0);
  EXPECT_EQ(grid_->pending_cost(), 0);
  Decide(kAddCell, 3);
  ASSERT_EQ(questions.size(), 1u);
  answer(false);
  EXPECT_EQ(grid_->pending()[1], 5) << "a no keeps the pending steps";
  ASSERT_TRUE(grid_->menu());
}

// On the step rows the cursor is two cells wide, 60 for a cell width of 30, and is centred on the
// group's middle cell. Positions are relative to the cursor's own cell, so each line further right
// in a group shifts the quad 30 to the left.
TEST_F(CampDistributeMenuTest, TheCursorQuadSpansTwoCellsAroundTheGroupsMiddle) {
  const float size[2] = {30.0f, 20.0f};
  distribute::CCursorAppearance cursor(size);
  struct case_t {
    int line;
    float left;
    float right;
  };
  for (const case_t c : {case_t{3, 14.0f, 74.0f}, case_t{4, -16.0f, 44.0f}, case_t{5, -46.0f, 14.0f},
                         case_t{8, -46.0f, 14.0f}}) {
    SCOPED_TRACE(c.line);
    cursor.cell_line = c.line;
    cursor.cell_item = 1;
    cursor.Draw(menu2::MakeParam(0, 0, 0.0f));
    EXPECT_EQ(cursor.positions[0].x, c.left);
    EXPECT_EQ(cursor.positions[1].x, c.right);
  }
  cursor.cell_item = 3;  // the command rows keep the cell's own quad
  cursor.Draw(menu2::MakeParam(0, 0, 0.0f));
  EXPECT_EQ(cursor.positions[0].x, -0.5f);
  EXPECT_EQ(cursor.positions[1].x, 29.5f);
}

}  // namespace
