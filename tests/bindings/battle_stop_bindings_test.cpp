// "BTL_AddInitialStopSp" through real Lua 5.1: the share of the room cells, the summed weights,
// the exact log lines of malformed elements and the cleared stack.
#include "bindings/battle_stop_bindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "battle/core/system.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"
#include "tests/support/fld_file.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace battle = velkor::battle;

// Builds the zeroed unit records that the tests write to a table file, so that the binding under
// test has known ids to place: 3, 7 and 9. The fixture loads that file afresh, starts a battle on
// a random floor when a test asks for one, and counts by id what was placed in the system's lowers
// list.
velkor::info::unitinf_t StopRecord(std::int32_t id) {
  velkor::info::unitinf_t record;
  std::memset(&record, 0, sizeof record);
  record.id = id;
  record.kind = 12;
  return record;
}

class BattleStopBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    program_.write("data/btUnit.dat", test_support::FldFile(std::vector{StopRecord(3), StopRecord(7), StopRecord(9)}));
    // Drops a table loaded earlier, so the next lookup reads the file just written.
    velkor::fld_table<velkor::info::unitinf_t>().unload();
    StartWithBindings();
  }
  void TearDown() override {
    // Placed objects point to their base records, so the entries go first, then the battle, and
    // the unit table last.
    if (battle::system_t* system = battle::current_system()) system->lowers.entries.clear();
    battle::battle_process().release_body();
    velkor::fld_table<velkor::info::unitinf_t>().unload();
    ScriptHostTest::TearDown();
  }
  battle::system_t& StartBattle() {
    battle::battle_process().start([] { return battle::make_system(true, false); });
    battle::system_t& system = *battle::current_system();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(system.create_random_stratum(24, 18, "", 2, false));
    return system;
  }
  std::map<std::int32_t, int> Placed() {
    std::map<std::int32_t, int> placed;
    for (const auto& entry : battle::current_system()->lowers.entries) ++placed[entry.object->base_info->id];
    return placed;
  }
  // Tests take this count before placing anything and use it as the upper bound for the share.
  std::size_t RoomCells() {
    return battle::current_system()->collect_place_cells(1, false, false, true).size();
  }
};

TEST_F(BattleStopBindings, TheShareOfTheRoomCellsIsFilledFromTheSummedWeights) {
  StartBattle();
  const std::size_t cells = RoomCells();
  // With 10 cells or more the half share allows at least 5 tries, enough for one full round of 3,
  // 3, 3, 9.
  ASSERT_GE(cells, 10u);
  // 3 given as 3 and as {3, 2.5}: 3.5, three times in a row; 7 at 0.5 never; 9 once.
  EXPECT_EQ(Eval("select('#', BTL_AddInitialStopSp({50, 3, {3, 2.5}, {7, 0.5}, {9}}))"), "0");
  const std::map<std::int32_t, int> placed = Placed();
  EXPECT_EQ(placed.count(7), 0u);
  int total = 0;
  for (const auto& [id, count] : placed) total += count;
  EXPECT_GT(total, 0);
  // An upper bound and not an exact count, so a try that places nothing is tolerated.
  EXPECT_LE(static_cast<std::size_t>(total), cells / 2);
  EXPECT_GE(placed.at(3), placed.count(9) ? placed.at(9) : 0) << "three 3s come round for every 9";
}

// A weight of 0.5 yields no turn for id 7, even with a share of 1000. The same share with id 9
// places something, but no more than the cells counted at the start.
TEST_F(BattleStopBindings, AShareAboveAHundredIsCutToTheCellsAndWeightsBelowOnePlaceNothing) {
  StartBattle();
  const std::size_t cells = RoomCells();
  Eval("select('#', BTL_AddInitialStopSp({1000, {7, 0.5}}))");
  EXPECT_TRUE(Placed().empty());
  Eval("select('#', BTL_AddInitialStopSp({1000, 9}))");
  int total = 0;
  for (const auto& [id, count] : Placed()) total += count;
  EXPECT_LE(static_cast<std::size_t>(total), cells);
  EXPECT_GT(total, 0);
  // A weight of any size spells out no more than the tries use.
  Eval("select('#', BTL_AddInitialStopSp({10, {3, 1e300}, {9, 1/0}}))");
}

// Logged indices are Lua's, counting from 1 with the share as x[1]: the empty table is x[2], the
// string x[3], the boolean x[4]. The valid 9 behind them is still placed.
TEST_F(BattleStopBindings, MalformedElementsLogTheirLinesAndTheRestStillCounts) {
  StartBattle();
  ::testing::internal::CaptureStderr();
  Eval("select('#', BTL_AddInitialStopSp({30, {}, 'x', true, 9}))");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("battle\\btSystem(-1): error: BTL_AddInitialStopSp: empty x[2]"), std::string::npos) << log;
  EXPECT_NE(log.find("battle\\btSystem(-1): error: BTL_AddInitialStopSp: unknown x[3]"), std::string::npos) << log;
  EXPECT_NE(log.find("battle\\btSystem(-1): error: BTL_AddInitialStopSp: unknown x[4]"), std::string::npos) << log;
  EXPECT_GT(Placed().count(9), 0u);
}

// Errors and quiet refusals are told apart here: a non-numeric share or weight raises, while a
// share of 0 or an argument that is no table returns nothing and places nothing.
TEST_F(BattleStopBindings, ABadShareOrWeightRaisesTheArgumentErrorAndPlacesNothing) {
  StartBattle();
  EXPECT_NE(Eval("select('#', BTL_AddInitialStopSp({'many', 9}))").find("error"), std::string::npos);
  EXPECT_NE(Eval("select('#', BTL_AddInitialStopSp({50, 9, {3, 'heavy'}}))").find("error"), std::string::npos);
  EXPECT_TRUE(Placed().empty()) << "the bad weight is found before any placement";
  EXPECT_EQ(Eval("select('#', BTL_AddInitialStopSp({0, 9}))"), "0");
  EXPECT_EQ(Eval("select('#', BTL_AddInitialStopSp(5))"), "0");
  EXPECT_TRUE(Placed().empty());
}

// The surplus arguments 1 and 2 must not come back as return values, hence the count of 0.
TEST_F(BattleStopBindings, WithoutABattleNothingHappensAndTheStackIsCleared) {
  EXPECT_EQ(Eval("select('#', BTL_AddInitialStopSp({50, 9}, 1, 2))"), "0");
}

}  // namespace
