// Loading a stage from a folder of part files: the settings and their defaults, which files are
// looked for, the order of loads, the fallback of a passage piece and the water's shared
// extension.
#include "model/stage/stage_loader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/extension/xfile_extend.h"
#include "model/field_setting.h"
#include "tests/model/stage/stage_grid_fixture.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace stage_loader_test {

constexpr velkor::Xorshift::xorshift128_t kSeed{123456789u, 362436069u, 521288629u, 88675123u};

struct LoadedPart {
  std::string path;
  const CXFileExtend* extend;
  float x;
  float z;
  size_t extend_entries;  // read while the extension lives
};

class RecordingSink : public IStagePartSink {
 public:
  bool LoadPart(const char* path, CXFileExtend* extend, const D3DXMATRIX& world) override {
    // Paths lie below the program folder; the part from "mesh" on names the file.
    const std::string name = std::string(path).substr(std::string(path).find("mesh\\"));
    loads.push_back({name, extend, world._41, world._43, extend ? extend->entries.size() : 0});
    return failing.count(name) == 0;
  }
  std::vector<LoadedPart> loads;
  std::set<std::string> failing;
};

class StageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramFolder(folder_.path().wstring()); }
  void TearDown() override { SetProgramFolder(L""); }

  void Write(const std::string& name, const std::string& text = "xof") { folder_.write("mesh/map/STG/" + name, text); }
  bool Load(const SStageGrid& grid, int32_t mode = 0) {
    SStageWork work{&setting, &sink};
    return LoadStageModels(work, grid, kSeed, mode, "STG", "TST", 0);
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const LoadedPart& part : sink.loads) paths.push_back(part.path);
    return paths;
  }

  test_support::TempFolder folder_;
  SFieldSetting setting;
  RecordingSink sink;
};

TEST_F(StageLoaderTest, SettingsWithoutAnyGridPartLoadNothing) {
  Write("TST_env.txt", "@camera 1 2 3 0 30 40\n");
  Write("TST_bg05a.x");
  Write("TST_water01a.x");
  EXPECT_TRUE(Load(stage_test::TwoRoomsGrid()));
  EXPECT_TRUE(sink.loads.empty());
  EXPECT_EQ(setting.camera.distance, 40.0f);
}

TEST_F(StageLoaderTest, MissingSettingsGiveTheStageCameraDefaultsAndFalse) {
  setting.fog_enable = 1;
  EXPECT_FALSE(Load(stage_test::TwoRoomsGrid()));
  EXPECT_EQ(setting.camera.pitch, 0.87266463f);
  EXPECT_EQ(setting.camera.distance, 70.0f);
  EXPECT_EQ(setting.perspective.fov, 0.43633231f);
  EXPECT_EQ(setting.fog_enable, 0);
  EXPECT_TRUE(sink.loads.empty());
}

// Kind 5 has 'a' to 'c' and 'e' ('d' is missing), kind 14 'a' only; no passage pieces, so the
// three letters of the floor tiles come from draws below 3.
TEST_F(StageLoaderTest, VariantCountsStopAtTheFirstMissingLetter) {
  Write("TST_env.txt", "@specular\n");
  for (const char* name : {"TST_05a.x", "TST_05b.x", "TST_05c.x", "TST_05e.x", "TST_14a.x"}) Write(name);
  EXPECT_TRUE(Load(stage_test::GridOf({"####", "#11#", "####"})));
  ASSERT_EQ(sink.loads.size(), 2u + 14u * 5u + 14u * 2u + 6u * 6u * 2u);
  const std::set<std::string> allowed = {"mesh\\map\\STG\\TST_05a.x", "mesh\\map\\STG\\TST_05b.x",
                                         "mesh\\map\\STG\\TST_05c.x", "mesh\\map\\STG\\TST_14a.x"};
  for (const LoadedPart& part : sink.loads) EXPECT_EQ(allowed.count(part.path), 1u) << part.path;
  EXPECT_EQ(sink.loads[0].x, -5.0f);
  EXPECT_EQ(sink.loads[0].z, -2.5f);
}

TEST_F(StageLoaderTest, FailedPassagePieceFallsBackToPiece05AndMarksTheStageIncomplete) {
  Write("TST_env.txt", "@specular\n");
  for (const char* name : {"TST_05a.x", "TST_bg01a.x", "TST_bg05a.x", "TST_water01a.x"}) Write(name);
  Write("TST_bg05a.txt", "@texture floor.png\n@scroll 0 0.5\n");
  Write("TST_water01a.txt", "@material water\n@water 0 0\n");
  sink.failing = {"mesh\\map\\STG\\TST_bg01b.x", "mesh\\map\\STG\\TST_water01a.x"};
  // A room cell, then a corridor cell whose east end is a passage (piece 01 'b', not on disk),
  // then a dead end; no filler, so the band is empty.
  const SStageGrid grid = stage_test::GridOf({"#####", "#1==#", "#####"});
  EXPECT_FALSE(Load(grid));
  const std::vector<std::string> expected = {
      "mesh\\map\\STG\\TST_05a.x",      "mesh\\map\\STG\\TST_bg01b.x",    "mesh\\map\\STG\\TST_bg05a.x",
      "mesh\\map\\STG\\TST_bg05a.x",    "mesh\\map\\STG\\TST_water01a.x", "mesh\\map\\STG\\TST_water01a.x",
      "mesh\\map\\STG\\TST_water01a.x", "mesh\\map\\STG\\TST_water01a.x", "mesh\\map\\STG\\TST_water01a.x",
      "mesh\\map\\STG\\TST_water01a.x",
  };
  EXPECT_EQ(Paths(), expected);
  EXPECT_EQ(sink.loads[1].extend, nullptr);
  ASSERT_NE(sink.loads[2].extend, nullptr);
  EXPECT_EQ(sink.loads[2].x, sink.loads[1].x);
  EXPECT_EQ(sink.loads[2].z, sink.loads[1].z);
  EXPECT_EQ(sink.loads[3].x, sink.loads[2].x + 5.0f);
  ASSERT_NE(sink.loads[4].extend, nullptr);
  for (size_t i = 5; i < sink.loads.size(); ++i) EXPECT_EQ(sink.loads[i].extend, sink.loads[4].extend);

  // Failed water tiles alone leave the stage complete.
  sink.loads.clear();
  sink.failing = {"mesh\\map\\STG\\TST_water01a.x"};
  EXPECT_TRUE(Load(stage_test::GridOf({"#####", "#1=1#", "#####"})));
}

// A part file is placed many times; its extension file is read for every placement, and a part
// without one gets none every time.
TEST_F(StageLoaderTest, EveryPlacementOfAPartGetsItsOwnExtensionOrNone) {
  Write("TST_env.txt", "@specular\n");
  for (const char* name : {"TST_05a.x", "TST_14a.x"}) Write(name);
  Write("TST_05a.txt", "@texture floor.png\n@scroll 0 0.5\n");
  EXPECT_TRUE(Load(stage_test::GridOf({"####", "#11#", "####"})));
  int floors = 0, fillers = 0;
  for (const LoadedPart& part : sink.loads) {
    if (part.path == "mesh\\map\\STG\\TST_05a.x") {
      ++floors;
      EXPECT_NE(part.extend, nullptr);
      EXPECT_EQ(part.extend_entries, 1u);
    } else {
      ++fillers;
      EXPECT_EQ(part.extend, nullptr) << part.path;
    }
  }
  EXPECT_EQ(floors, 2);
  EXPECT_GT(fillers, 100);
}

}  // namespace stage_loader_test
