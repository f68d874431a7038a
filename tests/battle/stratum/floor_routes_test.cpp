/*
 * Checks route finding over a hand-drawn floor and the snapshot that saves and restores a map.
 * Routes are lists of cells that pass through room exits, with blocked cells given by the caller.
 * A restore replaces the map and rebuilds what is derived from it, namely rooms, exits and links,
 * while a damaged snapshot must leave the old floor untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/stratum/generator/floor_builders.h"
#include "tests/battle/floor_map_fixture.h"
#include "vlib/random/random_engine.h"

namespace {

using velkor::stratum::grid_no;

grid_no Cell(int x, int z) { return velkor::battle::to_grid_no({x, z}); }

class FloorRoutesTest : public ::testing::Test {
 protected:
  battle_test::FloorMaps maps_;
};

// Two rooms joined by one corridor, a third room joined to the second by two corridors.
const std::vector<std::string> kRooms = {
    "11.....22....#",
    "11#####22###.#",
    "#######22#..33",
    "#######22..#33",
};

TEST_F(FloorRoutesTest, RoutesFollowCorridorsAndAvoidBlockedOnes) {
  auto floor = maps_.Build(kRooms);
  // The blocked cell (0, 0) does not matter here, as no corridor is used.
  EXPECT_EQ(floor->find_route(Cell(0, 1), Cell(1, 0), {Cell(0, 0)}), (std::vector<grid_no>{Cell(0, 1), Cell(1, 0)}))
      << "the same room: start and goal only";
  EXPECT_EQ(floor->find_route(Cell(4, 0), Cell(4, 0), {}), (std::vector<grid_no>{Cell(4, 0)}));
  const std::vector<grid_no> route = floor->find_route(Cell(0, 0), Cell(12, 3), {});
  ASSERT_GE(route.size(), 3u);
  EXPECT_EQ(route.front(), Cell(0, 0));
  // The first step out of a room is its exit: (2, 0) is the corridor tile beside room 1.
  EXPECT_EQ(route[1], Cell(2, 0));
  EXPECT_EQ(route.back(), Cell(12, 3));
  EXPECT_TRUE(floor->find_route(Cell(0, 0), Cell(8, 3), {Cell(4, 0)}).empty()) << "the only corridor blocked";
  // From the second room the lower corridor runs (9, 3), (10, 3), (10, 2), (11, 2). Blocking (10,
  // 3) closes it and leaves the upper one, which starts at (9, 0).
  const std::vector<grid_no> around = floor->find_route(Cell(7, 3), Cell(13, 3), {Cell(10, 3)});
  ASSERT_FALSE(around.empty());
  EXPECT_EQ(around[1], Cell(9, 0)) << "the other corridor";
  EXPECT_TRUE(floor->find_route(Cell(0, 0), Cell(-1, 0), {}).empty());
  EXPECT_EQ(floor->room_exit_list(5).size(), 0u);
  // Indices start at 0, so 1 is the room drawn as '2'; the far bounds are exclusive. An index past
  // the last room gives an empty rectangle or list, not an error.
  EXPECT_EQ(floor->room_bounds(1), (velkor::battle::grid_rect_t{7, 0, 9, 4}));
  EXPECT_EQ(floor->room_bounds(7), (velkor::battle::grid_rect_t{0, 0, 0, 0}));
}

std::vector<std::uint8_t> Snapshot(const ROGUE::CRogueMap& map) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(map.WriteSnapshot(bytes));
  return bytes;
}

// Writes a word with its lowest byte first, as the snapshot stores it: 2 becomes 02 00 00 00. The
// caller must leave four bytes from at onward.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST_F(FloorRoutesTest, SnapshotRoundTripsAndRebuildsAnotherLayout) {
  const auto saved = velkor::global_random_engine();
  ROGUE::CRogueMap generated;
  velkor::stratum::CreateRogueMap(generated, 1000, {3, 1, 4, 1});
  velkor::global_random_engine() = saved;
  generated.tiles[5].radar = 0x77;
  generated.tiles[5].state[0] = 9;
  const std::vector<std::uint8_t> bytes = Snapshot(generated);
  // The sections in order: a 16-byte header, 60 bytes a cell, the room count and 16 bytes a room,
  // 12 bytes of tile header, 25 bytes a tile, then a count and 16 bytes for each tile rectangle.
  EXPECT_EQ(bytes.size(), 16 + 60 * generated.cells.size() + 4 + 16 * generated.rooms.size() + 12 +
                              25 * generated.tiles.size() + 4 + 16 * generated.tile_rooms.size());
  EXPECT_EQ(bytes.capacity(), bytes.size()) << "the suspend save writes it after every command: one allocation";

  auto floor = maps_.Build(kRooms);
  ASSERT_TRUE(floor->restore_map(bytes));
  EXPECT_EQ(Snapshot(*floor->map), Snapshot(generated));
  EXPECT_EQ(floor->map->tiles[5].radar, 0x77u);
  // The 9 set above is not part of the snapshot, so it comes back as 0, whereas radar is kept.
  EXPECT_EQ(floor->map->tiles[5].state[0], 0);
  EXPECT_EQ(floor->width, static_cast<std::uint32_t>(generated.tile_columns));
  EXPECT_EQ(velkor::battle::current_grid_size().width, floor->width);
  EXPECT_EQ(floor->room_count, 9u) << "rooms and exits rebuilt from the restored map";
  for (std::uint32_t i = 0; i < 9; ++i) EXPECT_FALSE(floor->room_exit_list(static_cast<std::int32_t>(i)).empty());
  const std::size_t links = floor->exit_links.size();
  ASSERT_TRUE(floor->restore_map(bytes));
  // A second restore must replace the links, not add to them.
  EXPECT_EQ(floor->exit_links.size(), links);

  // A map without rooms.
  ROGUE::CRogueMap empty;
  empty.tile_columns = 2;
  empty.tile_rows = 1;
  empty.tiles.resize(2);
  empty.tiles[1].radar = 3;
  ASSERT_TRUE(floor->restore_map(Snapshot(empty)));
  EXPECT_EQ(floor->room_count, 0u);
  EXPECT_EQ(floor->map->tiles[1].radar, 3u);
}

TEST_F(FloorRoutesTest, DamagedSnapshotsKeepTheMap) {
  ROGUE::CRogueMap plain;
  velkor::stratum::create_plain_floor(plain, 3, 2);
  const std::vector<std::uint8_t> good = Snapshot(plain);
  // Offset of the tile header for a map of one cell and one room: 16 + 60 + 4 + 16 = 96. Tile
  // columns, rows and count follow at 96, 100 and 104.
  const std::size_t tiles_at = 16 + 60 + 4 + 16;
  struct Case {
    const char* label;
    std::size_t at;  // a word to overwrite, or past the end: cut to `value` bytes
    std::uint32_t value;
  } cases[] = {
      {"version 2", 0, 2},
      {"cell count not columns x rows", 12, 2},
      {"cell count past the bytes", 12, 0x10000000},
      {"columns negative", 4, 0xFFFFFFFF},
      {"room count past the bytes", 76, 0x7FFFFFFF},
      {"tile count not columns x rows", tiles_at + 8, 1},
      {"tile rows negative", tiles_at + 4, 0xFFFFFFFF},
      {"cut in the tiles", ~std::size_t{0}, static_cast<std::uint32_t>(tiles_at + 40)},
      {"cut in the header", ~std::size_t{0}, 7},
      {"empty", ~std::size_t{0}, 0},
      {"a byte too many", ~std::size_t{0}, static_cast<std::uint32_t>(good.size() + 1)},
  };
  auto floor = maps_.Build(kRooms);
  const std::vector<std::uint8_t> before = Snapshot(*floor->map);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    if (c.at < bytes.size()) PutWord(bytes, c.at, c.value);
    else bytes.resize(c.value, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(floor->restore_map(bytes)) << c.label;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the map snapshot is damaged"), std::string::npos) << c.label;
    EXPECT_EQ(Snapshot(*floor->map), before) << c.label;
  }
  EXPECT_EQ(floor->room_count, 3u);
  EXPECT_EQ(floor->width, 14u);
}

}  // namespace
