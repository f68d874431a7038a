// The battle floor handed to the stage: its tiles as the stage grid, the room index of a cell,
// the grid dump in the log and the stage path split into the stage folder and name.
#include "battle/stratum/stage_floor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_records/field_info.h"
#include "model/field_setting.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace battle_stage_floor_test {

class StageFloorTest : public ::testing::Test {
 protected:
  battle_test::FloorMaps maps_;
};

TEST_F(StageFloorTest, TilesBecomeCellsWithKindRoomAndGround) {
  auto floor = maps_.Build({
      "11..x",
      "11#.2",
  });
  const SStageGrid grid = velkor::stratum::stage_grid_of(*floor);
  ASSERT_EQ(grid.width, 5);
  ASSERT_EQ(grid.height, 2);
  ASSERT_EQ(grid.CellCount(), 10u);
  EXPECT_TRUE(grid.HasFloor(0, 0));
  EXPECT_FALSE(grid.IsPassage(0, 0));
  EXPECT_TRUE(grid.IsPassage(2, 0));
  EXPECT_TRUE(grid.HasFloor(2, 0));
  EXPECT_FALSE(grid.HasFloor(2, 1));
  EXPECT_EQ(grid.At(2, 1).kind, 1);
  EXPECT_EQ(grid.At(4, 0).room, 9);

  EXPECT_EQ(velkor::stratum::room_index_of_cell(*floor, 0), 0);
  EXPECT_EQ(velkor::stratum::room_index_of_cell(*floor, 9), 1);
  EXPECT_EQ(velkor::stratum::room_index_of_cell(*floor, 2), -1);   // a corridor
  EXPECT_EQ(velkor::stratum::room_index_of_cell(*floor, 4), 8);    // room 9 of 10 cells
  EXPECT_EQ(velkor::stratum::room_index_of_cell(*floor, 10), -1);  // beyond the grid
}

TEST_F(StageFloorTest, DumpWritesTheGridAfterAnEmptyLine) {
  auto floor = maps_.Build({
      "11..x",
      "11#.2",
  });
  const int saved_logging = loggingEnabled;
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  velkor::stratum::DumpStageGrid(*floor);
  const std::string log = testing::internal::GetCapturedStderr();
  loggingEnabled = saved_logging;
  // The floor map's own picture, an empty line, then the grid; "x" is a wall tile of a room:
  // kind 1 comes first and prints "#".
  std::string expected;
  for (const std::string& line : floor->rogue_map->DumpLines()) expected += line + "\r\n";
  ASSERT_FALSE(expected.empty());
  expected += "\r\ngrid        (5,2)\r\n        00  #\r\n        00# 1\r\n";
  EXPECT_EQ(log, expected);
}

TEST_F(StageFloorTest, LoadingSplitsTheStagePathAndKeepsTheFieldInfoRecord) {
  test_support::TempFolder folder;
  SetProgramFolder(folder.path().wstring());
  folder.write("mesh/map/STAGE/SMP09_env.txt", "@specular\n");
  folder.write("mesh/map/STAGE/SMP09_05a.x", "xof");

  struct Sink : IStagePartSink {
    bool LoadPart(const char* path, CXFileExtend*, const D3DXMATRIX&) override {
      paths.push_back(path);
      return true;
    }
    std::vector<std::string> paths;
  } sink;
  auto floor = maps_.Build({
      "####",
      "#11#",
      "####",
  });
  floor->field_info.stage_flags = 0xFFFFFFFFu;
  SFieldSetting setting;
  SStageWork work{&setting, &sink};
  const velkor::Xorshift::xorshift128_t random{1, 2, 3, 4};
  EXPECT_TRUE(velkor::stratum::LoadStageModels(*floor, work, random, 0, "STAGE\\SMP09"));
  SetProgramFolder(L"");
  EXPECT_EQ(floor->field_info.stage_flags, velkor::stratum::default_field_info().stage_flags);
  ASSERT_EQ(sink.paths.size(), 2u);
  EXPECT_THAT(sink.paths[0], ::testing::EndsWith("mesh\\map\\STAGE\\SMP09_05a.x"));
  EXPECT_EQ(setting.specular_enable, 1);
}

}  // namespace battle_stage_floor_test
