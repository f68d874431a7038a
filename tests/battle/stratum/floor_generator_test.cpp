/*
 * Checks the floor generator from the btRoom record to the finished tiles. The fixture points the
 * program folder at a temporary directory, so WriteRooms decides which records a lookup can find,
 * and it puts the global random engine back because a build moves it. Build runs one generation;
 * Picture, GoldenText and ReachableWalkable turn the map into something comparable: a text with
 * the snapshot bytes, a readable drawing, or a count of connected tiles. Other tests call the
 * pieces beneath directly: record lookup, bounded draws, plain sizes, the dump and the room exits.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle/stratum/generator/floor_builders.h"
#include "battle/stratum/generator/room_info.h"
#include "battle/stratum/generator/rogue_map.h"
#include "tests/support/fixture_file.h"
#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/random_engine.h"

namespace {

using Map = ROGUE::CRogueMap;
using velkor::random_seed128_t;
using velkor::stratum::roominf_t;

// A valid record whose grid size alone varies: nine rooms of 1 to 2 cells a side, column and row
// sizes from 10 to 13 tiles. The values are positional, so a new field in roominf_t shifts
// whatever follows it here and in the literal records below.
roominf_t Room(uint32_t key, int32_t columns = 5, int32_t rows = 5) {
  return {key, columns, rows, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 21, 15};
}

class FloorGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = velkor::global_random_engine();
    SetProgramFolder(folder_.path().wstring());
    // Drops records cached from an earlier test; the table is cleared again in TearDown so that
    // none of these reach the next one.
    velkor::fld_table<roominf_t>().unload();
  }
  void TearDown() override {
    velkor::fld_table<roominf_t>().unload();
    SetProgramFolder(L"");
    velkor::global_random_engine() = saved_;
  }
  // Replaces the whole table. The unload comes first so that the next lookup reads the new file
  // rather than records already in memory, which lets one test call this repeatedly.
  void WriteRooms(const std::vector<roominf_t>& records) {
    velkor::fld_table<roominf_t>().unload();
    folder_.write("data/btRoom.dat", test_support::FldFile(records));
  }

  velkor::Xorshift::xorshift128_t saved_;
  // The comma expression runs UseTemporaryHomeOnce before the folder is constructed, an order that
  // two separate statements could not give in a member initializer.
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

Map Build(uint32_t key, const random_seed128_t& seed) {
  Map map;
  velkor::stratum::CreateRogueMap(map, key, seed);
  return map;
}

// Everything the floor is made of, as one comparable text.
std::string Picture(Map& map) {
  // Written into one string without a temporary a tile: the sanitizer's allocations made the
  // pictures cost more than the floors they compared.
  std::string text;
  for (const std::string& line : map.DumpLines()) (text += line) += '\n';
  // Large enough for the widest tile: three ints of up to 11 characters, two colons, the
  // two-character suffix and the terminator make 38 bytes.
  char tile[48];
  for (const Map::Tip& tip : map.tiles) {
    const int length = std::snprintf(tile, sizeof tile, "%d:%d:%d%s", static_cast<int>(tip.cell),
                                     static_cast<int>(tip.kind), static_cast<int>(tip.room), tip.drawn ? "d " : " ");
    text.append(tile, static_cast<std::size_t>(length));
  }
  std::vector<std::uint8_t> snapshot;
  map.WriteSnapshot(snapshot);
  // Appended with an explicit length because the snapshot is binary; a zero byte would otherwise
  // end the text early and hide differences after it.
  text.append(reinterpret_cast<const char*>(snapshot.data()), snapshot.size());
  return text;
}

// Spreads a small test number over the four seed words. The last word is a nonzero constant, so no
// n can produce the all-zero seed that the generator refuses.
random_seed128_t Seed(uint32_t n) { return {n * 2654435761u + 1, n ^ 0x5bd1e995u, 362436069u + n, 521288629u}; }

// Flood fill over the four neighbours from the first tile that is not a wall. Returns the number
// of tiles reached and stores the total in walkable; the two are equal exactly when the floor is
// connected. A map of walls gives 0 and 0, which also compares equal.
int ReachableWalkable(const Map& map, int& walkable) {
  walkable = 0;
  int start = -1;
  for (std::size_t i = 0; i < map.tiles.size(); ++i) {
    if (map.tiles[i].kind == Map::kWall) continue;
    ++walkable;
    if (start < 0) start = static_cast<int>(i);
  }
  if (start < 0) return 0;
  std::vector<char> seen(map.tiles.size(), 0);
  std::vector<int> stack{start};
  seen[static_cast<std::size_t>(start)] = 1;
  int reached = 0;
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    ++reached;
    const int x = n % map.tile_columns;
    const int y = n / map.tile_columns;
    const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& q : next) {
      // Must come before the index is computed: it relies on TileAt reporting a wall off the map.
      // For x = -1 the index would otherwise name the last tile of the row above.
      if (map.TileAt(q[0], q[1]).kind == Map::kWall) continue;
      const int m = q[0] + q[1] * map.tile_columns;
      if (seen[static_cast<std::size_t>(m)]) continue;
      // Marked when pushed, not when popped, so a tile with several reached neighbours enters the
      // stack once and is counted once.
      seen[static_cast<std::size_t>(m)] = 1;
      stack.push_back(m);
    }
  }
  return reached;
}

TEST_F(FloorGeneratorTest, SameSeedAndKeyBuildTheSameFloorWhateverTheGlobalEngineDidBefore) {
  // Key 1 has two records, so the choice between them must repeat as well; key 5 covers a large 30
  // x 30 grid, and key 1000 has no record and falls back to the defaults.
  WriteRooms({Room(1), Room(1, 4, 4), {2, 6, 5, 1, 1, 2, 2, 12, 8, 10, 10, 13, 13, 6, 6, 0, 0}, Room(5, 30, 30)});
  for (uint32_t key : {1u, 2u, 5u, 1000u}) {
    for (uint32_t n : {1u, 7u, 12345u}) {
      velkor::seed_global_random_engine({9, 8, 7, 6});
      Map first = Build(key, Seed(n));
      const velkor::Xorshift::xorshift128_t after = velkor::global_random_engine();
      // Moves the global engine away from where the first build left it. The second build can
      // match only if it starts from its own seed and ignores this state.
      for (int i = 0; i < 17; ++i) velkor::random_u32();
      Map second = Build(key, Seed(n));
      EXPECT_EQ(Picture(first), Picture(second)) << "key " << key << " seed " << n;
      EXPECT_EQ(after.w, velkor::global_random_engine().w) << "the engine continues from the seed's floor";
    }
  }
}

// The cell picture, then the tiles as characters: '#' wall, '.' corridor, room numbers in base 36.
std::string GoldenText(Map& map) {
  std::string text;
  for (const std::string& line : map.DumpLines()) text += line + "\n";
  for (int y = 0; y < map.tile_rows; ++y) {
    for (int x = 0; x < map.tile_columns; ++x) {
      const Map::Tip tip = map.TileAt(x, y);
      // Room numbers wrap at 36: room 10 is drawn as 'a' and room 36 as '0' again.
      text += tip.kind == Map::kWall ? '#' : tip.kind == Map::kCorridor ? '.' : "0123456789abcdefghijklmnopqrstuvwxyz"[tip.room % 36];
    }
    text += "\n";
  }
  return text;
}

TEST_F(FloorGeneratorTest, FloorsMatchTheirGoldenFiles) {
  // Only key 2 gets a record. Keys from 1000 up need an exact match, so the two cases with key
  // 1000 are built from the defaults.
  WriteRooms({{2, 6, 5, 1, 1, 2, 2, 12, 8, 10, 10, 13, 13, 6, 6, 0, 0}});
  const struct {
    uint32_t key;
    random_seed128_t seed;
    const char* file;
  } cases[] = {
      {1000, {1, 2, 3, 4}, "battle/floor_defaults_1_2_3_4.txt"},
      {1000, {0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654321}, "battle/floor_defaults_12345678.txt"},
      {2, {5, 6, 7, 8}, "battle/floor_counts_12_8_5_6_7_8.txt"},
  };
  for (const auto& c : cases) {
    Map map = Build(c.key, c.seed);
    EXPECT_EQ(GoldenText(map), test_support::FixtureBytes(c.file)) << c.file;
  }
}

// Runs 200 seeds because each property must hold for whatever the draws give. The ranges follow
// from the defaults: five columns of 10 to 13 tiles plus one more tile each give 5 * 11 = 55 to 5
// * 14 = 70.
TEST_F(FloorGeneratorTest, DefaultFloorsHaveTheirShapeAndEveryTileReachable) {
  for (uint32_t n = 0; n < 200; ++n) {
    Map map = Build(1000, Seed(n));
    ASSERT_EQ(map.columns, 5);
    ASSERT_EQ(map.rows, 5);
    ASSERT_EQ(map.rooms.size(), 9u) << n;
    for (const Map::Rect& room : map.rooms) {
      EXPECT_GE(room.width, 1);
      EXPECT_LE(room.width, 2);
      EXPECT_GE(room.height, 1);
      EXPECT_LE(room.height, 2);
    }
    EXPECT_GE(map.tile_columns, 55);
    EXPECT_LE(map.tile_columns, 70);
    EXPECT_GE(map.tile_rows, 55);
    EXPECT_LE(map.tile_rows, 70);
    // One linked group of cells; the flood fill below checks the same connection again on the
    // tiles.
    EXPECT_EQ(map.CountLinks(), 1);
    for (const Map::Cell& cell : map.cells) {
      // No joint may be left undecided once the build is finished.
      for (int link : cell.links) EXPECT_NE(link, Map::kLinkOpen);
      if (cell.kind == Map::kRoom) {
        EXPECT_GE(cell.room, 1) << "every room cell has its room";
      }
    }
    int walkable = 0;
    ASSERT_EQ(ReachableWalkable(map, walkable), walkable) << "seed " << n;
    for (int room = 1; room <= 9; ++room) {
      std::vector<Map::Point> exits;
      EXPECT_TRUE(map.GetRoomExits(room, exits)) << "seed " << n << " room " << room;
      int x0, y0, x1, y1;
      ASSERT_TRUE(map.GetRoomBounds(room, x0, y0, x1, y1));
      // Room numbers start at 1 while tile_rooms starts at 0. GetRoomBounds gives inclusive
      // corners, hence the - 1 on the far edge.
      const Map::Rect& tiles = map.tile_rooms[static_cast<std::size_t>(room - 1)];
      EXPECT_EQ(x0, tiles.x);
      EXPECT_EQ(y1, tiles.y + tiles.height - 1);
      EXPECT_GE(tiles.width, 6);
      EXPECT_GE(tiles.height, 6);
      for (const Map::Point& p : exits) EXPECT_EQ(map.TileAt(p.x, p.y).kind, Map::kCorridor);
    }
  }
}

TEST_F(FloorGeneratorTest, PlainFloorIsOneWalledRoom) {
  Map map;
  const velkor::Xorshift::xorshift128_t before = velkor::global_random_engine();
  // A 21 x 15 floor is set into 25 x 20 tiles: two wall tiles on the left, right and top, three at
  // the bottom, so the floor covers x 2..22 and y 2..16. No random number is drawn.
  velkor::stratum::create_plain_floor(map, 21, 15);
  EXPECT_EQ(velkor::global_random_engine().w, before.w);
  ASSERT_EQ(map.tile_columns, 25);
  ASSERT_EQ(map.tile_rows, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 25; ++x) {
      const Map::Tip tip = map.TileAt(x, y);
      const bool floor = x >= 2 && x <= 22 && y >= 2 && y <= 16;
      EXPECT_EQ(tip.kind, floor ? Map::kRoomFloor : Map::kWall) << x << "," << y;
      EXPECT_EQ(tip.room, floor ? 1 : 0);
      EXPECT_EQ(tip.cell, floor ? 1 : -1);
    }
  }
  ASSERT_EQ(map.cells.size(), 1u);
  EXPECT_EQ(map.cells[0].kind, Map::kRoom);
  // For a plain floor the tile rectangle spans the whole map, walls included, not just the 21 x 15
  // floor.
  EXPECT_EQ(map.tile_rooms[0].width, 25);
  EXPECT_EQ(map.tile_rooms[0].height, 20);
  EXPECT_EQ(map.TileAt(-1, 0).room, -1);
  std::vector<Map::Point> exits;
  EXPECT_FALSE(map.GetRoomExits(1, exits));
  EXPECT_THROW(velkor::stratum::create_plain_floor(map, -3, 4), std::domain_error);
}

// Below 1000 a missing key takes the next higher one, and past the highest it takes that highest:
// 4 finds 5, 6 finds 8, 999 finds 8. From 1000 up only an exact match counts, so 1500 finds
// nothing. Keys compare as unsigned, which keeps 0x80000001 in the upper group.
TEST_F(FloorGeneratorTest, RoomInfoLookupSplitsAtThousand) {
  auto tagged = [](uint32_t key, int32_t tag) {
    roominf_t r = Room(key);
    r.plain_width = tag;
    return r;
  };
  WriteRooms({tagged(5, 1), tagged(0x80000001u, 7), tagged(1000, 9), tagged(5, 2), tagged(3, 3), tagged(8, 4), tagged(8, 5),
              tagged(2000, 6)});
  struct Case {
    uint32_t key;
    int32_t tag;  // 0: none
  } cases[] = {{3, 3}, {1, 3}, {4, 1}, {6, 4}, {999, 5}, {1000, 9}, {2000, 6}, {1500, 0}, {3000, 0},
                  {0x80000001u, 7}};
  for (const Case& c : cases) {
    velkor::Xorshift::xorshift128_t engine{1, 2, 3, 4};
    const roominf_t* found = velkor::stratum::find_roominf(c.key, engine);
    if (c.tag == 0) {
      EXPECT_EQ(found, nullptr) << c.key;
    } else {
      ASSERT_NE(found, nullptr) << c.key;
      // Two records share key 8 and the engine picks between them, so for 6 and 999 only the key
      // is checked.
      if (c.key != 6 && c.key != 999) { EXPECT_EQ(found->plain_width, c.tag) << c.key; }
      else EXPECT_EQ(found->key, 8u) << c.key;
    }
  }
  // Equal keys keep file order and are picked by the engine alone.
  int seen[3] = {0, 0, 0};
  for (uint32_t n = 1; n < 64; ++n) {
    velkor::Xorshift::xorshift128_t engine{n, 2, 3, 4};
    // The copy replays the draw that the lookup makes: an even number selects the first record
    // with key 5 in the file, an odd one the second.
    velkor::Xorshift::xorshift128_t copy = engine;
    const roominf_t* found = velkor::stratum::find_roominf(5, engine);
    ASSERT_NE(found, nullptr);
    const uint32_t r = copy.next();
    EXPECT_EQ(found->plain_width, r % 2 == 0 ? 1 : 2) << "draw in [0, 1] over file order";
    ++seen[found->plain_width];
  }
  // Both records must have come up at least once over the 63 seeds; otherwise the parity check
  // could pass with a fixed choice.
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  WriteRooms({Room(1200)});
  velkor::Xorshift::xorshift128_t engine{1, 2, 3, 4};
  EXPECT_EQ(velkor::stratum::find_roominf(3, engine), nullptr) << "no records below 1000";
}

TEST_F(FloorGeneratorTest, DrawBetweenTakesBoundsInAnyOrderUpperExcluded) {
  for (uint32_t n = 1; n < 200; ++n) {
    velkor::Xorshift::xorshift128_t a{n, 5, 6, 7};
    // Both engines start in the same state, so swapped bounds must use the same draw and give the
    // same value.
    velkor::Xorshift::xorshift128_t b = a;
    const int32_t x = velkor::stratum::draw_between(3, 7, a);
    EXPECT_EQ(x, velkor::stratum::draw_between(7, 3, b));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 7);
  }
  velkor::Xorshift::xorshift128_t e{1, 2, 3, 4};
  EXPECT_EQ(velkor::stratum::draw_between(-4, -4, e), -4);
  // One xorshift step would move the second word, 2, into x; a value still at 1 shows that the
  // engine stood still.
  EXPECT_EQ(e.x, 1u) << "equal bounds draw nothing";
}

TEST_F(FloorGeneratorTest, RoomCountBoundsInEitherOrderAndClampedSizes) {
  // (12, 8) on 6 x 5 cells: between 8 and 12 rooms.
  WriteRooms({{2, 6, 5, 1, 1, 2, 2, 12, 8, 10, 10, 13, 13, 6, 6, 0, 0},
              {3, 3, 3, 1, 1, 1, 1, 2, 2, 5, 5, 5, 5, 20, 20, 0, 0}});
  for (uint32_t n = 1; n < 40; ++n) {
    Map map = Build(2, Seed(n));
    EXPECT_GE(map.rooms.size(), 8u);
    EXPECT_LE(map.rooms.size(), 12u);
    // Column size 5 is used as 7; room tiles 20 as 7 - 4 = 3.
    Map small = Build(3, Seed(n));
    // Three columns of the raised size 7 plus one more tile each: 3 * 7 + 3 = 24.
    EXPECT_EQ(small.tile_columns, 24);
    EXPECT_EQ(small.tile_rows, 24);
    for (const Map::Rect& r : small.tile_rooms) EXPECT_GE(r.width, 3);
  }
}

// Each record breaks one rule, and the logged line must name it. Values out of range are caught
// field by field, such as -1 columns or 65 rows. Values that are fine alone but cannot be combined
// fail later: nine rooms on a 2 x 2 grid, or zero columns, stop in SplitRect, and a room too wide
// for its column stops in SetTip.
TEST_F(FloorGeneratorTest, BadRecordsAndTheZeroSeedFailWithTheirLine) {
  struct Case {
    roominf_t record;
    const char* line;
  } cases[] = {
      {{1, 5, 5, 0, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 0, 0}, "CreateRogueMap: btRoom 1: bad room width min."},
      {{1, 5, 5, 1, -2, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 0, 0}, "CreateRogueMap: btRoom 1: bad room height min."},
      {{1, -1, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 0, 0}, "CreateRogueMap: btRoom 1: bad cell columns."},
      {{1, 5, 65, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 0, 0}, "CreateRogueMap: btRoom 1: bad cell rows."},
      {{1, 5, 5, 1, 1, 2, 2, -1, 9, 10, 10, 13, 13, 6, 6, 0, 0}, "CreateRogueMap: btRoom 1: bad room count A."},
      {{1, 2, 2, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 0, 0}, "CreateRogueMap: SplitRect error."},
      {{1, 0, 5, 1, 1, 2, 2, 0, 0, 10, 10, 13, 13, 6, 6, 0, 0}, "CreateRogueMap: SplitRect error."},
      // One-column rooms need 20 tiles in columns of 7 to 30.
      {{1, 5, 5, 1, 1, 1, 1, 9, 9, 7, 7, 30, 30, 20, 6, 0, 0}, "CreateRogueMap: SetTip error."},
  };
  for (const Case& c : cases) {
    WriteRooms({c.record});
    Map map;
    testing::internal::CaptureStderr();
    EXPECT_THROW(velkor::stratum::CreateRogueMap(map, 1, Seed(3)), std::domain_error);
    // Reading the captured text also ends the capture; googletest allows one stderr capture at a
    // time, so each pass has to finish its own before the next starts.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.line), std::string::npos) << c.line;
  }
  // With an empty table the defaults would apply, so the zero seed is the sole reason left for the
  // failure. The exception text is generic, and the log line carries the cause.
  WriteRooms({});
  Map map;
  testing::internal::CaptureStderr();
  try {
    velkor::stratum::CreateRogueMap(map, 1, {0, 0, 0, 0});
    ADD_FAILURE() << "the zero seed builds nothing";
  } catch (const std::domain_error& error) {
    EXPECT_STREQ(error.what(), "rouge map error.");
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CreateRogueMap: the seed is zero."), std::string::npos);
}

// Rooms at least two cells wide on a grid two cells wide: a room cell of the split without room
// to place one becomes a passage, so every joint it has is drawn between anchors, no corridor
// runs off the map and every walkable tile is reached.
TEST_F(FloorGeneratorTest, ARoomCellWithoutRoomForItsRoomBecomesAPassage) {
  WriteRooms({{0, 2, 4, 2, 1, 3, 2, 1, 1, 5, 7, 7, 10, 6, 6, 0, 0}});
  // This seed is chosen for its split: it leaves a room cell in the second row that cannot hold a
  // room two cells wide. A change in the order of draws would lose the case, which the check on
  // lines[6] would show.
  Map map = Build(0, {334862708u, 902356576u, 2767262438u, 2513008523u});
  const std::vector<std::string> lines = map.DumpLines();
  ASSERT_GE(lines.size(), 7u);
  // Index 6 is the second cell row: four header lines come first, then two lines for each row of
  // cells.
  EXPECT_EQ(lines[6], "-+-   -+-   ") << "the second row of cells: two passages";
  for (const Map::Cell& cell : map.cells) {
    if (cell.kind == Map::kRoom) { EXPECT_GE(cell.room, 1) << "every room cell has its room"; }
  }
  for (int y = 0; y < map.tile_rows; ++y) {
    for (int x = 0; x < map.tile_columns; ++x) {
      // A corridor running off the map would have to cross this outer ring, so the ring must be
      // wall throughout.
      const bool border = x == 0 || y == 0 || x == map.tile_columns - 1 || y == map.tile_rows - 1;
      if (border) { EXPECT_EQ(map.TileAt(x, y).kind, Map::kWall) << x << "," << y; }
    }
  }
  int walkable = 0;
  EXPECT_EQ(ReachableWalkable(map, walkable), walkable);
}

// Mode 0 gives no plain size, mode 1 takes the record's size or 21 x 15 without one, mode 2 draws
// the size, and mode 3 gives 21 x 15 even though a record says 11 x 9.
TEST_F(FloorGeneratorTest, PlainSizesByMode) {
  random_seed128_t seed = Seed(4);
  EXPECT_EQ(velkor::stratum::plain_floor_size(0, 1000, seed), std::make_pair(0, 0));
  EXPECT_EQ(velkor::stratum::plain_floor_size(1, 1000, seed), std::make_pair(21, 15)) << "no record";
  roominf_t record = Room(1000);
  record.plain_width = 11;
  record.plain_height = 9;
  WriteRooms({record});
  EXPECT_EQ(velkor::stratum::plain_floor_size(1, 1000, seed), std::make_pair(11, 9));
  EXPECT_EQ(velkor::stratum::plain_floor_size(3, 1000, seed), std::make_pair(21, 15));
  // Mode 2: the height, then the width, from the seed's own engine.
  velkor::Xorshift::xorshift128_t engine{seed[0], seed[1], seed[2], seed[3]};
  // The bounds as configured (other tests of this program load configurations of their own).
  const int32_t height = velkor::draw_uniform_int_from(engine, get_config_int(87, 10), get_config_int(89, 20));
  // Drawn second although it comes first in the returned pair; swapping the two draws would
  // exchange their random numbers.
  const int32_t width = velkor::draw_uniform_int_from(engine, get_config_int(86, 10), get_config_int(88, 20));
  EXPECT_EQ(velkor::stratum::plain_floor_size(2, 1000, seed), std::make_pair(width, height));
}

TEST_F(FloorGeneratorTest, DumpDrawsCellsAndJoints) {
  Map map;
  map.columns = 2;
  map.rows = 2;
  map.cells.assign(4, Map::Cell{});
  map.rooms = {{0, 0, 2, 1}};
  // The four links run left, up, right, down. Here 3 to the right fills the joint with the room
  // number, 2 downward draws '|', and 9 leaves a blank. Each link is set on both cells: the right
  // of cell 0 matches the left of cell 1.
  map.cells[0] = {Map::kRoom, 1, 0, {9, 9, 3, 2}};
  map.cells[1] = {Map::kRoom, 1, 0, {3, 9, 9, 9}};
  map.cells[2] = {Map::kPassage, -1, 0, {9, 2, 9, 9}};
  map.cells[3] = {Map::kEmpty, -1, 0, {9, 9, 9, 9}};
  const std::vector<std::string> lines = map.DumpLines();
  const std::vector<std::string> expected = {"---------------------------------",
                                             "room: 1",
                                             "rink: 1",
                                             "",
                                             "001001001   ",
                                             " |          ",
                                             "-+-         ",
                                             "            ",
                                             "",
                                             "---------------------------------"};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(Map{}.DumpLines().empty());
}

}  // namespace

namespace {

// A restored snapshot names its rooms' rectangles: one reaching far past a 2 × 2 grid must be
// walked over the grid's cells only (walking its whole edge took minutes, and its far edge
// overflowed).
TEST(RogueMapRooms, ARoomReachingFarOutsideTheGridIsWalkedOnlyInsideIt) {
  ROGUE::CRogueMap map;
  map.columns = 2;
  map.rows = 2;
  map.cells.resize(4);
  // The right-hand side of cell (1, 0), with its exit tile in the anchor of the same index.
  map.cells[1].links[2] = ROGUE::CRogueMap::kLinkPassage;
  map.cells[1].anchors[2] = {5, 6};
  map.rooms.push_back({0, 0, 2147483647, 2147483647});
  // Starts at -2147483647 and is 2147483647 wide, so it ends just before column 0 and never
  // touches the grid.
  map.rooms.push_back({-2147483647, -2147483647, 2147483647, 2147483647});
  std::vector<ROGUE::CRogueMap::Point> exits;
  EXPECT_FALSE(map.GetRoomExits(1, exits)) << "its far edges lie outside the grid";
  EXPECT_FALSE(map.GetRoomExits(2, exits));
  // Shrunk to the grid's top row, the room has cell 1 on its right edge, and that cell's passage
  // now counts as an exit.
  map.rooms[0] = {0, 0, 2, 1};
  EXPECT_TRUE(map.GetRoomExits(1, exits));
  EXPECT_EQ(exits, (std::vector<ROGUE::CRogueMap::Point>{{5, 6}}));
}

}  // namespace
