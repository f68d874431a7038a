// Floor change in the scripts' integers and floor loading on a running battle.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/core/floor_change.h"
#include "battle/core/system.h"
#include "battle_records/floor_records.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/battle/battle_system_fixture.h"

namespace {

using velkor::info::floorinf_t;
using velkor::battle::system_t;
namespace data = velkor::data;

// Moves between floors through the scripts' integer variables, then builds floors from the result.
// A test puts a floor key in int 7 and a mode word in int 6; next_floor rewrites both, while
// load_stratum turns them into a floor state and a stratum. The records made here are the table
// both look keys up in, so they must be written before the call. In a mode word the low 16 bits
// are the floor number and bits 16 to 23 the kind, so 0x04030003 is floor 3 with kind 3.
floorinf_t Floor(int32_t key, uint32_t mode_word, int16_t x = 0, int16_t z = 0, const char* path = "") {
  auto record = game_tables::Zeroed<floorinf_t>();
  record.id = key;
  record.level = key / 10;
  record.floor_id = 0x25000001;
  record.floor_no = static_cast<uint16_t>(mode_word & 0xFFFF);
  record.floor_flags = static_cast<uint16_t>(mode_word >> 16);
  // Each half goes through uint16_t first, so a negative x cannot spread its sign bits over z. For
  // 8 and 6 this gives 0x00060008.
  record.raw_number = static_cast<int32_t>(static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(z)) << 16);
  std::strncpy(record.stage_path, path, sizeof record.stage_path);
  return record;
}

class FloorLoadingTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    // Keys 10 to 12 follow one another, which lets a test move on by one. Key 30 is the last, so
    // nothing follows it.
    Write<floorinf_t>("btFloor", {Floor(10, 0x00000001), Floor(11, 0x00020002), Floor(12, 0x04030003),
                                  Floor(20, 0x00000004), Floor(30, 0x00030001, 8, 6)});
  }
  // Sets only the key and the mode. A test that depends on the marker or the jump has to set ints
  // 22 and 33 itself, as they keep their values between calls.
  static void Current(int32_t key, uint32_t mode) {
    data::set_ivalue(7, key);
    data::set_ivalue(6, static_cast<int32_t>(mode));
  }
};

// Each row sets all four integers, so no row depends on the one before. When the floor moves on,
// int 6 takes the mode word of the new record: key 10 with kind 1 becomes key 11 with 0x00020002.
// A change of kind alone keeps the key.
TEST_F(FloorLoadingTest, NextFloorFollowsTheKindRules) {
  struct Case {
    const char* what;
    int32_t key;
    uint32_t mode;
    int32_t marker;  // int 22
    int32_t jump;    // int 33
    bool stay, advance, force;
    bool result;
    int32_t key_after;
    uint32_t mode_after;
  } cases[] = {
      {"no mode", 10, 0, 0, 5, false, false, false, false, 10, 0},
      {"force: kind 4", 10, 0x01000001, 0, 0, false, false, true, true, 10, 0x01040001},
      {"kind 4 back to 0 on the same key", 20, 0x05040004, 1, 0, false, false, false, true, 20, 0x05000004},
      {"kind 0 with the marker: kind 1", 10, 0x00000001, 1, 0, false, true, false, true, 10, 0x00010001},
      {"kind 3 advancing stays", 12, 0x04030003, 1, 0, false, true, false, true, 12, 0x04030003},
      {"kind 2 not staying: kind 3", 11, 0x02020002, 1, 0, false, false, false, true, 11, 0x00030002},
      {"kind 2 staying moves on", 11, 0x00020002, 1, 0, true, false, false, true, 12, 0x04030003},
      {"kind 1 moves on", 10, 0x00010001, 1, 0, false, false, false, true, 11, 0x00020002},
      {"the jump", 30, 0x00000001, 0, 12, false, false, false, true, 12, 0x04030003},
      {"nothing after the last", 30, 0x00000001, 0, 0, false, false, false, false, 30, 0x00000001},
  };
  for (const Case& c : cases) {
    Current(c.key, c.mode);
    data::set_ivalue(22, c.marker);
    data::set_ivalue(33, c.jump);
    EXPECT_EQ(system_t::next_floor(c.stay, c.advance, c.force), c.result) << c.what;
    EXPECT_EQ(data::get_signed(7), c.key_after) << c.what;
    EXPECT_EQ(static_cast<uint32_t>(data::get_signed(6)), c.mode_after) << c.what;
    // The jump is used up even when next_floor fails: the first row starts with 5 and still ends
    // with 0.
    EXPECT_EQ(data::get_signed(33), 0) << c.what;
  }
  Current(10, 1);
  data::set_ivalue(22, 1);
  ASSERT_TRUE(system_t::next_floor(false, true, false));
  EXPECT_EQ(data::kind1_floor_key(data::dungeon_state()), 10);
  EXPECT_EQ(data::get_signed(22), 1) << "kind 1 keeps the marker";
}

