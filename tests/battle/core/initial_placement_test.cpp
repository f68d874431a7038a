// The initial enemies, stops and traps of a floor: counts from the floor record, special and
// mutant enemies, the stop gates, the trap exclusions and the one-of rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "battle/core/system.h"
#include "battle_records/floor_records.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/drop_record.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace info = velkor::info;
using velkor::battle::system_t;

constexpr std::int32_t kRace = 0x1010;
constexpr std::int32_t kFloorKey = 30;

info::unitinf_t Race(std::int32_t id) {
  auto record = battle_test::UnitInfo(id);
  record.kind = 1;
  return record;
}

// A floor-object record: kind, sub-kind (0x14), flag byte B (0x47).
info::unitinf_t Lower(std::int32_t id, std::int32_t kind, std::int32_t sub_kind = 0, std::uint8_t flag_b = 0) {
  // The record starts out as zeros, and the sub-kind and flag byte are written at their raw
  // offsets. The memcpy keeps the four-byte write independent of alignment and type.
  auto record = game_tables::Zeroed<info::unitinf_t>();
  record.id = id;
  record.kind = kind;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  std::memcpy(bytes + 0x14, &sub_kind, 4);
  bytes[0x47] = flag_b;
  return record;
}

// The default range 1 to 99 contains level 5, which Start gives the floor. The trap test passes
// its own ranges.
info::droppedinf_normal_t Drop(std::int32_t id, std::int16_t rate, std::int16_t lo = 1, std::int16_t hi = 99) {
  return battle_test::DropRecord(id, rate, lo, hi);
}

class InitialPlacementTest : public battle_test::BattleSystemTest {
 protected:
  // Has to run before WriteFloor and the other helpers, which go through system_. The level is set
  // after LoadFloor and is what the forced trap of level 5 depends on.
  void Start(const std::vector<std::string>& rows) {
    system_ = &StartBattle();
    LoadFloor(rows);
    system_->floor_state->floor_level = 5;
  }
  // Units and floor objects are dropped before the base fixture takes the battle down. system_ is
  // still null if a test ended before Start.
  void TearDown() override {
    if (system_ != nullptr) {
      system_->units.clear();
      system_->lowers.entries.clear();
    }
    BattleSystemTest::TearDown();
  }
  // The floor record of kFloorKey: one race column, the enemy and trap count ranges.
  void WriteFloor(std::int8_t enemies_lo, std::int8_t enemies_hi, std::int8_t traps_lo = 0, std::int8_t traps_hi = 0) {
    auto header = game_tables::Zeroed<info::floorinf_t>();
    // The row with id 0x80000000 is the column header: its weights hold race ids as floats, and
    // the same index in a floor's row holds that race's weight. 0x1010 is 4112, which a float
    // stores exactly.
    header.id = static_cast<std::int32_t>(0x80000000u);
    header.weights[0] = static_cast<float>(kRace);
    auto floor = game_tables::Zeroed<info::floorinf_t>();
    floor.id = kFloorKey;
    floor.weights[0] = 1.0f;
    floor.enemy_count[0] = enemies_lo;
    floor.enemy_count[1] = enemies_hi;
    floor.trap_count[0] = traps_lo;
    floor.trap_count[1] = traps_hi;
    Write<info::floorinf_t>("btFloor", {header, floor});
    system_->floor_state->floor_key = kFloorKey;
    // The record is looked up again after the table is written, and what was cached from the
    // previous one is cleared. That lets a test call WriteFloor several times and see the new
    // ranges.
    system_->floor_state->floor = info::find_floorinf(kFloorKey);
    system_->clear_floor_record_caches();
  }
  std::multiset<std::int32_t> LowerIds() const {
    // A multiset, because the same record can be placed several times and the tests count how
    // often.
    std::multiset<std::int32_t> ids;
    for (const auto& entry : system_->lowers.entries) ids.insert(entry.object->base_info->id);
    return ids;
  }
  std::int32_t CountSpecial() const {
    // Special units carry the 0xC00 bits in their type. The plain types 0x100 and 0x200 have
    // neither bit.
    return static_cast<std::int32_t>(std::count_if(system_->units.begin(), system_->units.end(),
                                                   [](const auto& unit) { return (unit.second->type & 0xC00) != 0; }));
  }

  system_t* system_ = nullptr;
};

