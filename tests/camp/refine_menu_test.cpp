// The refinery's steps: what k steps cost from below level 0 and above it, what the money
// affords, the messages in place of steps, paying only for a raise that happened, and the stat
// row the refinery marks on the status panel.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/refinery.h"
#include "camp/menu/refine_menu.h"
#include "camp/panel/status_viewer.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/party/valet_buildup.h"
#include "data/sections/game_variables.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/camp_menus_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp_test::CampTest;

// Checks the refinery from its cost arithmetic up to the menu that spends the money and the status
// row it marks. RefineIo takes the place of the game data: it answers what a test sets and records
// the raises and compared levels it is asked for. Open puts one item in the bag and a sum in the
// money variable, starts a camp at a refinery and builds the step menu. The tests then call decide
// or describe and read the records, the money and the sounds. Bag, money and camp process are
// global, so they are put back or ended after each test.
constexpr int32_t kMoneyVariable = 3;

velkor::info::unitinf_t Kind(int32_t id, int32_t kind) { return camp_test::ItemKind(id, kind); }

data::item_t Weapon(const velkor::info::unitinf_t& kind, int32_t level) { return camp_test::PieceOf(kind, level); }

// The raise the game data answers, recorded.
class RefineIo : public camp::camp_io_t {
 public:
  bool config_item_op_a(data::item_list_t*, int32_t, int32_t) override { return raisable; }
  count_result_t config_item_op_b(data::item_list_t*, int32_t index, int32_t delta) override {
    // Recorded before the answer is given, so a refused raise is in the list as well.
    raises.push_back({index, delta});
    return {answer, delta};
  }
  data::status_sheet_t get_status_sheet(int32_t race, const data::item_t* candidate, bool compare,
                                        int32_t colour) override {
    // A null candidate means that no item is being compared. The base class still makes the sheet,
    // so the panel has real contents.
    if (candidate != nullptr) compared_levels.push_back(candidate->level);
    return camp::camp_io_t::get_status_sheet(race, candidate, compare, colour);
  }

  bool raisable = true;
  int32_t answer = done;
  std::vector<int32_t> compared_levels;
  std::vector<std::pair<int32_t, int32_t>> raises;
};

