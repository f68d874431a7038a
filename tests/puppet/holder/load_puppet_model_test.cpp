// Loading puppet models: the material extension beside the model reaches the field material
// set-up, textures load in the mode the MipMap setting asks for and the mode comes back, the
// draw flags are cleared, and the load accelerator's field map is made once, reused and emptied
// after every load, failed ones included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_load_context.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "puppet/holder/load_puppet_model.h"
#include "puppet/holder/model_holder.h"
#include "puppet/load_accelerator.h"
#include "tests/puppet/holder/sample_program_test.h"

namespace {

using velkor::puppet::load_puppet_model;
using velkor::puppet::load_accelerator_storage_t;

// What the field material set-up saw of each subset it was given.
struct setup_call_t {
  // Whether the load context carried an extension at the moment of the call; the pointer itself is
  // not kept.
  bool had_extend;
  std::uint32_t texture_load_mode;
};
// Global because recording_setup is installed as a plain function pointer and has no fixture to
// write to. SetUp empties it for each test.
std::vector<setup_call_t> g_setups;

// A feature bit the recording set-up raises, so that a test can tell whether it ends up in the
// field render state.
constexpr std::uint32_t kSetUpFeature = 0x4;

// Takes the place of the field material set-up during a load. It samples g_TextureMipLevels here
// because the loader puts the old value back before it returns, so a test could not see the
// loading mode afterwards.
HRESULT recording_setup(CModel*, D3DXFRAME*, D3DMesh*, SModelSubset*, void* context) {
  auto* load = static_cast<SFieldLoadContext*>(context);
  g_setups.push_back({load->extend != nullptr, g_TextureMipLevels});
  load->flags |= kSetUpFeature;
  return S_OK;
}

// Gives back the one reference a load hands to its caller, also when an ASSERT leaves the test
// early.
struct model_releaser_t {
  void operator()(CModel* model) const { model->Release(); }
};
using model_ref_t = std::unique_ptr<CModel, model_releaser_t>;

class LoadPuppetModel : public holder_test::SampleProgramTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleProgramTest::SetUp());
    g_setups.clear();
    ModelLayerState().fieldMaterialSetup = &recording_setup;
    // 7 is neither of the modes a load switches to (3 with mipmaps, 1 without), so a mode that was
    // not restored cannot pass for one that was.
    g_TextureMipLevels = 7;
  }
  // The hook, the settings links and the texture mode are process-wide, so they are put back here
  // before the next test can meet them.
  void TearDown() override {
    ModelLayerState().fieldMaterialSetup = nullptr;
    velkor::graphic::set_settings_links({});
    g_TextureMipLevels = 1;
    SampleProgramTest::TearDown();
  }

  static void use_mipmaps(bool on) {
    velkor::graphic::settings_links_t links;
    // Captures by value, since the link is called long after this function has returned.
    links.mipmap = [on] { return on; };
    velkor::graphic::set_settings_links(std::move(links));
  }
};

}  // namespace

TEST_F(LoadPuppetModel, TheExtensionReachesTheSetUpUnderTheMipMapModeAndTheModeComesBack) {
  // A single line break is content enough: the companion file only has to be there for the
  // extension to reach the set-up.
  folder_.write("program/mesh/figure.txt", "\n");
  for (const bool mipmaps : {true, false}) {
    SCOPED_TRACE(mipmaps);
    use_mipmaps(mipmaps);
    // Drops the calls of the previous round, which were recorded under the other texture mode.
    g_setups.clear();
    const model_ref_t model(load_puppet_model("figure", 1, velkor::puppet::kPuppetMeshOptions));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->refCount, 1);
    EXPECT_EQ(model->flags & (CModel::kFlagPassDrawn | CModel::kFlagVisible), 0);
    // Without this the loop below would pass when the set-up was never called.
    ASSERT_FALSE(g_setups.empty());
    for (const setup_call_t& call : g_setups) {
      EXPECT_TRUE(call.had_extend);
      EXPECT_EQ(call.texture_load_mode, mipmaps ? 3u : 1u);
    }
    EXPECT_EQ(g_TextureMipLevels, 7u);
  }
}

TEST_F(LoadPuppetModel, WithoutACompanionFileTheSetUpGetsNoExtension) {
  const model_ref_t model(load_puppet_model("figure", 0, velkor::puppet::kPuppetMeshOptions));
  ASSERT_NE(model, nullptr);
  ASSERT_FALSE(g_setups.empty());
  EXPECT_FALSE(g_setups.front().had_extend);
}

TEST_F(LoadPuppetModel, TheStoragesMapIsMadeOnceReusedAndEmptiedAfterEachLoad) {
  load_accelerator_storage_t storage;
  const model_ref_t first(load_puppet_model("figure", 1, velkor::puppet::kPuppetMeshOptions, &storage));
  ASSERT_NE(first, nullptr);
  // Kept to compare with the storage after the later loads: the same address means the map was
  // reused.
  CFieldMap* map = storage.map;
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(storage.used);
  EXPECT_EQ(map->model, nullptr);
  EXPECT_TRUE(map->name.empty());
  EXPECT_EQ(FieldRenderState().features, 0u) << "what the set-up found is not kept for a puppet";
  EXPECT_EQ(first->refCount, 1) << "the caller's reference is the only one";

  const model_ref_t second(load_puppet_model("figure", 1, velkor::puppet::kPuppetMeshOptions, &storage));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(storage.map, map);
  EXPECT_EQ(map->model, nullptr);
  // The storage's own reference; neither load has left another one on the map.
  EXPECT_EQ(map->refCount, 1);

  // Keeps what the failing load may log out of the test output. The text is not checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_puppet_model("absent", 1, velkor::puppet::kPuppetMeshOptions, &storage), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(storage.used);
  EXPECT_EQ(storage.map, map);
  EXPECT_EQ(map->model, nullptr);
  EXPECT_EQ(g_TextureMipLevels, 7u);
}

TEST_F(LoadPuppetModel, HoldersLoadThroughTheLiveStorage) {
  // Has to be held before the holder is made: make_holder takes no storage argument and finds the
  // live one by itself.
  std::shared_ptr<load_accelerator_storage_t> storage = velkor::puppet::acquire_load_accelerator();
  auto holder = velkor::puppet::make_holder('M', "figure", true, 1, 0, nullptr);
  ASSERT_NE(static_cast<velkor::puppet::model_t*>(holder.get())->model(), nullptr);
  ASSERT_NE(storage->map, nullptr);
  EXPECT_EQ(storage->map->model, nullptr);
  EXPECT_FALSE(storage->used);
  // Counted while the storage still holds its map, so the release below must lower it by exactly
  // one.
  const std::size_t maps = FieldMapList().size();
  storage.reset();
  EXPECT_EQ(FieldMapList().size(), maps - 1) << "the last reference to the storage releases its map";
}

// With no storage passed, the map lives only for the load. The list of field maps is as long after
// a failed load, and after a good one whose model is still held, as it was before.
TEST_F(LoadPuppetModel, AFileThatDoesNotLoadLeavesNoMapBehind) {
  const std::size_t maps = FieldMapList().size();
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_puppet_model("absent", 0, velkor::puppet::kPuppetMeshOptions), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(FieldMapList().size(), maps);
  EXPECT_EQ(g_TextureMipLevels, 7u);
  const model_ref_t model(load_puppet_model("figure", 0, velkor::puppet::kPuppetMeshOptions));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(FieldMapList().size(), maps);
}
