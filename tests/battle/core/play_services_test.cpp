// The battle's services during play: the difficulty's flag word on a new floor, the objects the
// player knows of, MP changes, the spirit pop-ups, the living check of the second-table units
// and the scaled amounts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "battle_records/devil_skills.h"
#include "data/party/player_status_record.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_variables.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

namespace info = velkor::info;
using velkor::battle::system_t;
using velkor::Interface::played_command_t;
using velkor::Interface::recording_view_t;

// The battle points at the fixture's own difficulty record, so a test can shape that record with
// byte copies before it calls Start.
class PlayServicesTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    difficulty_ = game_tables::Zeroed<info::difficultyinf_t>();
    // The factor sits at byte 188 of the record. It is set to 1 because the rest of the record is
    // zero, and a zero factor would wipe out every scaled amount.
    const float factor = 1.0f;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&difficulty_) + 188, &factor, sizeof factor);
  }
  void Start() {
    system_ = &StartBattle();
    LoadFloor({"11111", "11111", "11111"});
    system_->difficulty = &difficulty_;
  }
  // The cast is unchecked and relies on the test battle running with a recording view.
  recording_view_t& View() { return static_cast<recording_view_t&>(*system_->view); }
  // Returns copies in the order they were played, so index 0 is the oldest and a result outlives a
  // clear of the log.
  std::vector<played_command_t> Played(const std::string& operation) {
    std::vector<played_command_t> found;
    for (const played_command_t& command : View().play_log)
      if (command.operation == operation) found.push_back(command);
    return found;
  }

  info::difficultyinf_t difficulty_{};
  system_t* system_ = nullptr;
};

TEST_F(PlayServicesTest, ANewFloorStoresTheDifficultysFlagWord) {
  const std::uint32_t word = 0x00000140;
  // The flag word follows directly after the four-byte factor at 188.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&difficulty_) + 192, &word, sizeof word);
  Start();
  system_->on_initialized_floor();
  EXPECT_EQ(velkor::data::dungeon_state().floor_word, word);
  EXPECT_TRUE(Played("marker").empty()) << "no enemies, items or traps to reveal";
}

// The group is rounded down to a multiple of ten and added to a base that carries the grade. Group
// 123 becomes 120, which is 0x78, and 1234 becomes 1230, which is 0x4ce. A zero group or a zero
// grade gives 0 instead of a partial id.
TEST_F(PlayServicesTest, KotodamaIdsKeepTheGroupAndTheGrade) {
  EXPECT_EQ(velkor::battle::kotodama_id(123, 2), 0x08200078);
  EXPECT_EQ(velkor::battle::kotodama_id(1234, 2), 0x082004ce);
  EXPECT_EQ(velkor::battle::kotodama_id(0, 2), 0);
  EXPECT_EQ(velkor::battle::kotodama_id(123, 0), 0);
  EXPECT_EQ(velkor::battle::kotodama_id(5, 1), 0x08100000) << "a group below 10 keeps only the grade";
}

TEST_F(PlayServicesTest, PopUpsShowAtTheAreaAndLogOnlyWhenAsked) {
  Start();
  const velkor::battle::grid_rect_t area{3, 2, 4, 3};
  system_->popup_kotodama(0x08200078, false, area);
  ASSERT_EQ(Played("pop_kind_mark").size(), 1u);
  // The numbers are the id followed by the area's first corner (3, 2).
  EXPECT_EQ(Played("pop_kind_mark")[0].numbers, (std::vector<double>{0x08200078, 3, 2}));
  EXPECT_TRUE(Played("log").empty());
  system_->popup_kotodama(0, true, area);
  EXPECT_TRUE(Played("log").empty()) << "id 0 writes no line";
  system_->popup_kotodama(0x08200078, true, area);
  EXPECT_EQ(Played("log").size(), 1u);
  EXPECT_EQ(Played("wait_time").size(), 1u);
  View().play_log.clear();
  // All three calls show the mark, but the last one passes false and writes no line, hence three
  // marks and two lines.
  system_->popup_youkon(1, true, area);
  system_->popup_youkon(3, true, area);
  system_->popup_youkon(3, false, area);
  EXPECT_EQ(Played("pop_mark").size(), 3u);
  EXPECT_EQ(Played("log").size(), 2u);
}

