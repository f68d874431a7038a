// The callbacks over floor objects that walks hand around: the sense stop test and the trap
// counts and player distance that the usage-rate rule reads.
#include "battle/logic/targets/floor_object_tests.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/logic/context/usage_rate.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kPlayerRace = 0x21000001;

class FloorObjectCallbacksTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    system_ = &Start();
  }
  unit::lower_t& Last() { return *system_->lowers.entries.back().object; }

  system_t* system_ = nullptr;
};

TEST_F(FloorObjectCallbacksTest, OnlyTheStop1014IsTheSenseObject) {
  LayStop({1, 1}, 1014);
  EXPECT_TRUE(logic::is_sense_object(Last()));
  LayStop({2, 1}, 1015);
  EXPECT_FALSE(logic::is_sense_object(Last()));
  // A stop record of the tables, with its kind byte above the number.
  LayStop({3, 1}, 0x260003F6);
  EXPECT_TRUE(logic::is_sense_object(Last()));
  LayStop({4, 1}, 0x260003F7);
  EXPECT_FALSE(logic::is_sense_object(Last()));
  Last().info = nullptr;
  EXPECT_FALSE(logic::is_sense_object(Last()));
}

TEST_F(FloorObjectCallbacksTest, TheTrapCountsTakeOnlyKindFourTrapsAndTheShownOnesApart) {
  auto unit = Place({0, 0}, 0x0100);
  LayTrap({1, 0}, 4);
  LayTrap({2, 0}, 4);
  static_cast<unit::ltrap_t&>(Last()).ext = true;
  LayTrap({3, 0}, 3);
  LayStop({4, 0}, 0x21000950);
  infos_.back().kind = 4;
  EXPECT_EQ(logic::trap_count_index(*unit), 2u) << "a kind-4 object that is no trap is not counted";
  EXPECT_EQ(logic::revealed_trap_count_index(*unit), 1u) << "the hidden trap has not been ignited";
}

TEST_F(FloorObjectCallbacksTest, TheDistanceToThePlayerIsZeroWithoutAPlayer) {
  auto unit = Place({4, 3}, 0x0100);
  EXPECT_EQ(logic::distance_to_player_index(*unit), 0u);
  AddPlayer(kPlayerRace, {1, 1}, 30.0);
  EXPECT_EQ(logic::distance_to_player_index(*unit), 3u);
}

}  // namespace