TEST(RefineOptions, StepsCostTheSumOfTheTableFromTheLevel) {
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  // Entry n is the price of rising to level n: from level 0 the first step costs 50 and the second
  // 100.
  const std::vector<int32_t> table = {0, 50, 100, 200};
  using steps_t = std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>;
  struct case_t {
    const char* what;
    data::item_t item;
    int64_t money;
    bool all;
    bool raisable;
    steps_t steps;
  };
  // Costs are negative because they are changes to the money, and they add up over the steps. From
  // level -2 the two steps below 0 cost 50 each, as the first entry is 0, and then come 50, 100
  // and 200, 450 in all; the levels given skip 0. With `all` set, steps beyond the money are
  // listed too. 150 pays 50 + 100, but a third step would need 350. 49 pays none, yet the item
  // still counts as raisable, unlike one at level 3, the last entry.
  const std::vector<case_t> cases = {
      {"level -2, first entry 0: the second pays the steps below 0", Weapon(sword, -2), 0, true, true,
       {{1, {-2, -50}}, {2, {-1, -100}}, {3, {1, -150}}, {4, {2, -250}}, {5, {3, -450}}}},
      {"money for exactly two steps", Weapon(sword, 0), 150, false, true, {{1, {1, -50}}, {2, {2, -150}}}},
      {"not one step affordable", Weapon(sword, 0), 49, false, true, {}},
      {"the top of the table", Weapon(sword, 3), 1000, false, false, {}},
      {"not equipment counts from level 0", data::item_t(), 1000, false, true,
       {{1, {1, -50}}, {2, {2, -150}}, {3, {3, -350}}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const camp::refine_options_t made = camp::refine_options(table, c.item, c.money, c.all);
    EXPECT_EQ(made.raisable, c.raisable);
    steps_t steps;
    for (const auto& [k, option] : made.by_steps) steps.push_back({k, {option.level, option.cost}});
    EXPECT_EQ(steps, c.steps);
  }
  EXPECT_FALSE(camp::refine_options({}, Weapon(sword, 0), 1000, true).raisable) << "no table";
}

class CampRefineMenuTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    saved_bag_ = data::bag().records();
    saved_money_ = data::get_signed(kMoneyVariable);
    // Each message reads as its own number, so a row's label tells which one was chosen.
    for (int32_t id : {41, 110, 113, 114, 162}) get_bt_text_group(0)[id] = "text" + std::to_string(id);
    // The format of the step rows: step 2 becomes "+2".
    get_bt_text_group(0)[117] = "+%d";
  }
  void TearDown() override {
    // The menu was built on a raw pointer to the system, so it goes before the camp does.
    menu_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    reset_bt_text();
    data::bag().modify() = saved_bag_;
    data::set_ivalue(kMoneyVariable, saved_money_);
    CampTest::TearDown();
  }

  // The step menu of the bag's only record at the refinery.
  std::shared_ptr<camp::refine_menu_t> Open(const data::item_t& item, int32_t money) {
    // The only record stands at index 0, the index handed to the menu below and expected in the
    // recorded raises.
    data::bag().modify() = {item};
    data::set_ivalue(kMoneyVariable, money);
    auto refinery = std::make_shared<camp::refinery_t>();
    // Taken before the move empties the pointer. The camp owns the refinery, so this may be used
    // only while the camp runs.
    refinery_ = refinery.get();
    EXPECT_EQ(camp::start_camp_process(std::move(refinery), io_), 1);
    camp::system_t* system = camp::running_camp_system();
    menu_ = velkor::pre_shared::make<camp::refine_menu_t>(system, camp::node_t::path_t{},
                                                          camp::refine_menu_t::data_t(system, item, 0),
                                                          camp::menu_point_t{});
    menu_->build();
    return menu_;
  }
  static std::vector<std::string> Labels(camp::menu_node_t& menu) { return camp_test::RowLabels(menu); }
  // The levels of the items the status panel was asked to compare.
  std::set<int32_t> Levels() const { return {io_->compared_levels.begin(), io_->compared_levels.end()}; }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }

  std::shared_ptr<RefineIo> io_ = std::make_shared<RefineIo>();
  std::shared_ptr<camp::refine_menu_t> menu_;
  camp::refinery_t* refinery_ = nullptr;
  std::vector<data::item_t> saved_bag_;
  int32_t saved_money_ = 0;
};

TEST_F(CampRefineMenuTest, MessagesTakeThePlaceOfTheSteps) {
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  // The last index of the cost table is the highest level, since no entry prices a further step.
  const int32_t top = static_cast<int32_t>(data::buildup_cost_table().size()) - 1;
  data::item_t no_record = Weapon(sword, 0);
  no_record.info = nullptr;
  struct case_t {
    const char* what;
    data::item_t item;
    std::string label;
  };
  // Every case opens with no money, so the first three also show that their message comes before
  // the one about money.
  const std::vector<case_t> cases = {
      {"not a weapon", Weapon(potion, 0), "text162"},
      {"at the top of the table", Weapon(sword, top), "text114"},
      {"without a record", no_record, "text113"},
      {"no money", Weapon(sword, 0), "text110"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<camp::refine_menu_t> menu = Open(c.item, 0);
    ASSERT_NE(menu->menu(), nullptr);
    EXPECT_EQ(Labels(*menu), (std::vector<std::string>{c.label}));
    // Both this pointer and menu_ hold the menu, so both are dropped before the camp ends and the
    // next case starts another.
    menu.reset();
    menu_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
}

TEST_F(CampRefineMenuTest, ARaisePaysItsStepsAndARefusalPaysNothing) {
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  const std::vector<int32_t>& table = data::buildup_cost_table();
  ASSERT_GT(table.size(), 3u);
  // Exactly the price of two steps from level 0, so "+3" is not offered and paying leaves 0.
  const int32_t two_steps = table[1] + table[2];
  std::shared_ptr<camp::refine_menu_t> menu = Open(Weapon(sword, 0), two_steps);
  EXPECT_EQ(Labels(*menu), (std::vector<std::string>{"+1", "+2", "text41"}));

  // The refusal leaves the menu usable, so the same decision can be made again below.
  io_->answer = camp::camp_io_t::refused;
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int64_t{2}), Fresh(), false);
  EXPECT_EQ(data::get_signed(kMoneyVariable), two_steps) << "nothing raised, nothing paid";
  EXPECT_FALSE(refinery_->refined);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));

  io_->answer = camp::camp_io_t::done;
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int64_t{2}), Fresh(), false);
  // Both tries asked for the same raise, two levels on record 0; only the second was paid for.
  EXPECT_EQ(io_->raises, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 2}}));
  EXPECT_EQ(data::get_signed(kMoneyVariable), 0);
  EXPECT_TRUE(refinery_->refined);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"ef014", "ef228"}));
  EXPECT_EQ(menu->menu(), nullptr) << "done closes the steps";
}

