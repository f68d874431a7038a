// The effect images of the sample archive load through the effect texture loader under the names
// the effects use, at their own size, and a second load shares the first texture, so that the
// particles of one image, each loading it, go in one draw; the effect library's sounds are there
// under the names it plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_draw.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"
#include "effect/resources/effect_texture.h"
#include "tests/effect/billboard/billboard_test_support.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

class SampleEffectTexture : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
  }
  void TearDown() override {
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  test_support::TempFolder folder_;
};

TEST_F(SampleEffectTexture, EveryNamedEffectImageLoadsAndIsSharedByName) {
  const struct {
    const char* name;
    uint32_t width;
    uint32_t height;
  } images[] = {
      {"ball_02", 64, 64},    {"firefly", 32, 32},     {"thunder_00", 32, 128}, {"thunder_04", 32, 128},
      {"thunder_10", 32, 128}, {"ball_03", 64, 64},     {"ball_05", 64, 64},     {"circle_02", 128, 128},
      {"circle_04", 128, 128}, {"circle_11", 128, 128}, {"circle_18", 128, 128}, {"circle_30", 128, 128},
      {"s_ring0", 128, 128},   {"cross_00", 64, 64},    {"cross_01", 64, 64},    {"hit1", 64, 64},
      {"hit2", 32, 128},       {"shine_00", 128, 128},  {"smoke", 64, 64},       {"smoke_00", 64, 64},
      {"spark_ball", 128, 64}, {"explo_00", 64, 64},    {"effect06", 64, 64},    {"effect09", 64, 64},
      {"blood_00", 256, 256},  {"bubble_00", 128, 128}, {"wind_00", 64, 64},     {"wind_03", 64, 64},
      {"explo_16", 256, 256},  {"stone_01", 32, 32},    {"recite_0", 128, 128},  {"circle_01", 128, 128},
      {"circle_10", 128, 128}, {"effect01", 64, 64},
      {"ice_00", 64, 64},      {"ice_01", 32, 32},      {"circle_19", 128, 128},
      {"blood_01", 256, 256},  {"maple", 64, 64},
      {"Bubble_add", 32, 32},
      {"cut010", 256, 512},    {"cutin01a", 256, 512},  {"cutin", 128, 128},
      {"s_spiderweb", 128, 128}, {"musical01", 256, 256}, {"shikigami", 64, 128}, {"mag_deff", 128, 128},
      {"frypan", 64, 64},      {"galaxy01", 128, 128},
      {"ice_04", 64, 64},      {"ice_05", 64, 64},      {"magic_01", 128, 128},  {"magic_02", 128, 128},
      {"magic_00", 128, 128},
  };
  for (const auto& image : images) {
    D3DTexture* first = nullptr;
    ASSERT_TRUE(LoadEffectTexture(&first, image.name)) << image.name;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->imageWidth, image.width) << image.name;
    EXPECT_EQ(first->imageHeight, image.height) << image.name;
    EXPECT_EQ(g_TextureReduce, 1u);
    D3DTexture* second = nullptr;
    ASSERT_TRUE(LoadEffectTexture(&second, image.name)) << image.name;
    EXPECT_EQ(second, first) << image.name;
    EXPECT_EQ(first->refCount, 2);
    D3DTexture::ReleaseSlot(&second);
    D3DTexture::ReleaseSlot(&first);
  }
  D3DTexture* missing = reinterpret_cast<D3DTexture*>(0x1);
  EXPECT_FALSE(LoadEffectTexture(&missing, "no_such_effect"));
  EXPECT_EQ(missing, nullptr);
}

