// A glaciation started through the effect library, as the program registers it: when its
// crystals end, every face of every crystal flies off as a triangle billboard in the ice layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/triangle.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/ice/ice_model.h"
#include "effect/library/library_arms.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::RunFrames;

class FxGlaciationShatter : public effect_census::EffectLibraryDeviceTest {
 protected:
  void SetUp() override {
    EffectLibraryDeviceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
  }
  void TearDown() override {
    EffectLibraryDeviceTest::TearDown();
    SetProgramFolder(L"");
  }

  test_support::TempFolder folder_;
};

TEST_F(FxGlaciationShatter, EveryCrystalFaceFliesOffAsATexturedTriangle) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 49;  // a glaciation standing 0.6 s
  request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);

  RunFrames(1, 0.0);
  RunFrames(30, 0.01);
  size_t faces = 0;
  size_t crystals = 0;
  for (const CEffectModel* crystal : ListedEffects<CEffectModel>()) {
    if (crystal->layer != kIceLayer || crystal->model.buffers == nullptr) continue;
    faces += crystal->model.buffers->indices.count / 3;
    ++crystals;
  }
  ASSERT_EQ(crystals, 25u);
  EXPECT_TRUE(Billboards<CTriangle>(kIceLayer).empty());

  // The crystals end at 0.6 s; their shards live at least 0.7 s.
  RunFrames(45, 0.01);
  EXPECT_TRUE(ListedEffects<CEffectModel>().empty());
  const std::vector<CTriangle*> shards = Billboards<CTriangle>(kIceLayer);
  EXPECT_EQ(shards.size(), faces);
  for (const CTriangle* shard : shards) {
    ASSERT_NE(shard->texture, nullptr);
    ASSERT_TRUE(shard->texture->fileName);
    EXPECT_NE(shard->texture->fileName->find("ice_00"), std::string::npos) << *shard->texture->fileName;
    EXPECT_GT(shard->elapsed, 0.0);
  }
}

}  // namespace