const std::vector<std::string> kRooms = {
    "11111111.22222222",
    "11111111.22222222",
    "11111111.22222222",
    "11111111.22222222",
};

TEST_F(InitialPlacementTest, TheFloorRangeGivesTheCountAndDrawsOnlyWhenItIsARange) {
  Write<info::unitinf_t>("btUnit", {Race(kRace)});
  Start(kRooms);
  WriteFloor(2, 2);
  const std::uint64_t before = system_->rng_trap.state();
  // 0x80000000 as the count asks for the range of the floor record. Another number, such as the 0
  // further down, is taken as the count itself.
  EXPECT_TRUE(system_->add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));
  EXPECT_EQ(system_->units.size(), 2u);
  EXPECT_EQ(system_->rng_trap.state(), before) << "a range of one value draws nothing";
  EXPECT_EQ(CountSpecial(), 0);

  WriteFloor(2, 4);
  EXPECT_TRUE(system_->add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));
  // The state may be compared with the one from the start of the test, since the first call was
  // just shown to leave it alone.
  EXPECT_NE(system_->rng_trap.state(), before);
  // The two enemies of the first call are still on the floor, so they are taken off before the 2
  // to 4 range is checked.
  const std::size_t made = system_->units.size() - 2;
  EXPECT_GE(made, 2u);
  EXPECT_LE(made, 4u);

  // Zero enemies is reported as false, whether the zero comes from the caller or from the floor's
  // range.
  EXPECT_FALSE(system_->add_initial_enemies(0, 0));
  WriteFloor(0, 0);
  EXPECT_FALSE(system_->add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));
}

TEST_F(InitialPlacementTest, ModeOneMakesOnlyTheFirstSpecialAndNeverTriesTheMutant) {
  Write<info::unitinf_t>("btUnit", {Race(kRace)});
  Start(kRooms);
  WriteFloor(1, 1);
  // The flag and the companion race are set just as in the mutant test that follows, yet in mode 1
  // the mutant counter stays at 0. The given count 3 also overrides the floor's range of 1.
  system_->general.mutant_reserved = 1;
  velkor::data::active_valets_section().modify().insert(kRace);
  EXPECT_TRUE(system_->add_initial_enemies(1, 3));
  EXPECT_EQ(system_->units.size(), 3u);
  EXPECT_EQ(CountSpecial(), 1);
  EXPECT_EQ(velkor::data::mutant_counter(velkor::data::dungeon_state()), 0);
}

TEST_F(InitialPlacementTest, AMutantOfACompanionsRaceIsSpecialAndAddsOneToTheCount) {
  Write<info::unitinf_t>("btUnit", {Race(kRace)});
  auto capture = game_tables::Zeroed<info::captureinf_t>();
  capture.id = kRace;
  Write<info::captureinf_t>("btCapture", {capture});
  WriteConfig({{123, 1.0}, {124, 1.0}});  // v = 1: the mutant chance is 1
  Start(kRooms);
  WriteFloor(1, 1);
  system_->general.mutant_reserved = 1;
  velkor::data::active_valets_section().modify().insert(kRace);
  // Two enemies are asked for and three appear: the mutant is the first of them and does not use
  // up one of the two.
  EXPECT_TRUE(system_->add_initial_enemies(0, 2));
  EXPECT_EQ(system_->units.size(), 3u) << "the mutant raises the count to reach";
  EXPECT_EQ(CountSpecial(), 1) << "the rule is tried for the first enemy of the race only";
  EXPECT_EQ(velkor::data::mutant_counter(velkor::data::dungeon_state()), 1);

  // Without a capture record the rule is tried and fails: no mutant, the flag is gone.
  Write<info::captureinf_t>("btCapture", {});
  system_->general.mutant_reserved = 1;
  EXPECT_TRUE(system_->add_initial_enemies(0, 2));
  // The three units of the first call remain, so 3 + 2 = 5. The one special unit still counted is
  // the earlier mutant.
  EXPECT_EQ(system_->units.size(), 5u);
  EXPECT_EQ(CountSpecial(), 1);
}

