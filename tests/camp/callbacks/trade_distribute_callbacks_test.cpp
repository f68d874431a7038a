// The trade, belongings and distribution callbacks: the pop-up rows, the trade pages, the
// distribution's placement, pool clamp, commit and answer, and the guarded call of an empty
// callback.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/callbacks/distribute_callbacks.h"
#include "camp/callbacks/trade_callbacks.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "data/sections/game_variables.h"
#include "tests/data/game_tables_fixture.h"
#include "widget/list_menu.h"

namespace {

namespace camp = velkor::camp;
using velkor::widget::menu::menu_t;

// Runs a setup on a bare menu and returns it. The cursor memory is local, so each menu is built
// without any remembered position.
std::shared_ptr<menu_t> Built(const camp::menu_node_t::setup_t& setup) {
  auto menu = std::make_shared<menu_t>(0, 20, false, D3DXVECTOR2{0, 0}, 300.0f, 10, 0, 0);
  camp::cursor_memory_t cursor;
  setup(*menu, cursor);
  return menu;
}

// has_payload tells a row that carries the number 0 from one that carries no number at all;
// payload is 0 in both cases.
struct row_t {
  std::string text;
  int64_t payload;
  bool has_payload;
  uint32_t colour;
};
std::vector<row_t> Rows(menu_t& menu) {
  std::vector<row_t> rows;
  menu.for_each_row([&rows](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
    // The number is taken only after its type is checked, because message rows have no number to
    // read.
    const bool has = payload.type() == any::CAny::int_type;
    rows.push_back({main.text, has ? payload.int_value() : 0, has, main.colour});
    return true;
  });
  return rows;
}

// The texts and the quantity flag are shared by all tests in the process, so TearDown puts both
// back.
class TradeCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t id : {70, 71, 72}) get_bt_text_group(0)[id] = "c" + std::to_string(id);
    get_bt_text_group(0)[116] = "buy %d";
    get_bt_text_group(0)[0] = "sell %d";
    get_bt_text_group(0)[90] = "refused";
    get_bt_text_group(0)[91] = "just one";
  }
  void TearDown() override {
    reset_bt_text();
    camp::quantity_list_flag() = false;
  }
};

TEST_F(TradeCallbacks, DisabledBelongingsCommandsAreGreyWithNegativePayloads) {
  // A disabled command keeps its id with the sign turned, 70 becoming -70, so the row still tells
  // which command it is while the sign marks it as not available. The last argument decides
  // whether the menu gets a close button.
  auto menu = Built(camp::make_belongings_setup(velkor::data::item_t{}, {{70, false}, {71, false}, {72, true}}, false));
  const std::vector<row_t> rows = Rows(*menu);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].payload, -70);
  EXPECT_EQ(rows[0].colour, 0xff808080u);
  EXPECT_EQ(rows[1].payload, -71);
  EXPECT_EQ(rows[2].payload, 72);
  EXPECT_EQ(rows[2].colour, 0xffffffffu);
  EXPECT_EQ(menu->grid->lines[0].header.colour, 0xff00ffffu);
  EXPECT_EQ(menu->close_button, nullptr);
  EXPECT_NE(Built(camp::make_belongings_setup(velkor::data::item_t{}, {}, true))->close_button, nullptr);
}

TEST_F(TradeCallbacks, QuantityRowsCountDownOrShowTheRefusalAlone) {
  camp::quantity_list_flag() = false;
  // With no refusal text the list counts down from the full amount, so 25 gives 25 rows with
  // payloads 25 to 1.
  auto counts = Built(camp::make_quantity_setup(true, 0, 25, 0));
  std::vector<row_t> rows = Rows(*counts);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows.front().payload, 25);
  EXPECT_NE(rows.front().text.find("buy 25"), std::string::npos);
  EXPECT_EQ(rows.back().payload, 1);
  EXPECT_STREQ(camp::quantity_decide_sound(), "se001");

  // The flag is cleared again so that the sound asked for below follows from the list built here
  // and not from the one before.
  camp::quantity_list_flag() = false;
  // The temporary menu lives until the end of this statement, which is enough because Rows()
  // copies the texts out.
  rows = Rows(*Built(camp::make_quantity_setup(false, 90, 25, 0)));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].text.find("refused"), std::string::npos);
  EXPECT_FALSE(rows[0].has_payload) << "the refusal cannot be chosen";
  EXPECT_STREQ(camp::quantity_decide_sound(), "se003");

  // For an amount of 1 the text given last replaces the counted label. Unlike the refusal, this
  // row has a payload and can be chosen.
  rows = Rows(*Built(camp::make_quantity_setup(false, 0, 1, 91)));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].text.find("just one"), std::string::npos);
  EXPECT_EQ(rows[0].payload, 1);
}

