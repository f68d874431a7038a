/*
 * Builds range tables with RangeWriter and checks what a lookup finds and which cells it yields. A
 * lookup goes from range id, volume, companions and passives to an entry, and direction_offsets
 * then turns that entry's lists into cells for one direction. The installed table is global, so
 * the fixture drops it after each test. The last tests load raw bytes and a file to cover damaged
 * input and the reset.
 */
#include "battle_records/range_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/battle_records/range_writer.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/log.h"

namespace {

namespace logic = velkor::battle::logic;
using battle_test::Lists;
using battle_test::RangeWriter;
using velkor::battle::grid_point_t;
using Cells = std::vector<grid_point_t>;

// Tests of this fixture install their own table before the first lookup.
class RangeTableTest : public ::testing::Test {
 protected:
  void TearDown() override { logic::drop_range_table(); }

  // The default of one companion selects the entry itself and no variant of it, which suits the
  // tests that are not about companions.
  static const logic::rangeinf_t* Find(std::int32_t id, std::int32_t volume, std::size_t companions = 1) {
    logic::range_key_t key;
    key.id = id;
    return logic::range_cells(key, volume, companions);
  }
  static Cells Offsets(std::int32_t id, std::int32_t volume, std::int32_t direction,
                       std::int32_t selection = 0) {
    return logic::direction_offsets(Find(id, volume), selection, direction);
  }
};

// An entry with two lists is directional: the first list serves the even directions and the second
// the odd ones. Directions 0 and 1 are stored, and the others are derived by quarter turns, or by
// mirroring the odd ones when flag 0x20000 is set. For volume 2 a turn is followed by a shift that
// keeps the cells beside the larger footprint.
TEST_F(RangeTableTest, DirectionsAreRotatedAboutTheFootprintOrMirrored) {
  RangeWriter()
      .entry(1, 2, 0, {{0, -1}, {}})
      .entry(2, 1, 0x20000, {{}, {1, -1}})
      .entry(3, 1, 0, {{}, {1, -1}})
      .entry(4, 1, 0x20000, {{}, {2, -1}})
      .entry(5, 1, 0, {{}, {2, -1}})
      .entry(6, 1, 0, {{0, -1, 0, -2}, {1, -1}})
      .install();
  const struct {
    std::int32_t id;
    std::int32_t volume;
    std::int32_t direction;
    Cells cells;
  } cases[] = {
      {1, 2, 6, {{-1, 1}}},  // q = 3 turns (0, -1) into (-1, 0); the shift (0, 1) follows
      {1, 2, 2, {{2, 0}}},  {1, 2, 4, {{1, 2}}},   {1, 2, 1, {}},  // no list of its own and never derived
      {2, 1, 3, {{1, 1}}},                                         // mirrored: z turns over
      {3, 1, 3, {{1, 1}}},                        // rotated by a quarter: the same cell for a diagonal shape
      {4, 1, 3, {{2, 1}}},  {5, 1, 3, {{1, 2}}},  // ... but not for this one
      {4, 1, 5, {{-2, 1}}}, {4, 1, 7, {{-2, -1}}}, {6, 1, 4, {{0, 1}, {0, 2}}},
      {6, 1, 8, {}},  // a directional entry has no direction 8
  };
  for (const auto& c : cases)
    EXPECT_EQ(Offsets(c.id, c.volume, c.direction), c.cells) << c.id << " direction " << c.direction;
  // Four even directions with two cells each and four odd ones with one cell each make 12.
  EXPECT_EQ(logic::all_direction_offsets(*Find(6, 1), 0).size(), 12u);
}

// A lookup takes the largest stored volume not above the one asked for, so id 10 at volume 3 finds
// volume 1 and at volume 0 finds nothing. Companions and passives may first move it to a
// neighbouring id. Entries 10 and 30 carry flag 0x10000 for the companion cases, and entry 20
// carries 0x1000 for the passive ones.
TEST_F(RangeTableTest, TheVolumeWalksDownAndVariantsFollowCompanionsAndPassives) {
  RangeWriter()
      .entry(10, 1, 0x10000, {{0, -1}})
      .entry(11, 1, 0, {{0, -2}})
      .entry(12, 2, 0, {{0, -3}})
      .entry(20, 1, 0x1000, {{0, -1}})
      .entry(21, 1, 0, {{0, -2}})
      .entry(22, 3, 0, {{0, -3}})
      .entry(30, 1, 0x10000, {{0, -1}})
      .install();
  const struct {
    std::int32_t id;
    std::int32_t volume;
    std::size_t companions;
    std::int32_t found;  // 0: none
  } cases[] = {
      {10, 3, 1, 10}, {10, 0, 1, 0},  {10, -1, 1, 0},
      {10, 1, 0, 11}, {10, 1, 2, 11}, {10, 1, 3, 10},  // id + 2 has no entry at volume 1
      {10, 2, 3, 12},                                  // ... but at volume 2
      {30, 1, 0, 30},                                  // id + 1 is missing: the entry itself
  };
  for (const auto& c : cases) {
    const logic::rangeinf_t* entry = Find(c.id, c.volume, c.companions);
    EXPECT_EQ(entry != nullptr ? entry->id : 0, c.found)
        << c.id << " volume " << c.volume << " with " << c.companions;
  }

  // The keys below hold pointers into this vector, so it must not grow or go away while they are
  // in use.
  std::vector<velkor::info::passiveinf_t> passives = {
      game_tables::Passive(1, 86, 1), game_tables::Passive(1, 86, 3), game_tables::Passive(1, 86, -40)};
  // Each passive's value is multiplied by its count and the products are added: -40 + 2 * 3 gives
  // -34. A sum of 1 or more is added to the id, and the lookup then steps down one id at a time
  // until an entry exists, unlike the companion variants.
  const struct {
    std::vector<std::pair<std::size_t, std::int32_t>> held;  // passive, count
    std::int32_t volume;
    std::int32_t found;
  } extensions[] = {
      {{}, 1, 20},
      {{{0, 1}}, 1, 21},
      {{{0, 3}}, 1, 21},          // 3: id + 3 and id + 2 are missing at volume 1
      {{{0, 2}}, 3, 22},          // 2: id + 2 at volume 3
      {{{1, 1}, {0, 1}}, 1, 21},  // 4
      {{{2, 1}, {1, 2}}, 1, 20},  // -34 < 1: the entry itself
  };
  for (const auto& c : extensions) {
    logic::range_key_t key;
    key.id = 20;
    for (const auto& [passive, count] : c.held) key.extensions[&passives[passive]] = count;
    const logic::rangeinf_t* entry = logic::range_cells(key, c.volume, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->id, c.found) << c.held.size() << " passives at volume " << c.volume;
  }
}

// An alias takes the cells and flags of another id and volume, changed by its option. Targets may
// be listed later or be aliases themselves, so 40 is resolved through 41 to 50. Aliases 44 and 45
// name each other and 46 names a missing id, so none of them gets an entry.
TEST_F(RangeTableTest, AliasesResolveInPassesAndCyclesAreDropped) {
  RangeWriter()
      .alias(40, 1, 41, 1, 0)      // names an alias listed after it
      .alias(41, 1, 50, 1, 0x102)  // flag 0x2, and keeps bits 8 and up only
      .alias(42, 1, 50, 2, 0x1)    // a volume-2 footprint goes
      .alias(43, 1, 50, 1, 0x1)    // (0, 0) goes
      .alias(44, 1, 45, 1, 0)
      .alias(45, 1, 44, 1, 0)
      .alias(46, 1, 99, 1, 0)
      .entry(50, 1, 0x100fd, {{0, 0, 1, 0, 0, -1}})
      .entry(50, 2, 0x200, {{0, 0, 1, 0, 0, 1, 1, 1, 2, 0, -1, 0}})
      .install();
  // The low byte 0xfd of the target's flags does not reach 41, which has 0x10000 from the target
  // and 0x2 from its option. For 42 the cells (0, 0), (1, 0), (0, 1) and (1, 1) are removed as the
  // footprint of volume 2. Lists changed by an option come out sorted by x and then z.
  const struct {
    std::int32_t id;
    std::uint32_t flags;
    Cells cells;
  } cases[] = {
      {40, 0x10002, {{0, -1}, {0, 0}, {1, 0}}},
      {41, 0x10002, {{0, -1}, {0, 0}, {1, 0}}},
      {42, 0x200, {{-1, 0}, {2, 0}}},
      {43, 0x10000, {{0, -1}, {1, 0}}},
  };
  for (const auto& c : cases) {
    const logic::rangeinf_t* entry = Find(c.id, 1);
    ASSERT_NE(entry, nullptr) << c.id;
    EXPECT_EQ(entry->flags, c.flags) << c.id;
    EXPECT_EQ(logic::direction_offsets(entry, 0, 0), c.cells) << c.id;
  }
  // The pointers are compared here, so this checks sharing and not merely equal cells.
  EXPECT_EQ(Find(40, 1)->offsets, Find(41, 1)->offsets) << "one resolved form per target and option";
  EXPECT_NE(Find(40, 1)->offsets, Find(50, 1)->offsets) << "an option of its own copies the offsets";
  for (std::int32_t id : {44, 45, 46}) EXPECT_EQ(Find(id, 1), nullptr) << id;
}

// Selection 1 keeps the cells on the straight and diagonal lines through the origin, where x or z
// is 0 or both have the same size. Neither (2, 1) nor (1, 2) is on one, so entry 60 gives the
// sentinel in place of an empty list.
TEST_F(RangeTableTest, LineCellsKeepTheEightLinesAndASelectionWithoutAnyGivesTheFarSentinel) {
  RangeWriter()
      .entry(60, 1, 0, {{2, 1, 1, 2}})
      .entry(61, 1, 0, {{2, 1, 2, 2, 0, 3, 1, 0}})
      .entry(62, 1, 0, {{2, 1}, {1, 2}})
      .entry(63, 1, 0, {})
      .empty_entry(64, 1)
      .install();
  EXPECT_EQ(Offsets(60, 1, 0, 1), (Cells{logic::kFarSentinel}));
  EXPECT_EQ(Offsets(60, 1, 0, 0), (Cells{{2, 1}, {1, 2}}));
  // An entry with a single list uses it for any direction, 5 included. (2, 1) is filtered out, and
  // the rest are not in the order they were written.
  EXPECT_EQ(Offsets(61, 1, 5, 1), (Cells{{1, 0}, {2, 2}, {0, 3}}));
  EXPECT_TRUE(logic::all_direction_offsets(*Find(62, 1), 1).empty()) << "a union of sentinels only";
  // The four turns of (2, 1) and the four of (1, 2) are eight different cells.
  EXPECT_EQ(logic::all_direction_offsets(*Find(62, 1), 0).size(), 8u);
  EXPECT_EQ(logic::all_direction_offsets(*Find(60, 1), 1), (Cells{{2, 1}, {1, 2}})) << "the list as loaded";
  // Flags without lists still count as having offsets, though the list is empty; an array without
  // even the flags, as in entry 64, does not.
  const logic::rangeinf_t* flags_only = Find(63, 1);
  ASSERT_NE(flags_only, nullptr);
  EXPECT_TRUE(flags_only->has_offsets());
  EXPECT_TRUE(Offsets(63, 1, 0).empty());
  const logic::rangeinf_t* empty = Find(64, 1);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->has_offsets());
  EXPECT_TRUE(logic::all_direction_offsets(*empty, 0).empty());
}

