/*
 * Checks how the holder creates its floor and what it does when that fails. A build goes through
 * create with a function that fills the map, or through create_by_room_info with a seed, a mode
 * and a record key. The tests rely on an empty btRoom table, so key 1000 means the defaults.
 */
#include "battle/stratum/floor_holder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/battle/floor_map_fixture.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/random/random_engine.h"

namespace {

class FloorHolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Random builds reseed the global engine, so its state is kept for the tests that follow.
    saved_ = velkor::global_random_engine();
    SetProgramFolder(folder_.path().wstring());
    velkor::fld_table<velkor::stratum::roominf_t>().unload();
  }
  void TearDown() override {
    velkor::fld_table<velkor::stratum::roominf_t>().unload();
    SetProgramFolder(L"");
    velkor::global_random_engine() = saved_;
  }

  // Declared before holder_ and therefore destroyed after it, so the draws and advancers passed to
  // the holder outlive it.
  battle_test::FloorMaps maps_;
  velkor::stratum::stratum_t holder_;
  velkor::Xorshift::xorshift128_t saved_;
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(FloorHolderTest, BuildsOnceAndKeepsNothingOfAFailedBuild) {
  // An exception from the fill function comes back as false with no structure stored, which is why
  // the next build on the same holder can succeed.
  auto throwing = [](ROGUE::CRogueMap&) { throw std::runtime_error("no"); };
  EXPECT_FALSE(holder_.create({}, maps_.draws, maps_.advancers, throwing));
  EXPECT_EQ(holder_.structure, nullptr);
  // Starts at a value that neither mode returns, so the check shows that the call wrote it.
  std::pair<int, int> size{7, 7};
  ASSERT_TRUE(holder_.create_by_room_info({1, 2, 3, 4}, {}, maps_.draws, maps_.advancers, 1, 1000, size));
  EXPECT_EQ(size, std::make_pair(21, 15));
  EXPECT_EQ(holder_.structure->width, 25u);
  EXPECT_EQ(holder_.structure->height, 20u);
  EXPECT_EQ(holder_.structure->room_count, 1u);
  EXPECT_EQ(holder_.structure->rooms[0].x0, 2);
  // The floor's 15 rows start at z 2, so the last is 16 and the bound 17.
  EXPECT_EQ(holder_.structure->rooms[0].z1, 17) << "exclusive bound";
  EXPECT_FALSE(holder_.create({}, maps_.draws, maps_.advancers, [](ROGUE::CRogueMap&) {})) << "a second build";
}

TEST_F(FloorHolderTest, RandomFloorGivesRoomsExitsAndRoutes) {
  std::pair<int, int> size{7, 7};
  // Mode 0 builds a random floor; the plain size is then reported as (0, 0).
  ASSERT_TRUE(holder_.create_by_room_info({5, 6, 7, 8}, {}, maps_.draws, maps_.advancers, 0, 1000, size));
  EXPECT_EQ(size, std::make_pair(0, 0));
  const velkor::stratum::floor_structure_t& floor = *holder_.structure;
  EXPECT_EQ(floor.room_count, 9u);
  EXPECT_EQ(floor.width, static_cast<std::uint32_t>(floor.map->tile_columns));
  for (const auto& exits : floor.room_exits) {
    EXPECT_FALSE(exits.empty());
    for (velkor::stratum::grid_no exit : exits) EXPECT_TRUE(floor.is_walkable(velkor::battle::from_grid_no(exit)));
  }
  EXPECT_FALSE(floor.exit_links.empty());
  EXPECT_FALSE(floor.walk_truncated);
  velkor::stratum::stratum_t other;
  EXPECT_FALSE(other.create_by_room_info({0, 0, 0, 0}, {}, maps_.draws, maps_.advancers, 0, 1000, size))
      << "the zero seed";
  EXPECT_EQ(other.structure, nullptr);
}

}  // namespace
