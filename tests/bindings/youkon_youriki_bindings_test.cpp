// Youkon and youriki as the scripts read, set, price and test them.
#include "bindings/youkon_youriki_bindings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "data/sections/game_variables.h"
#include "tests/bindings/game_data_script_fixture.h"

namespace {

namespace data = velkor::data;
using binding_test::Call;
using binding_test::Row;

// Runs the youkon and youriki script functions against a small made-up game state and compares
// their results as text. The set up writes the race, mastery and config tables and then adds the
// fox as a companion, while the moth stays a race without a companion record. Most tests are
// tables of an expression and its expected result, evaluated from top to bottom in one script
// state, so a row that sets something changes what the later rows see. The rank tests also go
// through the data functions, to set the money and to show that asking for a price changes
// nothing.
constexpr int32_t kFox = 0x01000031;
constexpr int32_t kMoth = 0x01000032;  // grows: its youriki is not active

class YoukonYourikiBindings : public binding_test::GameDataScriptTest {
 protected:
  void SetUp() override {
    GameDataScriptTest::SetUp();
    velkor::info::unitinf_t moth = game_tables::Race(kMoth, 1);
    // This flag is set for the moth alone and stands behind its inactive youriki in the last test.
    moth.flags2 = 0x400;
    WriteTable<velkor::info::unitinf_t>("btUnit", {game_tables::Race(kFox, 1), moth});
    // Three ranks needing 10, 20 and 30 youriki for 100, 200 and 300; the fox learns a skill at
    // rank 2 and may reach rank 3.
    auto mastery = game_tables::Zeroed<velkor::info::masterinf_t>();
    mastery.id = kFox;
    // This entry also has 2 in its third field, but its second field is 1 and not 32767. Asking
    // for the rank 2 skill must therefore pass it over and find the third entry.
    mastery.entries[0] = {0x22000005, 1, 2, 0.0f};
    mastery.entries[1] = {0x22000006, 32767, 3, 0.0f};
    mastery.entries[2] = {0x22000007, 32767, 2, 0.0f};
    WriteTable("btMaster", std::vector{mastery});
    WriteConfig({{6, 100}, {7, 99}, {8, 99}, {185, 999}, {186, 50}, {187, 3}, {196, 3}, {197, 10}, {198, 100},
                 {199, 20}, {200, 200}, {201, 30}, {202, 300}});
    data::add_valet(kFox, 1);
  }
};

TEST_F(YoukonYourikiBindings, ArgumentsAreChecked) {
  ExpectArgumentErrors({
      {"BTL_GetYoukon(1)", "error in function 'BTL_GetYoukon'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"BTL_SetValetYoukon(1, 2)", "error in function 'BTL_SetValetYoukon'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
      {"BTL_GetValetYourikiRankSkill(1, 'x')", "error in function 'BTL_GetValetYourikiRankSkill'.\n     argument #2 is 'string'; 'number' expected.\n"},
  });
}

TEST_F(YoukonYourikiBindings, CompanionYoukonSharesOnePool) {
  // The reference is to the live record, so the values written here are what the scripts read, and
  // the check after the loop sees what the scripts wrote.
  data::valet_record_t& fox = *data::find_valet(kFox);
  fox.youkon[1] = 20;
  fox.youkon[2] = 20;
  // The order of the rows matters. The pool is 50 with 20 in fields 1 and 2, so field 3 may hold
  // 50 - 20 - 20 = 10, and adding 15 gives 10. Setting returns the change and not the new value:
  // field 1 set to -5 stops at 0 and gives -20, which raises the limit of field 3 to 30, so
  // setting it to 40 then gives 30 - 10 = 20. The sum is 0 + 20 + 30 = 50.
  const Row rows[] = {
      {Call("_BTL_GetValetYoukonLimit(%d, 3)", kFox), "10"},
      {Call("_BTL_GetValetYoukonLimit(%d, 1)", kFox), "30"},
      {Call("BTL_ComputeSetYoukonCost(%d, 3, 40)", kFox), "30"},  // 10 points at 3
      {Call("BTL_ComputeSetYoukonCost(%d, 1, 5)", kFox), "0"},    // lowering is free
      {Call("BTL_AddValetYoukon(%d, 3, 15)", kFox), "10"},
      {Call("BTL_SetValetYoukon(%d, 3, 40)", kFox), "0"},
      {Call("BTL_SetValetYoukon(%d, 1, -5)", kFox), "-20"},
      {Call("BTL_SetValetYoukon(%d, 3, 40)", kFox), "20"},
      {Call("_BTL_GetValetYoukon(%d, 4)", kFox), "50"},
      {Call("BTL_SetValetYoukon(%d, 4, 1)", kFox), "0"},  // the sum is read only
      {Call("BTL_SetValetYoukon(%d, 1, 3)", kMoth), "0"},  // no companion
      {"BTL_SetValetYoukon(0, 1, 3)", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  EXPECT_EQ(fox.youkon[0], 0) << "no other field changed";
}

TEST_F(YoukonYourikiBindings, PlayerYoukonStaysWithinItsLimit) {
  // Unlike the companion's setter, this one returns the value that was stored after clamping to 0
  // to 999.
  const Row rows[] = {
      {"BTL_GetYoukonLimit()", "999"},
      {"BTL_SetYoukon(-5)", "0"},
      {"BTL_SetYoukon(5000)", "999"},
      {"BTL_GetYoukon()", "999"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(YoukonYourikiBindings, RankTestsClampAndCheckMoneyAndYouriki) {
  // Variable 3 is the money. With 250 money and 25 youriki the first rank is within reach, and the
  // second fails on money alone.
  data::set_ivalue(3, 250);
  ASSERT_EQ(Eval(Call("BTL_SetValetYouriki(%d, 25)", kFox)), "25");
  // Each result is success, the clamped rank, the youriki it needs and the money it costs. Money
  // adds up over the ranks, so rank 2 costs 100 + 200 = 300 and rank 3 costs 600, while the
  // youriki is that of the target rank, 20 and not 30. The adding form takes one rank when no
  // count is given, accepts the id as a numeric string and ignores a further argument.
  const Row rows[] = {
      {Call("table.concat({BTL_TrySetValetYourikiRank(%d, 1)}, ',')", kFox), "1,1,10,100"},
      {Call("table.concat({BTL_TrySetValetYourikiRank(%d, 2)}, ',')", kFox), "0,2,20,300"},  // short of money
      {Call("table.concat({BTL_TrySetValetYourikiRank(%d, 5)}, ',')", kFox), "0,3,30,600"},  // clamped, short
      {Call("table.concat({BTL_TrySetValetYourikiRank(%d, 0)}, ',')", kFox), "0,0,0,0"},
      {Call("table.concat({BTL_TryAddValetYourikiRank(%d)}, ',')", kFox), "1,1,10,100"},
      {Call("table.concat({BTL_TryAddValetYourikiRank('%d', 2, 'more')}, ',')", kFox), "0,2,20,300"},
      {"table.concat({BTL_TryAddValetYourikiRank(0, 1)}, ',')", "0,0,0,0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  // 1000 covers the 600 for rank 3, so the failure can only come from having 25 youriki where 30
  // are needed.
  data::set_ivalue(3, 1000);
  EXPECT_EQ(Eval(Call("table.concat({BTL_TrySetValetYourikiRank(%d, 3)}, ',')", kFox)), "0,3,30,600")
      << "short of youriki";
  EXPECT_EQ(data::get_valet_youriki_rank(kFox), 0) << "a test changes nothing";
  EXPECT_EQ(data::get_signed(3), 1000);
}

TEST_F(YoukonYourikiBindings, RankSkillsAndYourikiSwitches) {
  // Skill ids come back in decimal: 570425351 is 0x22000007, the entry for rank 2, and 570425350
  // is 0x22000006, the one for rank 3. A rank without an entry, a rank beyond the table and a race
  // without mastery data give 0. The select calls count the returned values, so "0" means that the
  // function returns nothing at all.
  const Row rows[] = {
      {Call("BTL_GetValetYourikiRankSkill(%d, 2)", kFox), "570425351"},
      {Call("BTL_GetValetYourikiRankSkill(%d, 3)", kFox), "570425350"},
      {Call("BTL_GetValetYourikiRankSkill(%d, 1)", kFox), "0"},
      {Call("BTL_GetValetYourikiRankSkill(%d, 16)", kFox), "0"},
      {Call("BTL_GetValetYourikiRankSkill(%d, 2)", kMoth), "0"},
      {"_BTL_IsActiveYouriki(0)", "true"},
      {Call("_BTL_IsActiveYouriki(%d)", kFox), "true"},
      {Call("_BTL_IsActiveYouriki(%d)", kMoth), "false"},
      {"_BTL_IsActiveYouriki(0x01777777)", "false"},
      {"BTL_CheckYouriki()", "false"},
      {"select('#', BTL_ActivateYouriki())", "0"},
      {"select('#', BTL_InactivateYouriki())", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  (void)data::find_valet(kFox)->set_level(99, 0);
  EXPECT_EQ(Eval("BTL_CheckYouriki()"), "true") << "a companion at the level limit";
}

}  // namespace
