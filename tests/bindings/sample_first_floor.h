#pragma once
// A battle on the sample's first floor, set up as the sample battle sets it up: the player and
// both companions entered and placed at the script cell (47, 17) facing 2. The test source
// that includes it is compiled with the sample's table folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "battle/core/system.h"
#include "data/sections/game_data_reset.h"
#include "tests/bindings/battle_binding_test.h"

namespace binding_test {

class SampleFirstFloorTest : public BattleBindingTest {
 protected:
  void TearDown() override {
    BattleBindingTest::TearDown();
    ResetGameData();  // the sample's tables were read
  }
  void StartSampleFirstFloor() {
    std::filesystem::copy(MARROWEN_SAMPLE_TABLES, program_.path() / "data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    ResetGameData();
    ASSERT_EQ(Run("BTL_EnterPlayer(10)\n"
                  "for _, race in ipairs({20, 21}) do BTL_AddValet(race); BTL_SetValetActive(race, true) end\n"
                  "_BTL_SetActivePlayer(10)\n"
                  "_BTL_Initialize(true)\n"
                  "_BTL_InitFloor(1001, 0, 0, false)\n"
                  "_BTL_LoadStratum(false)\n"),
              "");
    ASSERT_EQ(Eval("_BTL_SetPlayer(47, 17, 2)"), "true");
  }
  static velkor::battle::system_t& System() { return *velkor::battle::current_system(); }
};

}  // namespace binding_test