// Bad input must end in an empty or shortened table and one log line, not in a failed load for the
// caller to handle.
TEST_F(RangeTableTest, ADamagedOrNonObjectFileGivesAnEmptyTable) {
  const int logging = loggingEnabled;
  loggingEnabled = 1;
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{0x08, 0x14, 0x01, 0x80}, std::vector<std::uint8_t>{0x14, 0x01}}) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(logic::load_range_table(bytes.data(), bytes.data() + bytes.size()).empty());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1)
        << "one line, from the reader or the table: " << log;
  }
  loggingEnabled = logging;
  std::vector<std::uint8_t> cut = RangeWriter().entry(1, 1, 0, {{0, -1}}).bytes();
  // Half of the bytes hold at most the one volume that was written, so the loader may keep that or
  // nothing.
  cut.resize(cut.size() / 2);
  const logic::range_table_t partial = logic::load_range_table(cut.data(), cut.data() + cut.size());
  EXPECT_TRUE(partial.empty() || partial.begin()->second.size() <= 1u);
  // Numbers are read in pairs, so 3 and -1 make a cell and the 7 has no partner.
  const std::vector<std::uint8_t> odd = RangeWriter().entry(1, 1, 0, {{3, -1, 7}}).bytes();
  const logic::range_table_t table = logic::load_range_table(odd.data(), odd.data() + odd.size());
  EXPECT_EQ(table.at(1).at(1).offsets->list, (Cells{{3, -1}})) << "an odd last number is ignored";
}

class RangeTableFileTest : public game_tables::GameTablesTest {};

// The table is read from the file at the first lookup and then kept, so the second file goes
// unnoticed until ResetGameData drops the table. After it id 70 is gone and 71 is found.
TEST_F(RangeTableFileTest, TheResetDropsTheTableAndTheNextLookupReadsTheFileAgain) {
  WriteFile("data/btRange.dat", RangeWriter().entry(70, 1, 0x200, {{0, -1}}).bytes());
  logic::range_key_t key;
  key.id = 70;
  ASSERT_NE(logic::range_cells(key, 1, 1), nullptr);
  WriteFile("data/btRange.dat", RangeWriter().entry(71, 1, 0x200, {{0, -1}}).bytes());
  EXPECT_NE(logic::range_cells(key, 1, 1), nullptr) << "kept until the reset";
  ResetGameData();
  EXPECT_EQ(logic::range_cells(key, 1, 1), nullptr);
  key.id = 71;
  EXPECT_NE(logic::range_cells(key, 1, 1), nullptr);
}

}  // namespace
