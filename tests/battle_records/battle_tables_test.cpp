/*
 * Checks lookups over battle record tables: difficulty by key, drop rates by level, drop records
 * by key and game mode, and mastered skills by level. Most tests write small tables as .dat files
 * into a temporary program folder and let the lookup load them from there. Loaded tables and the
 * game mode outlive a single test, so the fixture resets both before and after each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle_records/difficulty_records.h"
#include "battle_records/drop_records.h"
#include "battle_records/game_mode_state.h"
#include "battle_records/mastered_skills.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "tests/support/fld_file.h"

namespace {

namespace info = velkor::info;
using test_support::FldFile;
using test_support::U32;

// Fields a test does not set are zero, padding included. Filling the bytes directly suits only
// trivially copyable records.
template <class Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// The comma fold unloads the tables one after another. An unloaded table is read from its file
// again at the next lookup.
template <class... Records>
void Unload() {
  (velkor::fld_table<Records>().unload(), ...);
}

class BattleTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(folder_.path().wstring());
    UnloadAll();
    velkor::battle::reset_game_mode_state();
  }
  void TearDown() override {
    UnloadAll();
    velkor::battle::reset_game_mode_state();
    SetProgramFolder(L"");
  }
  // A table that a new test loads must be listed here, or its records carry over into the next
  // test.
  static void UnloadAll() {
    Unload<info::difficultyinf_t, info::masterinf_t, info::droppedinf_normal_t, info::droppedinf_easy_t,
           info::droppedinf_kaeraz2_t, info::droppedinf_nml_dungeon_t>();
  }
  // Writes the file only. To replace a table that is already loaded, unload it first, as the
  // difficulty test does.
  template <class Record>
  void Write(const char* name, const std::vector<Record>& records) {
    folder_.write(std::string("data/") + name + ".dat", FldFile(records));
  }

  // The comma operator makes the temporary home take effect before the folder is created.
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

info::difficultyinf_t Difficulty(int32_t key) {
  auto record = Zeroed<info::difficultyinf_t>();
  record.id = key;
  return record;
}

// A missing key resolves to the next present one towards zero: -5 gives -2 and 7 gives 2. In the
// second table 2 gives 1 rather than 3, and 0 has nowhere to go, so it gets the default record.
TEST_F(BattleTablesTest, DifficultyByKeyFallsToNeighboursOrTheDefault) {
  Write<info::difficultyinf_t>("btDifficulty", {Difficulty(-2), Difficulty(-1), Difficulty(0), Difficulty(1), Difficulty(2)});
  EXPECT_EQ(info::find_difficultyinf(-5)->id, -2);
  EXPECT_EQ(info::find_difficultyinf(-1)->id, -1);
  EXPECT_EQ(info::find_difficultyinf(7)->id, 2);
  EXPECT_EQ(info::find_difficultyinf(1)->id, 1);

  Unload<info::difficultyinf_t>();
  Write<info::difficultyinf_t>("btDifficulty", {Difficulty(-1), Difficulty(1), Difficulty(3)});
  const info::difficultyinf_t* none = info::find_difficultyinf(0);
  ASSERT_EQ(none, &info::default_difficultyinf());
  EXPECT_EQ(none->damage_factor[0], 1.0f);
  EXPECT_EQ(none->flags, 0);
  EXPECT_EQ(info::find_difficultyinf(2)->id, 1);
  EXPECT_EQ(info::find_difficultyinf(-7)->id, -1);
  EXPECT_EQ(info::find_difficultyinf(-0x7fffffff)->id, -1);
}

// A curve holds the low level, high level, low rate and high rate, with rates in hundredths. The
// lists are copied without a length check, so they must fit the record's arrays.
info::droppedinf_t Drop(int32_t id, uint8_t mode_bits, std::initializer_list<int16_t> curve1,
                        std::initializer_list<int16_t> curve2 = {0, 0, 0, 0}) {
  auto record = Zeroed<info::droppedinf_t>();
  record.id = id;
  record.mode_bits = mode_bits;
  std::copy(curve1.begin(), curve1.end(), record.curve1);
  std::copy(curve2.begin(), curve2.end(), record.curve2);
  return record;
}

TEST_F(BattleTablesTest, RateByLevelInterpolatesTheFirstCurveThatHoldsTheLevel) {
  const info::droppedinf_t record = Drop(7, 1, {1, 10, 100, 300}, {11, 20, 0, 0});
  EXPECT_DOUBLE_EQ(info::rate_by_level(record, 1), 1.0);
  // Level 5 lies (5 - 1) / (10 - 1) = 4/9 of the way from rate 1.0 to rate 3.0.
  EXPECT_DOUBLE_EQ(info::rate_by_level(record, 5), 1.0 + 2.0 * 4.0 / 9.0);
  EXPECT_DOUBLE_EQ(info::rate_by_level(record, 10), 3.0);
  // Level 15 falls in the second curve, whose rates are zero, while 30 lies in neither curve. A
  // negative rate also comes out as 0.
  EXPECT_EQ(info::rate_by_level(record, 15), 0.0);
  EXPECT_EQ(info::rate_by_level(record, 30), 0.0);
  EXPECT_EQ(info::rate_by_level(Drop(7, 1, {5, 5, -50, -50}), 5), 0.0);
  EXPECT_DOUBLE_EQ(info::rate_by_level(Drop(7, 1, {5, 5, 10, 90}), 5), 0.9) << "equal bounds take the high rate";
}

TEST_F(BattleTablesTest, DropRecordsFollowTheKeyAndTheGameMode) {
  std::vector<info::droppedinf_nml_dungeon_t> mode_records(1);
  // The lookups return the shared base record, so only that part of the derived record is filled.
  static_cast<info::droppedinf_t&>(mode_records[0]) = Drop(3, 0, {1, 1, 1, 1});
  std::vector<info::droppedinf_easy_t> easy(1);
  // 0x21 sets bits 0x20 and 0x01 but not 0x10, which decides the mode_accepts results below.
  static_cast<info::droppedinf_t&>(easy[0]) = Drop(3, 0x21, {1, 1, 5, 5});
  std::vector<info::droppedinf_kaeraz2_t> kaerazu(1);
  static_cast<info::droppedinf_t&>(kaerazu[0]) = Drop(4, 0, {1, 1, 1, 1});
  Write("btDropped", mode_records);
  Write("btDroppedeasy", easy);
  Write("btDroppedkaeraz2", kaerazu);

  EXPECT_EQ(info::find_droppedinf(3, 0), nullptr);
  ASSERT_NE(info::find_droppedinf(3, 1), nullptr);
  EXPECT_EQ(info::find_droppedinf(3, 1), info::find_droppedinf(3, -1)) << "keys 1 and -1 share the easy table";
  EXPECT_NE(info::find_mode_droppedinf(3), nullptr);
  EXPECT_EQ(info::find_mode_droppedinf(4), nullptr);
  EXPECT_TRUE(info::mode_accepts(*info::find_droppedinf(3, 1)));

  // Switching the mode also switches the table behind find_mode_droppedinf, so record 4 is now
  // found where only 3 was before.
  velkor::battle::set_game_mode_state(velkor::battle::kaerazu, 3, 0, false);
  EXPECT_NE(info::find_mode_droppedinf(4), nullptr);
  EXPECT_TRUE(info::mode_accepts(*info::find_droppedinf(3, 1))) << "rank 3 tests bit 0x20";
  velkor::battle::set_game_mode_state(velkor::battle::kaerazu, 1, 0, false);
  EXPECT_FALSE(info::mode_accepts(*info::find_droppedinf(3, 1))) << "rank 1 tests bit 0x10";
  velkor::battle::set_game_mode_state(velkor::battle::kodoku, 2, 0, false);
  EXPECT_FALSE(info::mode_accepts(*info::find_droppedinf(3, 1)));
  velkor::battle::set_game_mode_state(velkor::battle::rouge, 2, 0, false);
  EXPECT_TRUE(info::mode_accepts(*info::find_droppedinf(3, 1))) << "other modes test bit 0x01";
}

// An entry applies from its first number up to, but not including, its second, or once the second
// value reaches that second number. So 101 is listed at levels 1 and 5 but not 10, and 102 appears
// at level 10 through a second value of 4.
TEST_F(BattleTablesTest, MasteredSkillsByLevelOrSecondValue) {
  auto record = Zeroed<info::masterinf_t>();
  record.id = 10;
  record.entries[0] = {101, 1, 10, 1.0f};
  record.entries[1] = {102, 32767, 4, 1.0f};
  // A zero skill id is a hole: it is skipped even when the second value reaches 100, and the entry
  // after it is still read.
  record.entries[2] = {0, 0, 100, 1.0f};
  record.entries[3] = {103, 5, 6, 1.0f};
  Write<info::masterinf_t>("btMaster", {record});
  auto ids = [](int32_t level, int32_t second) {
    std::vector<int32_t> skills;
    for (const info::skill_ref_t& skill : info::mastered_skills(10, level, second)) skills.push_back(skill.entry->skill_id);
    return skills;
  };
  EXPECT_EQ(ids(1, 0), std::vector<int32_t>{101});
  EXPECT_EQ(ids(5, 0), (std::vector<int32_t>{101, 103}));
  EXPECT_EQ(ids(10, 0), std::vector<int32_t>{});
  EXPECT_EQ(ids(10, 4), std::vector<int32_t>{102});
  EXPECT_EQ(ids(50, 32767), (std::vector<int32_t>{101, 102, 103}));
  EXPECT_TRUE(info::mastered_skills(0, 5, 0).empty());
  EXPECT_TRUE(info::mastered_skills(11, 5, 0).empty());
}

}  // namespace
