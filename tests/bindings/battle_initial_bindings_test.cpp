// The floor population bindings and the battle switches as a script calls them: argument
// checks, the answers without a battle and the switches on a running one.
#include "bindings/battle_initial_bindings.h"
#include "bindings/battle_item_bindings.h"

#include <gtest/gtest.h>

#include "battle/core/system.h"
#include "tests/bindings/battle_binding_test.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

namespace battle = velkor::battle;

// Exercises the floor population calls and the battle switches in three states: with bad
// arguments, with no battle, and on a running battle. The switches answer true and change members
// of the current system, which the last test reads directly after calling them from script. A
// battle started here is released by the base fixture.
class BattleInitialBindings : public binding_test::BattleBindingTest {};

TEST_F(BattleInitialBindings, ArgumentsAreCheckedWithTheBindingsName) {
  // The expected text names the binding and the position of the first argument that fails, and a
  // surplus argument is reported in the same way as a wrong one.
  ExpectArgumentErrors({
      {"_BTL_AddInitialEnemy(1)",
       "error in function '_BTL_AddInitialEnemy'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"_BTL_AddInitialEnemy(1, 2, 3)",
       "error in function '_BTL_AddInitialEnemy'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
      {"_BTL_AddInitialRescueEnemy('x')",
       "error in function '_BTL_AddInitialRescueEnemy'.\n     argument #1 is 'string'; 'number' expected.\n"},
      {"BTL_AddInitialStop(1)",
       "error in function 'BTL_AddInitialStop'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_BTL_AddInitialTrap(1, 2)",
       "error in function '_BTL_AddInitialTrap'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_BTL_AddRewardItem(1, 2, 3, 4, 5)",
       "error in function '_BTL_AddRewardItem'.\n     argument #6 is '[no object]'; 'boolean' expected.\n"},
      {"BTL_AddInitialItem(false)",
       "error in function 'BTL_AddInitialItem'.\n     argument #1 is 'boolean'; '[no object]' expected.\n"},
      {"BTL_ReserveMutant(0)",
       "error in function 'BTL_ReserveMutant'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
  });
}

TEST_F(BattleInitialBindings, WithoutABattleEveryOneAnswersFalse) {
  // The arguments here are valid, so each false comes from the missing battle and not from a
  // failed check.
  for (const char* call :
       {"_BTL_AddInitialEnemy(0, 3)", "_BTL_AddInitialRescueEnemy(7)", "BTL_AddInitialStop()",
        "_BTL_AddInitialTrap(true, 0)", "_BTL_ZakoKotodamaCanceller()", "_BTL_ZakoYoukonCanceller()",
        "_BTL_ZakoYourikiCanceller()", "_BTL_BossGrabCanceller()", "BTL_ReserveZako()", "BTL_ReserveMutant()",
        "BTL_FinishAsSoonAsPossible()", "BTL_IsFinishAsSoonAsPossible()", "_BTL_ReserveWinEvent()",
        "BTL_AddInitialItem()"})
    EXPECT_EQ(Eval(call), "false") << call;
  // This binding answers with a number, so its result without a battle is 0 and not false.
  EXPECT_EQ(Eval("_BTL_AddRewardItem(1, 2, 3, 4, 1010, false)"), "0");
}

TEST_F(BattleInitialBindings, TheSwitchesSetTheirMembersOnTheRunningBattle) {
  // The battle has to be started before current_system is dereferenced on the next line. The
  // reference then stays usable for the whole test, because the battle is released only in
  // TearDown.
  battle::battle_process().start([] { return battle::make_system(true, false); });
  battle::system_t& system = *battle::current_system();
  // Read before the switch is thrown, so that the true near the end is known to come from
  // BTL_FinishAsSoonAsPossible.
  EXPECT_EQ(Eval("BTL_IsFinishAsSoonAsPossible()"), "false");
  for (const char* call : {"_BTL_ZakoKotodamaCanceller()", "_BTL_ZakoYoukonCanceller()", "_BTL_ZakoYourikiCanceller()",
                           "_BTL_BossGrabCanceller()", "BTL_ReserveZako()", "BTL_ReserveMutant()",
                           "BTL_FinishAsSoonAsPossible()", "_BTL_ReserveWinEvent()"})
    EXPECT_EQ(Eval(call), "true") << call;
  // The expression is false only if all three members are, and each was cleared by its own
  // canceller call.
  EXPECT_FALSE(system.zako_kotodama || system.zako_youkon || system.zako_youriki);
  // A single _BTL_BossGrabCanceller call clears all three boss members, unlike the separate calls
  // for the zako ones.
  EXPECT_FALSE(system.boss_kotodama || system.boss_youkon || system.boss_youriki);
  EXPECT_TRUE(system.general.zako_reserved);
  EXPECT_EQ(system.general.mutant_reserved, 1);
  EXPECT_EQ(system.general.win_event_state, 2);
  EXPECT_EQ(Eval("BTL_IsFinishAsSoonAsPossible()"), "true");
  // The earlier call already moved this member from 0 to 1. A value of 3 shows that a repeated
  // reservation still answers true but does not set it back.
  system.general.mutant_reserved = 3;
  EXPECT_EQ(Eval("BTL_ReserveMutant()"), "true");
  EXPECT_EQ(system.general.mutant_reserved, 3) << "only a zero value becomes 1";
  // Without a floor record the stop binding places nothing.
  EXPECT_EQ(Eval("BTL_AddInitialStop()"), "false");
}

}  // namespace