TEST_F(PlayServicesTest, MpGainsClampTheCurrentValueFirstAndZeroChangesNothing) {
  Start();
  // Value 14 caps the current MP before the gain is added, but it does not cap the sum. 15 is cut
  // to 10 and ends at 12, and -5 is raised to 0 and ends at 2, with the fraction of 2.9 dropped.
  // Negative gains are ignored like zero, and the huge gain stops at the largest 32-bit integer.
  velkor::data::set_ivalue(14, 10);
  const struct {
    std::int32_t current;
    double gain;
    std::int32_t after;
  } cases[] = {{4, 3.0, 7}, {15, 2.0, 12}, {-5, 2.9, 2}, {4, 0.0, 4}, {4, -3.0, 4}, {10, 2147483647.0, 2147483647}};
  for (const auto& c : cases) {
    velkor::data::player_status().get_for_write().mp = c.current;
    velkor::battle::on_change_mp(c.gain);
    EXPECT_EQ(velkor::data::player_status().get().mp, c.after) << c.current << " + " << c.gain;
  }
}

// 3 times 1.5 is 4.5, and adding a half and dropping the fraction gives 5. An amount of 0 stays 0.
TEST_F(PlayServicesTest, ScaledAmountsRoundHalfUpAfterTheDifficultysFactor) {
  const float factor = 1.5f;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&difficulty_) + 188, &factor, sizeof factor);
  Start();
  system_->warning_stage = -1;
  EXPECT_EQ(system_->scale_amount(3, false), 5);
  EXPECT_EQ(system_->scale_amount(0, false), 0);
  EXPECT_EQ(system_->base_amount(), 2) << "1.5 + 0.5";
}

TEST_F(PlayServicesTest, TheLivingCheckDropsDeadSecondTableUnitsFromTheEnd) {
  Start();
  const auto info = battle_test::UnitInfo(0x21000001);
  // These units never enter the battle's unit map, so a local counter is enough for their serials.
  std::int32_t counter = 1;
  auto first = battle_test::MakeUnit(system_, info, {0, 0}, counter);
  auto dead = battle_test::MakeUnit(system_, info, {1, 0}, counter);
  // HP of 0.5 already counts as dead. The check removes such units from the back and stops at the
  // first living one, which stays in the list.
  dead->raw_hp = 0.5;
  system_->second_table_units = {first, dead};
  EXPECT_TRUE(system_->next_living_in_queue());
  EXPECT_EQ(system_->second_table_units.size(), 1u);
  first->raw_hp = 0.0;
  EXPECT_FALSE(system_->next_living_in_queue());
  EXPECT_TRUE(system_->second_table_units.empty());
}

TEST_F(PlayServicesTest, AddedSummonsRaisesTheGenerationEvenWithoutNewSkills) {
  Start();
  // Only the difference is checked, since the counter is reached through a free function and need
  // not start at a fixed value.
  const std::uint64_t generation = velkor::battle::companion_generation();
  system_->announce_new_devil_skills();
  EXPECT_EQ(velkor::battle::companion_generation(), generation + 1);
  EXPECT_TRUE(Played("log").empty());
}

TEST_F(PlayServicesTest, TheGameDataResetDropsThePartyBonusListItPointsInto) {
  const auto skill = [](std::int32_t id) {
    auto record = game_tables::Zeroed<info::skillinf_t>();
    record.id = id;
    return record;
  };
  // Open with no companion at all.
  const auto devil = [](std::int32_t id) {
    auto record = game_tables::Zeroed<info::deviltryinf_t>();
    record.id = id;
    const std::int32_t fill = 1;  // the entry is made from the record when loaded
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 12, &fill, sizeof fill);
    return record;
  };
  // Both skills are present from the start, so the table of devil records is the only thing that
  // differs between the two battles.
  Write<info::skillinf_t>("btSkill", {skill(0x10000751), skill(0x10000752)});
  Write<info::deviltryinf_t>("btDeviltry", {devil(0x10000751)});
  Start();
  // Reads system_ on each call and so asks the new battle after the restart.
  const auto ids = [&] {
    std::vector<std::int32_t> found;
    for (const info::skill_ref_t& entry : system_->get_devil_skills().skills)
      found.push_back(entry.entry->skill_id);
    return found;
  };
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{0x10000751}));
  // The same companion count after the reset: the list is made again from the table read anew.
  EndBattle();
  Write<info::deviltryinf_t>("btDeviltry", {devil(0x10000752)});
  Start();
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{0x10000752}));
}

}  // namespace
