// The player's state between expeditions as the scripts reset and test it: the item reset, the
// alive tests, the level setters, the shortcut bar and the second test set-up.
#include "bindings/player_status_bindings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "data/items/item_list.h"
#include "data/items/item_record.h"
#include "data/party/player_status_record.h"
#include "data/sections/game_sections.h"
#include "data/sections/latest_result.h"
#include "tests/bindings/game_data_script_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
using data::item_t;
using binding_test::Row;
using game_tables::Item;

// Checks the script functions that reset, test and set the player's state between expeditions,
// partly by their answers and partly by reading the stored data. The fixture writes a level table
// and three item kinds, which the level setters, the item reset and the shortcut checks look up.
// Several tests are sequences: the level rows and the shortcut rows build on what earlier rows
// stored, and the first alive test must run before anything creates the status record.
constexpr int32_t kPlayer = 10;
constexpr int32_t kHerb = 0x06000001;
constexpr int32_t kSword = 0x07000001;
constexpr int32_t kArmour = 0x08000001;

class PlayerStatusBindings : public binding_test::GameDataScriptTest {
 protected:
  void SetUp() override {
    GameDataScriptTest::SetUp();
    std::vector<velkor::info::levelinf_t> levels;
    // The thresholds rise from row to row, so an experience of 150 passes 100 and falls short of
    // 300.
    for (int32_t threshold : {0, 0, 100, 300, 600}) {
      auto level = game_tables::Zeroed<velkor::info::levelinf_t>();
      level.experience = threshold;
      levels.push_back(level);
    }
    WriteTable("btLevel", levels);
    WriteTable<velkor::info::unitinf_t>("btUnit", {Item(kHerb, 6, 0x00, 5), Item(kSword, 7, 0x00, 0),
                                                   Item(kArmour, 8, 0x00, 0)});
  }
};

TEST_F(PlayerStatusBindings, ArgumentsAreChecked) {
  ExpectArgumentErrors({
      {"BTL_ResetItem(1)", "error in function 'BTL_ResetItem'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_BTL_SetShortcut(0, 1, 2)", "error in function '_BTL_SetShortcut'.\n     argument #4 is '[no object]'; 'number' expected.\n"},
      {"_BTL_TestStatus2(1, 2, 3, 4, 5, 6, 7, 8)", "error in function '_BTL_TestStatus2'.\n     argument #9 is '[no object]'; 'number' expected.\n"},
      {"_BTL_TestPoint(1, 2, 3, 4, 5)", "error in function '_BTL_TestPoint'.\n     argument #5 is 'number'; '[no object]' expected.\n"},
      {"BTL_IsDemoMode(nil)", "error in function 'BTL_IsDemoMode'.\n     argument #1 is 'nil'; '[no object]' expected.\n"},
  });
}

TEST_F(PlayerStatusBindings, ItemResetIdentifiesUncursesAndUndressesTheAbsent) {
  // Only kPlayer counts as present. The reset therefore leaves the sword on its wearer and takes
  // the armour off the one who is not in this list.
  data::entered_players_section().modify() = {kPlayer};
  item_t herb;
  herb.init(velkor::info::find_unitinf(kHerb), 1);
  item_t sword;
  sword.init(velkor::info::find_unitinf(kSword), 1);
  sword.flags |= item_t::kCursed;
  sword.wearer = kPlayer;
  item_t armour;
  armour.init(velkor::info::find_unitinf(kArmour), 0);
  armour.wearer = 0x01000099;  // a character who left
  data::bag().modify() = {herb, sword, armour};
  // Puts one kind into the known set so that the check for an empty set at the end proves that the
  // reset clears it.
  data::dungeon_state_holder().get().known_kinds_for_write()[kHerb] = {};

  ASSERT_EQ(Eval("BTL_ResetItem()"), "true");
  const std::vector<item_t>& bag = data::bag().records();
  for (const item_t& item : bag) EXPECT_TRUE(item.is_identified()) << item.id;
  // The reset lifts the curse but does not take the sword off, since its wearer is present.
  EXPECT_FALSE(bag[1].is_cursed());
  EXPECT_EQ(bag[1].wearer, kPlayer);
  EXPECT_EQ(bag[2].wearer, 0);
  EXPECT_TRUE(data::dungeon_state_holder().get().known_kinds().empty());
}

TEST_F(PlayerStatusBindings, AliveTestsReadTheStatusRecordAndTheResult) {
  // Has to come before the loop below, whose get() creates the record; the query itself must not
  // create one.
  EXPECT_EQ(Eval("BTL_IsPlayerAlive()"), "false") << "no status record";
  EXPECT_FALSE(data::player_status_holder().exists()) << "asking makes none";
  const struct {
    double hp;
    const char* alive;
  } cases[] = {{0.5, "false"}, {1.0, "true"}, {-3.0, "false"}, {DBL_MAX, "true"}};
  // Alive means at least 1 hp, not merely above 0: 0.5 answers false and 1.0 true. DBL_MAX stands
  // for full hp and counts as alive.
  for (const auto& c : cases) {
    data::player_status_holder().get().get_for_write().hp = c.hp;
    EXPECT_EQ(Eval("BTL_IsPlayerAlive()"), c.alive) << c.hp;
  }
  EXPECT_EQ(Eval("BTL_IsBossAlive()"), "false") << "no battle and no result";
  data::latest_result().result = 1;
  data::latest_result().extra = true;
  EXPECT_EQ(Eval("BTL_IsBossAlive()"), "true") << "a recorded result tells";
}

