// Numeric settings, random numbers, the lot and the movie queries as scripts call them.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lot_table.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"
#include "vlib/random/random_engine.h"
#include "vlib/registry_settings.h"

namespace {

// Checks the numeric settings, the random functions, the weighted lot and the movie queries
// through script calls. The random engine and the scenario lot are global, so the fixture seeds
// the engine with fixed numbers and empties the lot before each test. Exact random results are
// checked by drawing from a copy of the engine in the same order as the script does. The lot is
// tested both through its script functions and directly as a table, where the draw can be chosen.
class RegistryRandomBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
    scenario_lot().clear();
    velkor::seed_global_random_engine({{11u, 22u, 33u, 44u}});
  }
  void TearDown() override {
    scenario_lot().clear();
    ScriptHostTest::TearDown();
  }
  // The next draws of the engine from the same seed, as a check of the bindings' order of use.
  static velkor::Xorshift::xorshift128_t SeededCopy() {
    // Seeds the global engine again and returns it by value. Draws from the copy leave the global
    // engine at its start, so the script's draws and the copy's begin at the same point.
    velkor::seed_global_random_engine({{11u, 22u, 33u, 44u}});
    return velkor::global_random_engine();
  }
};

TEST_F(RegistryRandomBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"_getregistry()", "error in function '_getregistry'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_setregistry('a')", "error in function '_setregistry'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"_random(1, {})", "error in function '_random'.\n     argument #2 is 'table'; 'number' expected.\n"},
      {"_frandom(1, 2, 3)", "error in function '_frandom'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
      {"_clearlot(nil)", "error in function '_clearlot'.\n     argument #1 is 'nil'; '[no object]' expected.\n"},
      {"_setlot(1)", "error in function '_setlot'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"_getlot(1)", "error in function '_getlot'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_waitmovie(true)", "error in function '_waitmovie'.\n     argument #1 is 'boolean'; '[no object]' expected.\n"},
  });
}

TEST_F(RegistryRandomBindings, SettingsRoundTripUnderMainAndGuardedNamesStayUntouched) {
  DeleteSettingValue(L"main", kUserSettingsRoot, "ScriptCounter");  // the settings file lasts the program
  EXPECT_EQ(Eval("_getregistry('ScriptCounter')"), "0");
  // The fraction is cut off, not rounded: 42.9 is stored as the 32-bit integer 42, which the
  // direct read below confirms.
  Run("_setregistry('ScriptCounter', 42.9)");
  EXPECT_EQ(Eval("_getregistry('ScriptCounter')"), "42");
  uint32_t stored = 0;
  EXPECT_TRUE(ReadSetting(L"main", kUserSettingsRoot, "ScriptCounter", &stored, sizeof stored, nullptr));
  EXPECT_EQ(stored, 42u);

  Run("_setregistry('safetyquit', 0)");
  Run("_setregistry('InfoServerUrl', 1)");
  EXPECT_FALSE(SettingValueExists(L"Main", kUserSettingsRoot, "safetyquit"));
  EXPECT_FALSE(SettingValueExists(L"Main", kUserSettingsRoot, "InfoServerUrl"));
}

TEST_F(RegistryRandomBindings, RandomFollowsTheEnginesDrawsInOrder) {
  velkor::Xorshift::xorshift128_t copy = SeededCopy();
  auto next = [&] { return static_cast<int64_t>(copy.next() & 0x7fffffffu); };
  // The copy mirrors the engine only for draws that need no rejection, which the full
  // non-negative range never does.
  const std::string got = Eval("table.concat({_random(3, 1), _random(6, 6), _random(0, 0), _random(-5, -5), "
                               "_random(-2147483648, 2147483647)}, ',')");
  // Swapped bounds are put in order, so _random(3, 1) is 1 + draw % 3. Equal bounds do not give
  // that number but a draw below it: _random(6, 6) is draw % 6, from 0 to 5.
  const int64_t a = 1 + next() % 3;
  const int64_t b = next() % 6;
  // _random(0, 0) takes no draw, so this is the third. The remainder keeps the sign of the draw,
  // which is not negative, so dividing by -5 gives 0 to 4.
  const int64_t c = next() % -5;
  next();  // the wrapping span still draws, and answers its low end
  EXPECT_EQ(got, std::to_string(a) + "," + std::to_string(b) + ",0," + std::to_string(c) + ",-2147483648");
}

TEST_F(RegistryRandomBindings, FrandomWithEqualBoundsScalesAUnitDraw) {
  // Equal bounds give a value from 0 up to but not including the bound, as with _random, rather
  // than 2.0 itself.
  for (int i = 0; i < 200; ++i) {
    const double value = std::stod(Eval("_frandom(2.0, 2.0)"));
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 2.0);
  }
  // The bounds are given high first and still cover -1 to 5.
  const double ranged = std::stod(Eval("_frandom(5, -1)"));
  EXPECT_GE(ranged, -1.0);
  EXPECT_LE(ranged, 5.0);
}

TEST_F(RegistryRandomBindings, LotDrawsByWeight) {
  struct Case {
    const char* entries;
    const char* total;
    const char* draw;
  } cases[] = {
      {"", "0", "-1"},
      {"_setlot(7, 0)", "0", "-1"},
      {"_setlot(7, 0) _setlot(9, 5)", "5", "9"},
      {"_setlot(7, -3) _setlot(9, 2)", "-1", "-1"},
  };
  for (const Case& c : cases) {
    Run(std::string("_clearlot() ") + c.entries);
    EXPECT_EQ(Eval("_totallot()"), c.total) << c.entries;
    // Repeated draws give the same answer because drawing does not take the entry out of the lot.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Eval("_getlot()"), c.draw) << c.entries;
  }
}

TEST_F(RegistryRandomBindings, LotPicksTheEntryTheDrawFallsOn) {
  // The weights 2, 0 and 3 add up to 5, and the draw is taken modulo that total. 0 and 1 fall on
  // entry 1, and 2 to 4 on entry 3, since the weight of 0 covers no number; 10 wraps round to 0.
  lot_table_t lot;
  lot.add(1, 2);
  lot.add(2, 0);
  lot.add(3, 3);
  EXPECT_EQ(lot.pick(0), 1);
  EXPECT_EQ(lot.pick(1), 1);
  EXPECT_EQ(lot.pick(2), 3);
  EXPECT_EQ(lot.pick(9), 3);  // 9 mod 5 = 4
  EXPECT_EQ(lot.pick(10), 1);
}

TEST_F(RegistryRandomBindings, AHostileLotLoopStopsAtTheTableLimit) {
  // Each entry weighs 1, so the total equals the number of entries kept; those added past the
  // limit are dropped.
  Run("for i = 1, 70000 do _setlot(i, 1) end");
  EXPECT_EQ(Eval("_totallot()"), std::to_string(lot_table_t::kMaxEntries));
}

TEST_F(RegistryRandomBindings, MoviesNeverRun) {
  EXPECT_EQ(Eval("_waitmovie()"), "false");
  // _stopmovie returns no value at all, so the count is 0.
  EXPECT_EQ(Eval("select('#', _stopmovie())"), "0");
}

}  // namespace
