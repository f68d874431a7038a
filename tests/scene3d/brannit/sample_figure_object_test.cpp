// The model object on the sample figure as the sample build writes it: the hip bone read back
// from the drawn frames shows the placement, the turn by half a turn and the cross-fade from
// STAND to WALK.
#include <gtest/gtest.h>

#include <string>

#include "device/sound/direct_sound.h"
#include "model/instance/model.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "model/skinning/skinning_pool.h"
#include "scene3d/brannit/model_object.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

class SampleFigureObject : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  }
  void TearDown() override {
    brannit::ObjectList().clear();
    ShutdownModelObjects();
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Where the hip bone stands in the world after the last update.
  D3DXVECTOR3 Hip(brannit::CModelObj& figure) {
    D3DObject* object = figure.Model()->object;
    auto* hip = static_cast<D3DFrame*>(D3DObject::FindFrame(object->rootFrame, "hip"));
    EXPECT_NE(hip, nullptr);
    return hip ? D3DXVECTOR3(hip->combined._41, hip->combined._42, hip->combined._43) : D3DXVECTOR3();
  }

  test_support::TempFolder folder_;
};

void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-3f);
  EXPECT_NEAR(v.y, y, 1e-3f);
  EXPECT_NEAR(v.z, z, 1e-3f);
}

TEST_F(SampleFigureObject, StandsWhereItIsPlacedAndCrossFadesIntoItsWalk) {
  testing::internal::CaptureStderr();
  const std::shared_ptr<brannit::CObject> made = brannit::CreateObject(brannit::kModelObject, "figure");
  testing::internal::GetCapturedStderr();
  auto figure = std::dynamic_pointer_cast<brannit::CModelObj>(made);
  ASSERT_NE(figure, nullptr);
  figure->SetPosition(2.0f, 0.0f, 3.0f);
  figure->PlayAnimation("STAND", true, 0.0);
  ExpectNear(Hip(*figure), 2.0f, 1.0f, 3.0f);

  // WALK lifts the hip toward (0, 1.05, 0.2) over half a second; the half turn sends +z to -z.
  figure->PlayAnimation("WALK", true, 0.0);
  figure->Update(0.1);
  ExpectNear(Hip(*figure), 2.0f, 1.005f, 2.98f);  // halfway between the two sets
  figure->Update(0.15);
  ExpectNear(Hip(*figure), 2.0f, 1.025f, 2.9f);  // WALK alone
}

}  // namespace