TEST_F(InitialPlacementTest, APlainEnemyWithPassive84StartsHiddenByItsSpawnPick) {
  Write<info::unitinf_t>("btUnit", {Race(kRace)});
  // Passive 84 names the race itself as its value, which is why the pick's id is expected to be
  // kRace. The condition the enemy starts with has its own record and its own passive 7.
  auto spawn = game_tables::Passive(kRace, 84, kRace, 1.0f);
  std::memcpy(spawn.unknown_20, &kRace, sizeof kRace);
  Write<info::passiveinf_t>("btPassive", {spawn, game_tables::Passive(0x24000019, 7)});
  auto hidden = game_tables::Zeroed<info::conditioninf_t>();
  hidden.id = 0x24000019;
  Write<info::conditioninf_t>("btCondition", {hidden});
  Start(kRooms);
  WriteFloor(1, 1);
  EXPECT_TRUE(system_->add_initial_enemies(0, 1));
  ASSERT_EQ(system_->units.size(), 1u);
  velkor::battle::unit::unit_t& enemy = *system_->units.begin()->second;
  EXPECT_TRUE(enemy.has_condition(0x24000019));
  // Stops the test here if there is no AI or no pick, because the next line dereferences both.
  ASSERT_TRUE(enemy.ai && enemy.ai->spawn_pick);
  EXPECT_EQ(enemy.ai->spawn_pick->id, static_cast<std::uint32_t>(kRace));
}

TEST_F(InitialPlacementTest, AScriptCountAboveTheCellsIsCutToThem) {
  Write<info::unitinf_t>("btUnit", {Race(kRace)});
  Start({"1111", "1111", "1111"});
  WriteFloor(1, 1);
  // The floor has 3 x 4 = 12 cells, so a count of INT32_MAX must neither overflow nor run on past
  // them. Fewer than 12 enemies is accepted as well.
  EXPECT_TRUE(system_->add_initial_enemies(0, 0x7FFFFFFF));
  EXPECT_LE(system_->units.size(), 12u);
}

// The kind fills the low bits under the 0x26 class byte: 1011 is 0x3F3, which gives 0x260003F3.
constexpr std::int32_t Stop(std::int32_t kind) { return 0x26000000 | kind; }

TEST_F(InitialPlacementTest, CorridorStopsAreOnly1011And1012AndRoomsTakeTheGatedKinds) {
  std::vector<info::unitinf_t> records;
  std::vector<info::droppedinf_normal_t> drops;
  for (std::int32_t kind = 1011; kind <= 1016; ++kind) {
    // The six kinds get the same rate of 100 and a range that covers level 5, so differences in
    // what is placed come from the gates and not from the drop table.
    records.push_back(Lower(Stop(kind), 12));
    drops.push_back(Drop(Stop(kind), 100));
  }
  Write<info::unitinf_t>("btUnit", records);
  Write<info::droppedinf_normal_t>("btDroppednormal", drops);
  Start({
      "1111......................2222",
      "1111######################2222",
      "1111######################2222",
  });
  bool placed = false;
  const std::int8_t corridor_range[2] = {6, 6};
  system_->add_initial_stops(corridor_range, true, false, true, placed);
  EXPECT_TRUE(placed);
  const std::multiset<std::int32_t> corridor = LowerIds();
  EXPECT_GE(corridor.count(Stop(1011)), 1u) << "forced";
  EXPECT_GE(corridor.count(Stop(1012)), 1u) << "forced";
  // The two counts add up to the whole set, which shows that no kind from 1013 to 1016 got into
  // the corridor.
  EXPECT_EQ(corridor.size(), corridor.count(Stop(1011)) + corridor.count(Stop(1012)));

  // Entries pile up from call to call, so the list is emptied to count one call alone. placed is
  // reset by hand so that the earlier true cannot pass for a new result.
  system_->lowers.entries.clear();
  placed = false;
  const std::int8_t room_range[2] = {40, 40};
  system_->add_initial_stops(room_range, false, true, false, placed);
  const std::multiset<std::int32_t> rooms = LowerIds();
  EXPECT_EQ(rooms.size(), 40u) << "every pick placed";
  // Forty picks are enough to expect each of the six kinds: with even chances, a given kind would
  // miss all of them with probability (5/6)^40, below 0.001.
  for (std::int32_t kind = 1011; kind <= 1016; ++kind) EXPECT_GE(rooms.count(Stop(kind)), 1u) << kind;

  // Bit 9 of the floor event closes 1014.
  system_->lowers.entries.clear();
  *system_->floor_event |= 0x200;
  system_->add_initial_stops(room_range, false, true, false, placed);
  EXPECT_EQ(LowerIds().count(Stop(1014)), 0u);

  const std::int8_t none[2] = {0, 0};
  system_->lowers.entries.clear();
  placed = false;
  system_->add_initial_stops(none, false, true, false, placed);
  EXPECT_FALSE(placed) << "a count below 1 without forcing";
}

