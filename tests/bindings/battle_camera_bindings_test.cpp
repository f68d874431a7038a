// The camera bindings as a script calls them: argument checks, false without a battle, and the
// boss framing's angles turned from degrees into radians in single precision, NaN kept.
#include "bindings/battle_camera_bindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "tests/bindings/battle_binding_test.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

namespace battle = velkor::battle;

// Calls the camera bindings from script with wrong arguments, with no battle, and with a battle
// whose view records its commands. The last case starts the battle itself and reads the recorded
// commands to see what reached the camera. The base fixture releases that battle after the test.
class BattleCameraBindings : public binding_test::BattleBindingTest {};

TEST_F(BattleCameraBindings, ArgumentsAreCheckedWithTheBindingsName) {
  ExpectArgumentErrors({
      {"_BTL_LookPlayer()", "error in function '_BTL_LookPlayer'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"_BTL_LookPlayer(1, 2)", "error in function '_BTL_LookPlayer'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"_BTL_LookBoss(1, 2, 3, 4, 5, 6, 7, 8, 9)",
       "error in function '_BTL_LookBoss'.\n     argument #10 is '[no object]'; 'number' expected.\n"},
      {"_BTL_LookBoss(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)",
       "error in function '_BTL_LookBoss'.\n     argument #11 is 'number'; '[no object]' expected.\n"},
  });
}

TEST_F(BattleCameraBindings, WithoutABattleNothingIsFramed) {
  EXPECT_EQ(Eval("_BTL_LookPlayer(1)"), "false");
  EXPECT_EQ(Eval("_BTL_LookBoss(0, 1, 2, 3, 4, 5, 6, 7, 8, 0)"), "false");
}

TEST_F(BattleCameraBindings, TheBossFramingsAnglesAreDegreesAndNaNKeepsTheCurrentValue) {
  battle::battle_process().start([] { return battle::make_system(true, false); });
  battle::system_t& system = *battle::current_system();
  // The cast is unchecked and relies on make_system(true, false) building a battle with a
  // recording view.
  auto& view = static_cast<velkor::Interface::recording_view_t&>(*system.view);
  // Target 0 frames a point; the lag of 0 sets the orbit at once.
  EXPECT_EQ(Eval("_BTL_LookBoss(0, 1, 0, 2, 90, 0/0, 12, 0/0, 0/0, 0)"), "true");
  std::vector<double> orbit;
  // Each match overwrites the last, so orbit ends up with the numbers of the latest set_orbit
  // command and stays empty if there was none.
  for (const auto& command : view.play_log)
    if (command.operation == "set_orbit") orbit = command.numbers;
  ASSERT_EQ(orbit.size(), 4u);
  // The product is taken in float and only then widened, about 1.5708 for 90 degrees. Exact
  // equality holds only if the binding also multiplies in single precision.
  EXPECT_EQ(orbit[0], static_cast<double>(90.0f * 0.017453292f));
  EXPECT_FALSE(std::isnan(orbit[1])) << "NaN keeps the camera's pitch";
  EXPECT_EQ(orbit[2], 12.0);
  for (const auto& command : view.play_log) EXPECT_NE(command.operation, "set_fov") << "a NaN field of view";
}

}  // namespace