// Particles ask for their texture as each is made: an absent file is searched for once, and again
// only after the effect list is cleared, when an image put back meanwhile loads.
TEST_F(SampleEffectTexture, AnAbsentImageIsSearchedForAgainOnlyOnceTheEffectListIsCleared) {
  const std::filesystem::path image = folder_.path() / "program" / "bmp" / "effect" / "circle_04.png";
  const std::filesystem::path aside = folder_.path() / "circle_04.png";
  std::filesystem::rename(image, aside);
  D3DTexture* texture = nullptr;
  EXPECT_FALSE(LoadEffectTexture(&texture, "circle_04"));
  std::filesystem::rename(aside, image);
  EXPECT_FALSE(LoadEffectTexture(&texture, "circle_04")) << "searched for again before the clear";
  efEffect::ClearEffects();
  ASSERT_TRUE(LoadEffectTexture(&texture, "circle_04"));
  EXPECT_EQ(texture->imageWidth, 128u);
  D3DTexture::ReleaseSlot(&texture);
}

// The batcher compares texture objects: particles that each load an image by name share its
// texture, and those next to each other in their layer's slots go in one draw; a particle of
// another image between them splits the run (slot order is draw order).
TEST_F(SampleEffectTexture, ParticlesEachLoadingOneImageGoInOneDraw) {
  effect_test::ResetEffectEngine();
  const D3DVIEWPORT9 viewport = {0, 0, 16, 16, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  ASSERT_EQ(D3D_SetPerspective(0.8f, 1.0f, 1.0f, 100.0f), D3D_OK);
  const D3DXVECTOR3 eye(0.0f, 0.0f, -20.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
  GetBillboardView().Update();
  const auto drawCalls = [&](std::initializer_list<const char*> names) {
    effect_test::ResetEffectEngine();
    float x = -3.0f;
    for (const char* name : names) {
      EXPECT_NE(CVertexMgr::AddWithTexture(name, new CBillboard(billboard_test::Desc(x += 1.0f), 5, 10.0)), nullptr);
    }
    efEffect::UpdateEffects(0.0);
    const uint32_t before = g_billboardDrawCalls;
    device_->BeginScene();
    efEffect::DrawEffects(5, efEffect::kEffectAllGroups);
    device_->EndScene();
    return g_billboardDrawCalls - before;
  };
  EXPECT_EQ(drawCalls({"ball_02", "ball_02", "ball_02"}), 1u);
  EXPECT_EQ(drawCalls({"ball_02", "ball_02", "cross_00", "cross_00"}), 2u);
  EXPECT_EQ(drawCalls({"ball_02", "cross_00", "ball_02"}), 3u);
  effect_test::ResetEffectEngine();
  GetBillboardView() = SBillboardView{};
}

TEST_F(SampleEffectTexture, EveryEffectLibrarySoundIsInTheArchive) {
  const char* const names[] = {"sb000",  "sb002",  "sb005",  "sb006",  "sb020", "sb021",  "sb022",  "sb023",
                               "sb024",  "sc015",  "ef014",  "ef044",  "ef048", "ef060",  "ef061",  "ef063",
                               "ef064",  "ef072",  "ef073",  "ef075",  "ef077c", "ef098", "ef103",  "ef107",
                               "ef109b", "ef703",  "ef704",  "ef70z2", "ef802", "ef803",  "ef805",  "ef807z",
                               "ef908",  "ef909",  "ef933",  "ef075b", "ef077", "ef121",  "ef147",  "ef148",
                               "ef810",  "ef940",  "ef051",  "ef095",  "ef376", "ef806",  "ef077b", "ef117c",
                               "ef112",  "ef228",  "se910",  "se911",  "ef078c", "ef082", "ef079",  "se089",
                               "ef037",  "ef071",  "ef108",  "ef70z",  "ef906", "ef109",
                               "ef720",  "ef907",  "ef600",  "ef105",
                               "ef930b", "ef078b",
                               "ef005",  "ef382",  "ef117b", "ef940b", "ef096b",
                               "se070",  "ef104",  "ef153",  "ef931"};
  for (const char* name : names) {
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "program" / "sound" / (std::string(name) + ".wav"))) << name;
  }
}

}  // namespace