TEST(TradePage, PagesOfTenWithTheRequestClamped) {
  struct case_t {
    std::size_t entries;
    int32_t page;
    bool paging;
    int32_t pages, shown;
    std::size_t first, last;
  };
  // The range runs from first up to but not including last. 31 entries make 4 pages, so request 7
  // is cut to page 3 with entry 30 alone, and -2 becomes page 0. An exact 20 makes 2 pages without
  // an empty third, and no entries still make one empty page. Without paging, one page holds
  // everything.
  const case_t cases[] = {
      {31, 7, true, 4, 3, 30, 31}, {31, 0, true, 4, 0, 0, 10}, {31, -2, true, 4, 0, 0, 10},
      {0, 3, true, 1, 0, 0, 0},    {20, 1, true, 2, 1, 10, 20}, {31, 2, false, 1, 0, 0, 31},
  };
  for (const case_t& c : cases) {
    const camp::trade_page_t page = camp::trade_page(c.entries, c.page, c.paging);
    EXPECT_EQ(page.pages, c.pages) << c.entries << " " << c.page;
    EXPECT_EQ(page.page, c.shown) << c.entries << " " << c.page;
    EXPECT_EQ(page.first, c.first) << c.entries << " " << c.page;
    EXPECT_EQ(page.last, c.last) << c.entries << " " << c.page;
  }
  std::vector<velkor::data::item_t> goods(12);
  const std::vector<camp::buy_row_t> rows = camp::buy_rows(goods, camp::trade_page(goods.size(), 1, true));
  ASSERT_EQ(rows.size(), 2u);
  // The index counts through the whole list of goods and not within the page, so page 1 starts at
  // 10.
  EXPECT_EQ(rows[0].index, 10);
  EXPECT_EQ(rows[0].price, 0) << "no item information, no price";
}

TEST(DistributePlacement, ProjectsBackToTheLayoutPointAtTheReferenceDepth) {
  camp::device_view_t view = camp::device_view_t::defaults();
  // The depth range is narrower than the usual 0 to 1, so a placement that ignored the viewport's
  // MinZ and MaxZ would miss the expected depth.
  view.viewport = D3DVIEWPORT9{0, 0, 1920, 1080, 0.25f, 0.75f};
  D3DXMatrixPerspectiveFovLH(&view.projection, 0.8f, 16.0f / 9.0f, 1.0f, 100.0f);
  const D3DXVECTOR3 eye(0.0f, 5.0f, -20.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view.view, &eye, &at, &up);
  const D3DXVECTOR3 reference(1.0f, 2.0f, 3.0f);
  const D3DXVECTOR3 world = camp::distribute_placement(view, reference, 1.5f, 0.0f, 0.0f);
  D3DXVECTOR3 screen, depth;
  // Projecting the result forward again checks it without repeating the calculation. At scale 1.5
  // the layout point 1184, 684 lies at pixel 1776, 1026, inside the 1920 by 1080 viewport.
  D3DXVec3Project(&screen, &world, &view.viewport, &view.projection, &view.view, &view.world);
  D3DXVec3Project(&depth, &reference, &view.viewport, &view.projection, &view.view, &view.world);
  EXPECT_NEAR(screen.x, 1184.0f * 1.5f, 1e-2);
  EXPECT_NEAR(screen.y, 684.0f * 1.5f, 1e-2);
  EXPECT_NEAR(screen.z, depth.z, 1e-4);
  // Confirms that the reference point lies between the near and far planes, so the depth compared
  // above is a meaningful one.
  EXPECT_GT(depth.z, 0.25f);
  EXPECT_LT(depth.z, 0.75f);
}

TEST(GuardedCallbacks, AnEmptyCallbackIsRefused) {
  EXPECT_FALSE(camp::run_guarded(camp::action_callback_t(), "test"));
  // Wrapping an empty placement must not hide that it is empty; the guard has to refuse it like a
  // plain empty callback.
  EXPECT_FALSE(camp::run_guarded(camp::make_device_capture(nullptr), "test")) << "no placement to run";
  bool placed = false;
  EXPECT_TRUE(camp::run_guarded(camp::make_device_capture([&placed](const camp::device_view_t& view) {
                                  placed = view.viewport.MaxZ == 1.0f;
                                }),
                                "test"));
  EXPECT_TRUE(placed) << "without a device the defaults are used";
}

TEST(DistributeHooks, FrameKeepsTheWidthAndInputNeedsALiveMenu) {
  const float position[2] = {0, 0}, size[2] = {100, 100};
  menu2::CMenu2 grid(position, size, nullptr);
  // Cleared first, so the flags seen later come from the hook alone.
  grid.change_flags = 0;
  auto hook = camp::make_distribute_frame_hook([] { return 1.5f; });
  hook(grid);
  // The first call changes the width from 100 to 405 and raises the flags. The second finds 405
  // already there and leaves them at 0, so a steady scale causes no new work on each frame.
  EXPECT_EQ(grid.size[0], 9.0f * 45.0f);
  EXPECT_EQ(grid.change_flags, 0x1000001u);
  grid.change_flags = 0;
  hook(grid);
  EXPECT_EQ(grid.change_flags, 0u) << "an unchanged width asks for nothing";

  struct Input : camp::distribute_input_t {
    int input(int id, bool, bool, bool) override { return id + 100; }
  };
  auto menu = std::make_shared<Input>();
  auto input = camp::make_distribute_input_hook(menu);
  EXPECT_EQ(input(grid, 3, false, false, false), 103);
  // The test held the only lasting reference, so the hook must not keep the menu alive itself.
  // Once the menu is gone the hook answers 0 instead of calling into it.
  menu.reset();
  EXPECT_EQ(input(grid, 3, false, false, false), 0);
  EXPECT_EQ(camp::shortcut_decide_result(-1), -1);
  EXPECT_EQ(camp::shortcut_decide_result(2), 6);
}

