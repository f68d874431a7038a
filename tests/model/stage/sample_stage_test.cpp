// The sample stage "STAGE\SMP01" from the built sample archive: every part loads through the
// model loader with its textures, every companion file and the settings file read without an
// error line, and a floor of two rooms loads whole as placed models.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "model/extension/field_extend.h"
#include "model/extension/xfile_extend.h"
#include "model/field_setting.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/skinning/skinning_pool.h"
#include "model/stage/stage_model_list.h"
#include "platform/gfx/xfile/xfile_parse_cache.h"
#include "tests/model/stage/stage_grid_fixture.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace sample_stage_test {

const char* const kParts[] = {"00a", "01a",   "02a",   "03a",   "04a",   "05a",   "05b",     "06a",
                              "07a", "08a",   "09a",   "10a",   "11a",   "12a",   "13a",     "14a",
                              "14b", "bg01a", "bg02a", "bg03a", "bg04a", "bg05a", "water01a"};

// "05a" becomes "mesh\map\STAGE\SMP01_05a.x", relative to the program folder.
std::string PartPath(const std::string& part) { return "mesh\\map\\STAGE\\SMP01_" + part + ".x"; }

// The device comes up before the archive is unpacked. On the way down the model objects go first,
// while the device still exists, and the program folder is reset before the temporary folder is
// removed with the fixture.
class SampleStage : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only leaves the helper. The wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    // The tests take an empty log as success, which means something only while logging is on.
    loggingEnabled = 1;
  }
  void TearDown() override {
    ShutdownModelObjects();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  test_support::TempFolder folder_;
};

TEST_F(SampleStage, EveryPartLoadsWithItsTextures) {
  for (const char* part : kParts) {
    D3DObject* object = nullptr;
    // Capturing part by part ties each log line to the file that caused it.
    testing::internal::CaptureStderr();
    const HRESULT result = D3DObject::Create(&object, PartPath(part).c_str(), D3DXMESH_MANAGED);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, S_OK) << part << "\n" << log;
    EXPECT_TRUE(log.empty()) << part << "\n" << log;
    // A part that failed has already been reported, so the loop goes on and one run lists every
    // part that doesn't load.
    if (!object) continue;
    // The mesh is expected on the root frame itself; one hung on a child frame would count as
    // missing.
    const auto* mesh = object->rootFrame ? static_cast<const D3DMesh*>(object->rootFrame->pMeshContainer) : nullptr;
    ASSERT_NE(mesh, nullptr) << part;
    ASSERT_EQ(mesh->textures.size(), 1u) << part;
    EXPECT_NE(mesh->textures[0], nullptr) << part;
    object->Release();
  }
}

TEST_F(SampleStage, SettingsAndCompanionFilesReadWithoutErrors) {
  SFieldSetting setting;
  // One capture spans all four reads, so an error line from any of them fails the check below.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CFieldExtend::LoadFile(&setting, "mesh\\map\\STAGE\\SMP01_env.txt"));
  const std::unique_ptr<CXFileExtend> floor = LoadXFileExtend(PartPath("05a").c_str());
  const std::unique_ptr<CXFileExtend> path = LoadXFileExtend(PartPath("bg05a").c_str());
  const std::unique_ptr<CXFileExtend> water = LoadXFileExtend(PartPath("water01a").c_str());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(log.empty()) << log;

  EXPECT_EQ(setting.camera.distance, 70.0f);
  EXPECT_EQ(setting.light_enabled[0], 1);
  EXPECT_EQ(setting.fog_enable, 1);
  EXPECT_EQ(setting.shadow_map_value1, 0.6f);

  ASSERT_NE(floor, nullptr);
  const SMaterialExtendEntry* tile = floor->FindEntry(kExtendTextureBlock, "smp01_floor.png");
  ASSERT_NE(tile, nullptr);
  // Masking with both bits checks two things at once: the floor receives shadows and does not cast
  // them.
  EXPECT_EQ(tile->flags & (kMaterialCaster | kMaterialReceiver), kMaterialReceiver);
  ASSERT_NE(path, nullptr);
  const SMaterialExtendEntry* flags = path->FindEntry(kExtendTextureBlock, "smp01_path.png");
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->common.scroll_value1, 0.05f);
  ASSERT_NE(water, nullptr);
  // Entries are found by block and name together: the tile and the path by texture file name, the
  // water by material name.
  const SMaterialExtendEntry* surface = water->FindEntry(kExtendMaterialBlock, "water");
  ASSERT_NE(surface, nullptr);
  EXPECT_NE(surface->flags & kMaterialWater, 0u);
}

