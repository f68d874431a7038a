// The sample stage's floor and water drawn as a field frame with the real field material
// drawing, its settings file's camera, lights, fog and shadow maps: the frame comes out whole,
// without a log line, with the shadow passes run and no effect left running.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "model/extension/field_extend.h"
#include "model/extension/xfile_extend.h"
#include "model/field/draw_field.h"
#include "model/field/draw_models.h"
#include "model/field/field_map.h"
#include "model/field/field_shadow.h"
#include "model/field_setting.h"
#include "platform/gfx/mesh/d3dx_mesh.h"
#include "model/skinning/skinning_pool.h"
#include "tests/model/field/field_render_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/run_program.h"
#include "vlib/log.h"

namespace field_test {
namespace {

// Loads two mesh parts through the archive that SetUp unpacks, puts the settings' camera, lights,
// ambient and fog on the device, then runs DrawModels and DrawField twice inside one scene. The
// result is judged from outside: captured log text, the shared render state and the back buffer's
// pixels. The settings have to be on the device before the draws. TearDown releases the maps
// first, then the shared model objects, and the base fixture last.
class SampleFieldFrame : public FieldRenderTest {
 protected:
  void SetUp() override {
    FieldRenderTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(128, 128));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    // With logging off, the empty-log check in the test would pass whatever happened.
    loggingEnabled = 1;
  }
  void TearDown() override {
    for (CFieldMap* map : maps_) map->Release();
    ShutdownModelObjects();
    FieldRenderTest::TearDown();
  }

  void LoadPart(const char* part) {
    const std::string path = std::string("mesh\\map\\STAGE\\SMP01_") + part + ".x";
    const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(path.c_str());
    CFieldMap* map = CFieldMap::Create();
    ASSERT_NE(map, nullptr);
    // Stored before Load is checked, so a part that fails to load is still released in TearDown.
    maps_.push_back(map);
    ASSERT_NE(map->Load(path.c_str(), extend.get(), nullptr, nullptr, false, D3DXMESH_MANAGED), nullptr) << part;
  }

  std::vector<CFieldMap*> maps_;
};

TEST_F(SampleFieldFrame, FloorAndWaterDrawWholeWithTheirShadowPasses) {
  SFieldSetting setting;
  ASSERT_TRUE(CFieldExtend::LoadFile(&setting, "mesh\\map\\STAGE\\SMP01_env.txt"));
  // Capturing starts before the parts load, so a message from loading fails the test as well as
  // one from drawing.
  testing::internal::CaptureStderr();
  LoadPart("05a");
  LoadPart("water01a");
  // Aspect 1.0 fits the 128 by 128 back buffer; the file's own aspect is not used.
  D3D_SetPerspective(setting.perspective.fov, 1.0f, setting.perspective.near, setting.perspective.far);
  setting.ApplyView();
  setting.ApplyLights();
  setting.ApplyAmbient();
  setting.ApplyFog();
  D3D_UpdateScreenTransform();
  device_->BeginScene();
  // The second round starts from whatever states and targets the first one left.
  for (int frame = 0; frame < 2; ++frame) {
    DrawModels(nullptr, 1.0 / 60.0);
    DrawField(nullptr, &setting, nullptr, nullptr);
  }
  device_->EndScene();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(log.empty()) << log;

  ASSERT_NE(FieldRenderState().shadow, nullptr);
  EXPECT_EQ(g_ActiveEffect, nullptr);
  EXPECT_EQ(FieldRenderState().pass, 0u);
  const std::vector<uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
  ASSERT_FALSE(pixels.empty());
  const std::set<uint32_t> colours(pixels.begin(), pixels.end());
  EXPECT_GT(colours.size(), 8u) << "a frame of one flat colour drew nothing";
}

}  // namespace
}  // namespace field_test