TEST_F(InitialPlacementTest, AtMostOneOneOfTrapIsDrawnAndForcedTrapsComeEvenWithCountZero) {
  // The first two records have bit 6 (0x40) of byte B set, which puts them in the one-of group.
  // The fourth has the sub-kind that depends on the kind of floor.
  Write<info::unitinf_t>("btUnit", {Lower(0x01000001, 3, 0, 0x40), Lower(0x01000002, 3, 0, 0x40),
                                    Lower(0x01000003, 3), Lower(0x01000004, 4, 3), Lower(0x01000005, 3)});
  // The last trap has rate 0, so it does not come from the weighted draw. Its range of 5 to 5
  // makes it the forced trap of level 5.
  Write<info::droppedinf_normal_t>("btDroppednormal",
                                   {Drop(0x01000001, 100, 0, 0), Drop(0x01000002, 100, 0, 0),
                                    Drop(0x01000003, 100, 0, 0), Drop(0x01000004, 100, 0, 0), Drop(0x01000005, 0, 5, 5)});
  Start(kRooms);
  WriteFloor(1, 1, 0, 0);
  EXPECT_TRUE(system_->add_initial_traps_for_floor(false, false)) << "the forced trap of level 5";
  EXPECT_EQ(LowerIds(), (std::multiset<std::int32_t>{0x01000005}));

  system_->lowers.entries.clear();
  // The return value is the number of traps placed. Thirty draws would bring up both one-of traps
  // many times if the first one did not shut out the rest of its group.
  EXPECT_EQ(system_->add_initial_traps(nullptr, 30, false, 0, false, false, nullptr), 30);
  const std::multiset<std::int32_t> drawn = LowerIds();
  EXPECT_LE(drawn.count(0x01000001) + drawn.count(0x01000002), 1u);
  EXPECT_GE(drawn.count(0x01000004), 1u) << "kind 4 sub-kind 3 is allowed on a kind-0 floor";

  system_->lowers.entries.clear();
  // The floor kind sits in the upper bits of mode_word, so 1 << 16 turns the kind-0 floor into one
  // of another kind.
  system_->floor_state->mode_word = 1u << 16;
  system_->add_initial_traps(nullptr, 30, false, 0, false, false, nullptr);
  EXPECT_EQ(LowerIds().count(0x01000004), 0u) << "never on a floor of another kind";

  // Gated: only traps with bit 2 and without bit 6 of byte B; none here.
  system_->lowers.entries.clear();
  // Byte B is 0 or 0x40 in these records, so bit 2 is set in none of them. The call ends with 0
  // placed instead of the 5 asked for.
  EXPECT_EQ(system_->add_initial_traps(nullptr, 5, false, 0, false, true, nullptr), 0);
}

TEST_F(InitialPlacementTest, ShiftedRecordsStayWithinTheThousand) {
  Start(kRooms);
  auto record = [](std::int32_t id) {
    auto floor = game_tables::Zeroed<info::floorinf_t>();
    floor.id = id;
    return floor;
  };
  // The gaps at 1999, 2002 and 2004 make the search step back from the shifted key toward the
  // floor's own key until it meets a record. 1998 exists but belongs to thousand 1, while 2001
  // belongs to thousand 2.
  Write<info::floorinf_t>("btFloor", {record(1998), record(2000), record(2001), record(2003)});
  system_->floor_state->floor_key = 2001;
  system_->floor_state->floor = info::find_floorinf(2001);
  EXPECT_EQ(system_->shifted_floor_record(0)->id, 2001);
  EXPECT_EQ(system_->shifted_floor_record(1)->id, 2001) << "2002 is missing: back to the floor";
  EXPECT_EQ(system_->shifted_floor_record(3)->id, 2003) << "2004 missing, 2003 found";
  // The shift leads to 1998, which is passed over although it has a record. The steps back toward
  // 2001 then reach 2000 first.
  EXPECT_EQ(system_->shifted_floor_record(-3)->id, 2000) << "1998 lies in another thousand";
  EXPECT_EQ(system_->shifted_floor_record(-1)->id, 2000);
}

}  // namespace