TEST_F(SampleStage, TwoRoomsLoadWholeAsPlacedModels) {
  SFieldSetting setting;
  auto list = std::make_unique<CStageModelList>();
  // The work record holds plain pointers to the settings and the list, so both have to outlive the
  // load.
  SStageWork work{&setting, list.get()};
  const SStageGrid grid = stage_test::GridOf({
      "########",
      "#111#22#",
      "#111#22#",
      "########",
  });
  testing::internal::CaptureStderr();
  const bool complete = LoadStageModels(work, grid, {1, 2, 3, 4}, 2, "STAGE", "SMP01", 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(complete) << log;
  EXPECT_TRUE(log.empty()) << log;
  // Twelve inner cells, the band of 18 x 5, 18 x 2 and two of 6 x 7, and 4 x 2 water tiles.
  EXPECT_EQ(list->models.size(), 12u + 90u + 36u + 84u + 8u);
  // Lets go of the placed models here, while the device is still up, ahead of the shutdown in
  // TearDown.
  list.reset();
}

// Without a device, as the battle's own tests load a floor, no part can be prepared: each part
// file is read again for every cell, and parsed once.
class SampleStageWithoutDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // An application left behind by an earlier test would give the load a device and void the
    // counts below, so it stops here.
    ASSERT_EQ(g_D3DApplication, nullptr);
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
  }
  void TearDown() override {
    ShutdownModelObjects();
    SetProgramFolder(L"");
  }

  test_support::TempFolder folder_;
};

// Stands in for the list during the load and notes what the parse cache holds after each part. The
// numbers have to be taken from inside the load because the cache is empty once it ends.
class CountedModelList : public CStageModelList {
 public:
  bool LoadPart(const char* path, CXFileExtend* extend, const D3DXMATRIX& world) override {
    // The base class does the real load first, so the counters read below already include this
    // part. Its result is passed on unchanged, and a failed part is counted too.
    const bool loaded = CStageModelList::LoadPart(path, extend, world);
    files.insert(path);
    ++parts;
    // Overwritten on each call, so after the load these are the values seen at the last part.
    kept = platform::xfile::XFileParseCache::DocumentsKept();
    shared = platform::xfile::XFileParseCache::DocumentsShared();
    return loaded;
  }
  std::set<std::string> files;
  size_t parts = 0;
  size_t kept = 0;
  size_t shared = 0;
};

TEST_F(SampleStageWithoutDevice, EachPartFileIsParsedOnceForTheWholeStage) {
  SFieldSetting setting;
  CountedModelList list;
  SStageWork work{&setting, &list};
  const SStageGrid grid = stage_test::GridOf({
      "########",
      "#111#22#",
      "#111#22#",
      "########",
  });
  // Every part fails without a device, yet the load must carry on past the first failure, or the
  // 230 calls counted below would not be reached.
  EXPECT_FALSE(LoadStageModels(work, grid, {1, 2, 3, 4}, 2, "STAGE", "SMP01", 0));
  EXPECT_TRUE(list.models.empty());
  ASSERT_EQ(list.parts, 12u + 90u + 36u + 84u + 8u);
  // Each file is parsed for its material names and for its frames, with their own templates.
  EXPECT_EQ(list.kept, 2 * list.files.size());
  // Each part asks for two documents, and only the first request for a file parses. With 10
  // distinct files, for example, 230 parts would make 460 requests: 20 parsed and 440 shared.
  EXPECT_EQ(list.shared, 2 * (list.parts - list.files.size()));
  EXPECT_EQ(platform::xfile::XFileParseCache::DocumentsKept(), 0u) << "the cache ends with the load";
}

}  // namespace sample_stage_test
