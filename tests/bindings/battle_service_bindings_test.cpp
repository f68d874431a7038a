// The battle service bindings as a script calls them: argument checks and what they do without
// a battle (the MP gain is stored even then).
#include "bindings/battle_service_bindings.h"

#include <gtest/gtest.h>

#include "battle/core/system.h"
#include "data/party/player_status_record.h"
#include "data/sections/game_variables.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Calls the battle service bindings from Lua while no battle has been started, checking first
// their argument errors and then their effects. The second test watches the companion generation
// and the player's stored MP, which lie outside the Lua state, to tell a call that did nothing
// from one that acted.
class BattleServiceBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
  }
};

TEST_F(BattleServiceBindings, ArgumentsAreCheckedWithTheBindingsName) {
  ExpectArgumentErrors({
      {"BTL_OnChangeMP()", "error in function 'BTL_OnChangeMP'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"_BTL_PopupKotodama(123, 2)",
       "error in function '_BTL_PopupKotodama'.\n     argument #3 is '[no object]'; 'boolean' expected.\n"},
      {"_BTL_PopupYoukon(1, 2)", "error in function '_BTL_PopupYoukon'.\n     argument #2 is 'number'; 'boolean' expected.\n"},
      {"BTL_OnInitializedFloor(1)",
       "error in function 'BTL_OnInitializedFloor'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"BTL_AddedSummons(1)", "error in function 'BTL_AddedSummons'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_BTL_StoreMusicNo('x')", "error in function '_BTL_StoreMusicNo'.\n     argument #1 is 'string'; 'number' expected.\n"},
  });
}

TEST_F(BattleServiceBindings, WithoutABattleOnlyTheMpGainActs) {
  // Taken before the calls, so that a change made by one of them would show in the comparison at
  // the end.
  const std::uint64_t generation = velkor::battle::companion_generation();
  velkor::data::set_ivalue(14, 20);
  velkor::data::player_status().get_for_write().mp = 5;
  // Wrapping a call in select('#', ...) counts its return values: 0 means it returned nothing,
  // whereas a returned nil would count as 1.
  for (const char* call : {"BTL_OnInitializedFloor()", "BTL_AddedSummons()", "_BTL_PopupKotodama(123, 2, true)",
                           "_BTL_PopupYoukon(3, true)", "_BTL_StoreMusicNo(4)", "BTL_OnChangeMP(2.7)"})
    EXPECT_EQ(Eval(std::string("select('#', ") + call + ")"), "0") << call;
  EXPECT_EQ(velkor::battle::companion_generation(), generation);
  // MP starts at 5 and the gain is 2.7, giving 7: the fraction is dropped.
  EXPECT_EQ(velkor::data::player_status().get().mp, 7);
}

}  // namespace
