// Companions as the scripts list, query, remove and build them up, through the checked bindings
// and the family bound by name.
#include "bindings/companion_bindings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/party/player_status_record.h"
#include "data/party/valet_buildup.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/bindings/game_data_script_fixture.h"

namespace {

namespace data = velkor::data;
using binding_test::Call;
using binding_test::Row;

constexpr int32_t kWolf = 0x01000021;   // a companion kind, minimum level 4
constexpr int32_t kCrow = 0x01000022;
constexpr int32_t kStone = 0x01000023;  // not a companion kind

// The level table: level k starts at 10k experience (k = 1 to 100).
std::vector<velkor::info::levelinf_t> Levels() {
  // The index is the level, so the list needs 101 records, with entry 100 the last. Levels 0 and 1
  // both start at 0, which makes level 1's band 20 wide (0 to 20), while the bands after it are 10
  // wide.
  std::vector<velkor::info::levelinf_t> levels;
  for (int32_t level = 0; level <= 100; ++level) {
    auto record = game_tables::Zeroed<velkor::info::levelinf_t>();
    record.experience = level <= 1 ? 0 : 10 * level;
    levels.push_back(record);
  }
  return levels;
}

// A test starts with a three-race unit table, a level table and a config, and with no companions.
// Companions have to be added after SetUp, because each WriteTable or WriteConfig call resets the
// game data.
class CompanionBindings : public binding_test::GameDataScriptTest {
 protected:
  void SetUp() override {
    GameDataScriptTest::SetUp();
    velkor::info::unitinf_t wolf = game_tables::Race(kWolf, 1);
    wolf.minimum_level = 4;
    velkor::info::unitinf_t stone = game_tables::Race(kStone, 1);
    // Kind 2 keeps this race from counting as a companion, so its minimum level of 6 must not come
    // through: BTL_GetValetMinLevel answers 0 for it.
    stone.kind = 2;
    stone.minimum_level = 6;
    WriteTable<velkor::info::unitinf_t>("btUnit", {wolf, game_tables::Race(kCrow, 1), stone});
    WriteTable("btLevel", Levels());
    // The defaults written out: ids left out of the file would read 0.
    WriteConfig({{6, 100}, {7, 99}, {8, 99}, {10, 99}, {11, 999999}, {12, 1.0}, {13, 100}});
  }
  // Adds the race and sets its level, then hands back the stored record itself, so a test can go
  // on to write its fields. The record pointer is dereferenced unchecked, so the race must be one
  // that the unit table in SetUp lists.
  static data::valet_record_t& Join(int32_t race, int32_t level) {
    data::valet_record_t& record = *data::add_valet(race, 1).record;
    (void)record.set_level(level, 0);
    return record;
  }
};

TEST_F(CompanionBindings, ArgumentsAreChecked) {
  ExpectArgumentErrors({
      {"BTL_IsValetExist()", "error in function 'BTL_IsValetExist'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"BTL_GetValetCount(1)", "error in function 'BTL_GetValetCount'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"BTL_EraseValet('a')", "error in function 'BTL_EraseValet'.\n     argument #1 is 'string'; 'number' expected.\n"},
  });
  // These two report in the wording of Lua's own argument errors, not in the "error in function"
  // form, so just a fragment of the message is looked for.
  EXPECT_NE(Run("BTL_GetValets({})").find("bad argument #1 to 'BTL_GetValets'"), std::string::npos);
  EXPECT_NE(Run("BTL_TrySetValetYourikiRank(1, true)").find("bad argument #2"), std::string::npos);
}

TEST_F(CompanionBindings, QueriesAnswerZeroForRaceZeroAndAbsentCompanions) {
  // Writing the field directly leaves the level at 5. The value 57 lies within that level's band
  // of 50 to 60, so level and experience still agree.
  Join(kWolf, 5).level.experience = 57;
  data::active_valets_section().modify().insert(kWolf);
  const Row rows[] = {
      {"BTL_GetValetCount()", "1"},
      {Call("BTL_IsValetExist(%d)", kWolf), "true"},
      {Call("BTL_IsValetExist(%d)", kCrow), "false"},
      {"BTL_IsValetExist(0)", "false"},
      {Call("BTL_IsValetActive(%d)", kWolf), "true"},
      {"BTL_IsValetActive(0)", "false"},
      {Call("BTL_GetValetLevel(%d)", kWolf), "5"},
      {Call("BTL_GetValetLevel(%d)", kCrow), "0"},
      {Call("BTL_GetValetExp(%d)", kWolf), "57"},
      {"BTL_GetValetExp(0)", "0"},
      {Call("BTL_GetValetMinLevel(%d)", kWolf), "4"},
      {Call("BTL_GetValetMinLevel(%d)", kStone), "0"},  // not a companion kind
      {Call("BTL_GetTenderExp(%d)", kWolf), "10"},     // 60 - 50
      {"BTL_GetTenderExp(0)", "20"},                    // level 1's band: 20 - 0
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  // The level field is written past set_level to reach 100, the last entry of the table. There is
  // no entry 101 to subtract from, so the answer has to be 0.
  Join(kCrow, 1).level.level = 100;
  EXPECT_EQ(Eval(Call("BTL_GetTenderExp(%d)", kCrow)), "0") << "the next level is past the table";
}

TEST_F(CompanionBindings, ErasingRemovesTheActiveMarkTheHpEntryAndTheRecord) {
  Join(kWolf, 5);
  data::active_valets_section().modify().insert(kWolf);
  // With this entry the race stands in three separate stores: the records, the active set and the
  // HP map of the player status. Erasing has to clear all three.
  data::set_valet_hp(kWolf, 12.0);
  EXPECT_EQ(Eval(Call("BTL_EraseValet(%d)", kWolf)), "true");
  EXPECT_FALSE(data::has_valet(kWolf));
  EXPECT_EQ(data::active_valets().count(kWolf), 0u);
  EXPECT_EQ(data::player_status().valets.count(kWolf), 0u);
  EXPECT_EQ(Eval(Call("BTL_EraseValet(%d)", kWolf)), "true") << "also when absent";
  EXPECT_EQ(Eval("BTL_EraseValet(0)"), "false");
}

TEST_F(CompanionBindings, TheNamedFamilyListsCompanionsAndDropsSurplusArguments) {
  const Row empty[] = {
      {"#BTL_GetValets()", "0"},
      {"#_BTL_GetReminiscenceNumbers(1, 2)", "0"},
      {"select('#', BTL_GetZakoLevel(1, 2, 3))", "2"},
      {"table.concat({_BTL_GetDungeonReminiscences('x')}, ',')", "0,0"},
      {"select('#', BTL_ResetDisableZako(1))", "0"},
      {"table.concat({BTL_TrySetValetYourikiRank()}, ',')", "0,0,0,0"},
  };
  for (const Row& row : empty) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  // The crow joins first, yet the wolf is expected first: the list runs by ascending race id
  // (0x01000021 is 16777249), not by order of joining. The filter may be nil for no filter, a
  // number, or a string of digits.
  Join(kCrow, 2);
  Join(kWolf, 5);
  const Row rows[] = {
      {"table.concat(BTL_GetValets(nil), ',')", "16777249,16777250"},
      {Call("table.concat(BTL_GetValets('%d'), ',')", kCrow), "16777250"},
      {Call("#BTL_GetValets(%d)", kStone), "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

// The default table: T[99] is the top price, T[98] the top price plus 91 (the addend's sum
// truncated to tens), each lower entry 100 more than the one above.
int32_t DefaultStepPrice(int32_t level) { return level == 99 ? 999999 : 1000090 + 100 * (98 - level); }

TEST_F(CompanionBindings, BuildUpPricesFollowTheDefaultTable) {
  // The companion level limit is read once per program run, from whichever table came first.
  const int32_t limit = data::get_valet_level_limit();
  // The bounds keep the arithmetic below valid: limit - 2 must be at least level 1, and
  // DefaultStepPrice covers levels up to 99.
  ASSERT_GE(limit, 3);
  ASSERT_LE(limit, 99);
  // Two levels below the limit leaves exactly two steps to buy. With a limit of 99 the companion
  // is at 97, and the steps cost 1000090 for level 98 and 999999 for level 99.
  Join(kWolf, limit - 2);
  const int32_t one = DefaultStepPrice(limit - 1);
  const std::string only = std::to_string(one);
  // The list holds running totals, not single prices: for a limit of 99 it reads 1000090,2000089.
  const std::string both = only + "," + std::to_string(one + DefaultStepPrice(limit));
  // Variable 3 is the money that build-ups are paid from. One less than the price of both steps
  // makes the second argument matter: a true value, which in Lua includes the number 1, cuts the
  // list to what can be paid, while false or no argument lists both steps.
  data::set_ivalue(3, one + DefaultStepPrice(limit) - 1);
  const Row rows[] = {
      {Call("table.concat(BTL_GetBuildUpCost(%d), ',')", kWolf), both.c_str()},
      {Call("table.concat(BTL_GetBuildUpCost(%d, 1), ',')", kWolf), only.c_str()},
      {Call("table.concat(BTL_GetBuildUpCost(%d, false), ',')", kWolf), both.c_str()},
      {"#BTL_GetBuildUpCost(0)", "0"},
      {Call("#BTL_GetBuildUpCost(%d)", kCrow), "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  Join(kCrow, limit);
  EXPECT_EQ(Eval(Call("#BTL_GetBuildUpCost(%d)", kCrow)), "0") << "at the level limit";
}

TEST_F(CompanionBindings, RefusedBuildUpsChangeNothing) {
  data::valet_record_t& wolf = Join(kWolf, 10);
  wolf.level.experience = 105;
  data::set_ivalue(3, 2000);
  // The requests are for no step, for 90 steps and for 3. At 999999 the cheapest step is far
  // beyond 200, so none can be paid. The money is set anew for each call, so one call's result
  // cannot hide another's.
  for (const char* call : {"BTL_BuildUpValet(%d, 0)", "BTL_BuildUpValet(%d, 90)", "BTL_BuildUpValet(%d, 3)"}) {
    data::set_ivalue(3, 200);
    EXPECT_EQ(Eval(Call(call, kWolf)), "0") << call;
    EXPECT_EQ(data::get_signed(3), 200) << call;
    EXPECT_EQ(data::peek_valet(kWolf)->level.experience, 105) << call;
  }
  EXPECT_EQ(Eval("BTL_BuildUpValet(0, 1)"), "0");
}

TEST_F(CompanionBindings, ABuildUpRaisesTheBestLevelAndLeavesTheCurrentOne) {
  data::valet_record_t& wolf = Join(kWolf, 10);
  wolf.level.experience = 105;
  // The direct write above touches the current experience alone. This call brings the best
  // experience up to it, so the build-up starts from level 10.
  data::raise_valet_best_exp(kWolf);
  const std::vector<int32_t> prices = data::get_buildup_cost(kWolf, false);
  // In this vector the index is the number of steps, so prices[2] is the total for two steps and
  // the vector must have at least three entries. From level 10 that is 1008790 + 1008690 =
  // 2017480.
  ASSERT_GT(prices.size(), 2u);
  // Seven more than the price shows that exactly the total for two steps is taken.
  data::set_ivalue(3, prices[2] + 7);
  EXPECT_EQ(Eval(Call("BTL_BuildUpValet(%d, 2)", kWolf)), "2");
  EXPECT_EQ(data::get_signed(3), 7);
  // The bought levels go to the peak level alone, which rises from 10 to 12, while the level and
  // experience that scripts read stay at 10 and 105.
  EXPECT_EQ(Eval(Call("BTL_GetValetLevel(%d)", kWolf)), "10");
  EXPECT_EQ(Eval(Call("BTL_GetValetExp(%d)", kWolf)), "105");
  EXPECT_EQ(data::get_valet_peak_level(kWolf), 12);
}

}  // namespace