// With the marker at 0, going from kind 0 to kind 1 is a matter of chance. A copy of the generator
// predicts the draw, and equal states afterwards show that the call used up just one real number.
TEST_F(FloorLoadingTest, TheKindOneChanceDrawsFromTheFloorKindGenerator) {
  for (uint32_t state : {1u, 0x12345678u, 0xDEADBEEFu, 7u}) {
    data::floor_kind_generator(data::dungeon_state_for_write()).set_state(state);
    xorshift32_t copy(state);
    const bool expected = 0.5 > copy.canonical_real();
    Current(10, 1);
    data::set_ivalue(22, 0);
    // The result says nothing here, since the other outcome moves on to key 11 and succeeds too.
    // Int 6 tells the two apart.
    system_t::next_floor(false, true, false);
    EXPECT_EQ(data::get_signed(6) == 0x00010001, expected) << state;
    EXPECT_EQ(data::floor_kind_generator(data::dungeon_state()).state(), copy.state()) << state;
  }
  // Replaces the chance of 0.5 that the loop above relies on, so it has to come after it.
  WriteConfig({{84, 0.0}});
  Current(10, 1);
  data::floor_kind_generator(data::dungeon_state_for_write()).set_state(5);
  EXPECT_TRUE(system_t::next_floor(false, true, false));
  EXPECT_EQ(data::get_signed(7), 11) << "no chance: moves on";
  EXPECT_EQ(data::floor_kind_generator(data::dungeon_state()).state(), 5u) << "and draws nothing";
}

TEST_F(FloorLoadingTest, LoadStratumBuildsByTheFloorKind) {
  WriteConfig({{90, int32_t{7}}, {91, int32_t{5}}});
  system_t& system = StartBattle();
  // Kind 3 takes its size from the record, 8 by 6.
  Current(30, 0x00030001);
  data::set_ivalue(18, 3);
  ASSERT_TRUE(system.load_stratum(false));
  EXPECT_EQ(system.stratum_desc->type, 2);
  EXPECT_EQ(system.stratum_desc->x, 8);
  EXPECT_EQ(system.stratum_desc->z, 6);
  EXPECT_EQ(system.floor_state->floor_key, 30u);
  EXPECT_EQ(system.floor_state->floor_level, 3u);
  EXPECT_EQ(system.floor_state->width, 8);
  ASSERT_TRUE(system.stratum->structure);
  EXPECT_TRUE(system.races_pending);

  // Kind 5 takes its size from config 90 and 91, so the result is 7 by 5 although record 30 still
  // says 8 by 6.
  Current(30, 0x20050001);
  ASSERT_TRUE(system.load_stratum(false)) << "a second load replaces the floor";
  EXPECT_EQ(system.stratum_desc->x, 7);
  EXPECT_EQ(system.stratum_desc->z, 5);
  EXPECT_FALSE(system.races_pending);

  Current(99, 0x00030001);
  EXPECT_FALSE(system.load_stratum(false)) << "no record";
  EXPECT_EQ(system.floor_state->floor_key, 99u) << "the floor state is refreshed anyway";
  // The pointer from the earlier load must not survive a failed one.
  EXPECT_EQ(system.floor_state->floor, nullptr);
}

TEST_F(FloorLoadingTest, TheFirstPossibleEventAlwaysHappens) {
  auto field = game_tables::Zeroed<velkor::stratum::fieldinf_t>();
  // The field name differs from the record's path only in case, and the two must still match.
  std::strncpy(field.name, "STAGE\\EV", sizeof field.name);
  const float chance = 0.25f;
  // Copies the float's bytes unchanged, so the slot holds 0x3E800000. Slot 2 is what makes this
  // event 2.
  std::memcpy(&field.stage_values[2], &chance, sizeof chance);
  Write<velkor::stratum::fieldinf_t>("btField", {field});
  auto record = Floor(40, 0x00000001, 0, 0, "stage\\ev");
  record.floor_id = 0x25100001;
  Write<floorinf_t>("btFloor", {record});
  velkor::battle::floor_state_t state;
  state.mode_word = 1;
  state.floor = velkor::info::find_floorinf(40);
  ASSERT_NE(state.floor, nullptr);
  EXPECT_EQ(velkor::battle::compute_floor_event(state), 0x502u) << "event 2, first time";
  // 4 is 1 << 2, the bit for event 2. It stays set for the calls below, which is why their order
  // matters: the next result lacks the 0x100 of the first.
  EXPECT_EQ(data::get_signed(36), 4);
  state.mode_word = 0x00030001;
  EXPECT_EQ(velkor::battle::compute_floor_event(state), 0x402u) << "kind 3: later times always";
  state.mode_word = 0x00020001;
  EXPECT_EQ(velkor::battle::compute_floor_event(state), 0u) << "kind 2 has none";
}

}  // namespace