// Adds one companion to the game tables for the commit to write to. If it is not created, the
// assertion in SetUp keeps the test body from running.
class DistributeCommit : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    WriteConfig({{7, 99}, {185, 999}, {186, 50}, {187, 1}});
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Race(kValet, 2)});
    ASSERT_TRUE(velkor::data::add_valet(kValet, 1).created);
  }
  static constexpr int32_t kValet = 0x20;
};

TEST_F(DistributeCommit, PoolIsClampedAtBothEnds) {
  struct case_t {
    int64_t pool, total;
    int32_t left;
  };
  // 5 - 10 stops at 0 and 1207 - 7 = 1200 stops at 999. The last case adds INT32_MAX to itself,
  // which does not fit in 32 bits, so the difference must be formed in 64 bits before it is
  // clamped.
  for (const case_t& c : {case_t{5, 10, 0}, case_t{1200 + 7, 7, 999}, case_t{500, 100, 400}, case_t{INT32_MAX, -INT32_MAX, 999}})
    EXPECT_EQ(camp::youkon_pool_after(c.pool, c.total), c.left) << c.pool << " " << c.total;
}

// Records the order in which the answer drives the menu. place_presentation leaves no entry, so
// the expected lists do not mention it.
struct FakeDistribute : camp::distribute_steps_t {
  int32_t race() const override { return 0x20; }
  std::array<int32_t, 4>& pending() override { return amounts; }
  D3DXVECTOR3 reference_point() const override { return {}; }
  void place_presentation(const D3DXVECTOR3&) override {}
  void start_presentation() override { steps.push_back("present"); }
  void take_snapshot() override { steps.push_back("snapshot"); }
  void show_results(std::vector<std::shared_ptr<void>> sheets, camp::action_callback_t follow_up) override {
    steps.push_back("results" + std::to_string(sheets.size()));
    // The follow-up runs at once, after the results entry is made, so the steps it causes are
    // listed behind it.
    if (follow_up) follow_up();
  }
  void refresh() override { steps.push_back("refresh"); }
  void close() override { steps.push_back("close"); }
  void reset_cursor() override { steps.push_back("reset"); }

  // Five points are pending, 3 for the second kind and 2 for the fourth.
  std::array<int32_t, 4> amounts{0, 3, 0, 2};
  std::vector<std::string> steps;
};

TEST_F(DistributeCommit, YesCommitsAndNoKeepsThePendingAmounts) {
  velkor::data::set_ivalue(3, 50);
  velkor::data::set_ivalue(4, 20);
  FakeDistribute menu;
  // One commit serves all four answers below, so the first "no" also shows that making it or
  // refusing it changes nothing.
  auto commit = camp::make_distribute_commit(menu, 80, 50);
  // One placeholder sheet, which the log shows as "results1".
  auto sheets = [] { return std::vector<std::shared_ptr<void>>{std::make_shared<int>(1)}; };
  camp::make_distribute_answer(menu, commit, false, sheets, [] { return true; })(false);
  EXPECT_EQ(menu.steps, (std::vector<std::string>{"refresh"}));
  EXPECT_EQ(menu.amounts, (std::array<int32_t, 4>{0, 3, 0, 2}));

  menu.steps.clear();
  camp::make_distribute_answer(menu, commit, false, sheets, [] { return true; })(true);
  // The snapshot comes before the presentation and the results, and the menu is refreshed last,
  // once the results have been shown.
  EXPECT_EQ(menu.steps, (std::vector<std::string>{"snapshot", "present", "results1", "refresh"}));
  EXPECT_EQ(menu.amounts, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(velkor::data::get_valet_youkon(kValet, 1), 3);
  EXPECT_EQ(velkor::data::get_valet_youkon(kValet, 3), 2);
  // The five points given out leave 15 of the pool's 20.
  EXPECT_EQ(velkor::data::get_signed(4), 15);
  EXPECT_EQ(velkor::data::get_signed(3), 0) << "money never goes below 0";

  menu.steps.clear();
  camp::make_distribute_answer(menu, commit, true, sheets, [] { return true; })(false);
  EXPECT_EQ(menu.steps, (std::vector<std::string>{"reset"})) << "a closing menu resets its cursor";
  menu.steps.clear();
  // An empty sheet maker is allowed and gives "results0". The amounts were cleared by the first
  // "yes", so nothing is left to give out, and the closing menu ends with close instead of
  // refresh.
  camp::make_distribute_answer(menu, commit, true, nullptr, [] { return false; })(true);
  EXPECT_EQ(menu.steps, (std::vector<std::string>{"snapshot", "present", "results0", "close"}));
}

}  // namespace