TEST_F(CampRefineMenuTest, TheRowAndEachStepCompareTheItemAsItWouldBeRaised) {
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  const std::vector<int32_t>& table = data::buildup_cost_table();
  // Makes sure that level 4, the highest reached here, is still below the top of the table.
  ASSERT_GT(table.size(), 5u);
  std::shared_ptr<camp::refine_menu_t> menu = Open(Weapon(sword, 2), table[3] + table[4]);
  ASSERT_TRUE(camp::running_camp_system()->status_viewer()) << "the refinery shows the status panel";

  camp::held_handles_t row_held;
  menu->refine_row().describe_for_cursor(row_held);
  // The set drops repeats, so this says that no item of any other level was compared, however
  // often the panel asked.
  EXPECT_EQ(Levels(), std::set<int32_t>{3}) << "the row: one level higher";

  const menu2::CMenu2Item* second_step = nullptr;
  menu->menu()->for_each_row([&second_step](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
    if (payload.type() == any::CAny::int_type && payload.int_value() == 2) second_step = &main;
    // Returning false ends the walk, so the row found is the first whose payload is the integer 2.
    return second_step == nullptr;
  });
  ASSERT_NE(second_step, nullptr);
  // Forgets the level the row was compared at, so only the step's own shows up.
  io_->compared_levels.clear();
  camp::menu_node_t::held_list_t step_held;
  menu->describe(second_step, step_held);
  EXPECT_EQ(Levels(), std::set<int32_t>{4}) << "the step +2: two levels higher";

  io_->raisable = false;
  io_->compared_levels.clear();
  camp::held_handles_t plain_held;
  menu->refine_row().describe_for_cursor(plain_held);
  // Only the raised level is ruled out; the item may still be compared as it is.
  EXPECT_EQ(Levels().count(3), 0u) << "a row that cannot rise previews nothing raised";
}

class MarkIo : public camp::camp_io_t {
 public:
  // The same race whose record each case writes, so the panel reads that case's flags.
  int32_t get_player_race() override { return kRace; }
  static constexpr int32_t kRace = 10;
};

class CampRefineStatusMarkTest : public game_tables::GameTablesTest {
 protected:
  void TearDown() override {
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    GameTablesTest::TearDown();
  }
  scene_test::ScopedFakes fakes_;
};

TEST_F(CampRefineStatusMarkTest, TheListMarksTheAttackRowOrRowThreeWhileItLives) {
  struct case_t {
    const char* what;
    int32_t race_mask;
    int32_t marked;
  };
  // 0x4001 has bit 14 set, which is bit 6 of the second byte, and moves the mark to row 3. 0x40 is
  // bit 6 of the first byte and leaves it on row 1.
  const case_t cases[] = {
      {"a plain race", 0x01, 1},
      {"bit 6 of the second flag byte", 0x4001, 3},
      {"bit 6 of the first flag byte is not it", 0x40, 1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Race(MarkIo::kRace, c.race_mask)});
    ASSERT_EQ(camp::start_camp_process(std::make_shared<camp::refinery_t>(), std::make_shared<MarkIo>()), 1);
    camp::system_t* system = camp::running_camp_system();
    ASSERT_TRUE(system->status_viewer());
    EXPECT_EQ(system->status_viewer()->highlighted_row(), camp::status_viewer_t::kNoHighlight);
    // Constructing the list sets the mark and destroying it takes the mark away. Held by pointer
    // so that the test can end it while the camp still runs.
    auto list = std::make_unique<camp::refine_menu_t::plugin_t>(system);
    EXPECT_EQ(system->status_viewer()->highlighted_row(), c.marked);
    list.reset();
    EXPECT_EQ(system->status_viewer()->highlighted_row(), camp::status_viewer_t::kNoHighlight) << "gone with the list";
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
}

}  // namespace
