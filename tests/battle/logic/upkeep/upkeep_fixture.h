#pragma once
// The turn-end harness: the player's race, TP up to 100 (the TP level memory then follows TP
// itself) and the battle texts; the event stamp and the TP reserve are put back afterwards.
#include <climits>
#include <cstdint>

#include "battle/act/order.h"
#include "battle_records/bt_text.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace upkeep_test {

inline constexpr std::int32_t kPlayerRace = 0x21000010;

class UpkeepTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    saved_stamp_ = velkor::battle::act::event_serial();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    WriteConfig({{3, 100}, {4, 100}});
    load_bt_text();
  }
  void TearDown() override {
    velkor::battle::act::event_serial() = saved_stamp_;
    velkor::data::reserves().first_value = INT32_MAX;
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Ends the battle a test left open, with no TP remembered from an earlier upkeep.
  void EndAnyBattle() {
    if (velkor::battle::current_system() != nullptr) EndBattle();
    velkor::data::reserves().first_value = INT32_MAX;
  }

 private:
  std::int64_t saved_stamp_ = 0;
};

}  // namespace upkeep_test