TEST_F(PlayerStatusBindings, LevelSettersAnswerTheChangeKind) {
  // The answer is positive for a rise, 0 for no change and -1 for a fall. Values below the range
  // are clamped: -5 as a level ends at level 1, and -5 as experience ends at 0. The best level
  // stays 3 after the level has dropped. Leaving works for 77, who never entered, but not for id
  // 0.
  const Row rows[] = {
      {"BTL_SetPlayerLevel(0)", "0"},  // already level 1
      {"BTL_SetPlayerLevel(3)", "2"},
      {"BTL_SetPlayerLevel(2)", "-1"},
      {"BTL_SetPlayerLevel(2)", "0"},
      {"BTL_SetPlayerLevel(-5)", "-1"},
      {"BTL_GetPlayerLevel()", "1"},
      {"BTL_GetPlayerExp()", "0"},
      {"BTL_GetPlayerBestLevel()", "3"},
      {"BTL_SetPlayerExp(150)", "1"},
      {"BTL_SetPlayerExp(-5)", "-1"},
      {"BTL_GetPlayerExp()", "0"},
      {"BTL_EnterPlayer(0)", "false"},
      {"BTL_EnterPlayer(10)", "true"},
      {"BTL_LeavePlayer(77)", "true"},
      {"BTL_LeavePlayer(0)", "false"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(PlayerStatusBindings, ShortcutEntriesByOwnerSlotAndIdKind) {
  // An entry is one 64-bit value with the id in the low half and the number in the high half. Both
  // are printed as signed decimals, so 0x10000001 with 4 reads 268435457/4.
  const auto slot = [](size_t at) {
    const uint64_t value = static_cast<uint64_t>(data::shortcuts()[at]);
    return std::to_string(static_cast<int32_t>(value & 0xffffffffu)) + "/" +
           std::to_string(static_cast<int32_t>(value >> 32));
  };
  // Refused calls come first, so their slots must still read 0/0, which shows that nothing was
  // written. Owners 0 and 10 are accepted and 5 is not; positions -1 and 10 are refused. Only the
  // 0x10000001 entry keeps its number 4, the other two accepted ids store 0, and id 0 empties the
  // slot filled before.
  const struct {
    const char* call;
    const char* answer;
    size_t slot;
    const char* entry;
  } cases[] = {
      {"_BTL_SetShortcut(5, 1, 0x10000001, 4)", "false", 1, "0/0"},
      {"_BTL_SetShortcut(0, 10, 0x10000001, 4)", "false", 9, "0/0"},
      {"_BTL_SetShortcut(0, -1, 0x10000001, 4)", "false", 0, "0/0"},
      {"_BTL_SetShortcut(0, 1, 0x11000001, 4)", "false", 1, "0/0"},
      {"_BTL_SetShortcut(0, 1, 0x15000001, 4)", "false", 1, "0/0"},
      {"_BTL_SetShortcut(0, 1, 0x06777777, 4)", "false", 1, "0/0"},  // no such item kind
      {"_BTL_SetShortcut(0, 1, 0x10000001, 4)", "true", 1, "268435457/4"},
      {"_BTL_SetShortcut(10, 2, 0x00000042, 4)", "true", 2, "66/0"},
      {"_BTL_SetShortcut(0, 3, 0x06000001, 4)", "true", 3, "100663297/0"},
      {"_BTL_SetShortcut(0, 1, 0, 4)", "true", 1, "0/0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.call), c.answer) << c.call;
    EXPECT_EQ(slot(c.slot), c.entry) << c.call;
  }
}

TEST_F(PlayerStatusBindings, TheSecondTestSetUpWritesThePlayerAlone) {
  // The arguments do not follow the order of the fields: after the level and the hp rate, 7 goes
  // to mp, 5 to dp and 9 to tp.
  ASSERT_EQ(Run("_BTL_TestStatus2(3, 2.0, 7, 5, 9, 0, 0, 0, 0)"), "");
  const data::player_status_t& status = data::player_status_holder().get().get();
  EXPECT_EQ(status.hp, DBL_MAX) << "a rate of 1 or more is full";
  EXPECT_EQ(status.mp, 7);
  EXPECT_EQ(status.tp, 9);
  EXPECT_EQ(status.dp, 5.0f);
  EXPECT_EQ(Eval("BTL_GetPlayerLevel()"), "3");
  // A rate of 0 leaves 1 hp, the lowest value that BTL_IsPlayerAlive still counts as alive.
  ASSERT_EQ(Run("_BTL_TestStatus2(2, 0.0, 0, 0, 0, 0, 0, 0, 0)"), "");
  EXPECT_EQ(data::player_status_holder().get().get().hp, 1.0) << "never below 1";
}

TEST_F(PlayerStatusBindings, InertTestAidsAnswerFalse) {
  // select('#', ...) counts the returned values, so "0" means the call returns nothing at all,
  // which differs from returning nil.
  const Row rows[] = {
      {"BTL_TestLatestValetLevel(3)", "false"},
      {"_BTL_SetBogy(1)", "false"},
      {"BTL_IsDemoMode()", "false"},
      {"select('#', BTL_NormalizeSpoofer())", "0"},
      {"select('#', _BTL_TestPoint(1, 2, 3, 4))", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

}  // namespace
