// The sample lantern spirit played from the built sample archive through the resource paths the
// game uses: its atlas loads, and its animations pose the parts where its description keys them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "model/articulated/articulated.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using articulated::CArticulated;
using articulated::SPartState;

constexpr float kNear = 1e-3f;

class SampleLantern : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    loggingEnabled = 1;
    testing::internal::CaptureStderr();
    figure_ = CArticulated::Create("lantern");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(figure_, nullptr) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
  }
  void TearDown() override {
    figure_.reset();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Plays the animation from its start to the middle of `frame` and poses the figure there.
  void PoseAt(const char* animation, int frame) {
    const articulated::SAnimeRef ref = figure_->FindAnimation(animation);
    ASSERT_NE(ref.animation, nullptr) << animation;
    ASSERT_TRUE(figure_->SetAnimation(ref, false, 0.0));
    figure_->Update((frame + 0.5) / static_cast<double>(ref.animation->settings.fps));
    ASSERT_EQ(figure_->CurrentFrame(), frame);
    figure_->EvaluatePose();
  }

  const SPartState& Part(const std::string& name) const {
    for (const SPartState& state : figure_->Pose().States())
      if (state.part->name == name) return state;
    ADD_FAILURE() << "no part " << name;
    return figure_->Pose().States().front();
  }

  bool Drawn(const std::string& name) const {
    for (int index : figure_->Pose().DrawList())
      if (figure_->Pose().States()[static_cast<size_t>(index)].part->name == name) return true;
    return false;
  }

  // The part's top-left and bottom-right corners in figure space (y pointing down).
  static void ExpectCorners(const SPartState& state, float left, float top, float right, float bottom) {
    EXPECT_NEAR(state.positions[0].x, left, kNear);
    EXPECT_NEAR(state.positions[0].y, top, kNear);
    EXPECT_NEAR(state.positions[3].x, right, kNear);
    EXPECT_NEAR(state.positions[3].y, bottom, kNear);
  }

  test_support::TempFolder folder_;
  std::shared_ptr<CArticulated> figure_;
};

TEST_F(SampleLantern, TheAtlasLoadsAndTheCellsMapOntoIt) {
  ASSERT_NO_FATAL_FAILURE(PoseAt("STAND_0", 0));
  const SPartState& body = Part("body");
  ASSERT_NE(body.cellMap, nullptr);
  ASSERT_NE(body.cellMap->texture, nullptr);
  EXPECT_EQ(body.cellMap->texture->sourceWidth, 128u);
  EXPECT_EQ(body.cellMap->texture->sourceHeight, 64u);
  // The body cell is the atlas's left 48 x 64 pixels.
  EXPECT_FLOAT_EQ(body.vertices[3].u, 48.0f / 128.0f);
  EXPECT_FLOAT_EQ(body.vertices[3].v, 1.0f);
}

TEST_F(SampleLantern, StandingTheBodyBobsAndTheFlameBreathes) {
  // Frame 30: the body up 4, the flame at three quarters; the arm hangs from (26, 12) above the
  // body's centre, the flame stands 40 above it.
  ASSERT_NO_FATAL_FAILURE(PoseAt("STAND_0", 30));
  for (const char* part : {"body", "arm", "flame"}) EXPECT_TRUE(Drawn(part)) << part;
  ExpectCorners(Part("body"), -24.0f, -36.0f, 24.0f, 28.0f);
  ExpectCorners(Part("arm"), 18.0f, -16.0f, 34.0f, 24.0f);
  ExpectCorners(Part("flame"), -12.0f, -76.0f, 12.0f, -44.0f);
  EXPECT_EQ(Part("flame").alpha, 0.75f);
  EXPECT_EQ(Part("body").alpha, 1.0f);
}

TEST_F(SampleLantern, RestlessTheArmSwingsTheLanternOut) {
  // Frame 20: the arm turned 20 degrees (counter-clockwise with y up), the body up 2. The arm's
  // lower end, 40 below its shoulder, swings out to the right.
  ASSERT_NO_FATAL_FAILURE(PoseAt("STAND_1", 20));
  const SPartState& arm = Part("arm");
  const float end_x = (arm.positions[2].x + arm.positions[3].x) / 2.0f;
  const float end_y = (arm.positions[2].y + arm.positions[3].y) / 2.0f;
  EXPECT_NEAR(end_x, 26.0f + 40.0f * 0.34202014f, kNear);
  EXPECT_NEAR(end_y, -14.0f + 40.0f * 0.93969262f, kNear);
}

TEST_F(SampleLantern, TheBasicMoveFlaresDimsAndPutsOutTheFlame) {
  // Frame 8: scaled 1.4 x 1.6 on its wick, tinted ffffc040 at rate 0.8 and at alpha 0.75.
  ASSERT_NO_FATAL_FAILURE(PoseAt("BASIC_0", 8));
  const SPartState& flame = Part("flame");
  ASSERT_TRUE(Drawn("flame"));
  ExpectCorners(flame, -16.8f, -91.2f, 16.8f, -40.0f);
  EXPECT_EQ(flame.vertices[0].diffuse, 0xBFFFCD66u);
  EXPECT_EQ(flame.cell->name, "flame");

  ASSERT_NO_FATAL_FAILURE(PoseAt("BASIC_0", 10));
  ASSERT_NE(Part("flame").cell, nullptr);
  EXPECT_EQ(Part("flame").cell->name, "flame_low");
  EXPECT_FLOAT_EQ(Part("flame").vertices[0].u, 88.0f / 128.0f);

  ASSERT_NO_FATAL_FAILURE(PoseAt("BASIC_0", 22));
  EXPECT_FALSE(Drawn("flame"));
  EXPECT_TRUE(Drawn("body"));
  EXPECT_TRUE(Drawn("arm"));

  ASSERT_NO_FATAL_FAILURE(PoseAt("BASIC_0", 26));
  EXPECT_TRUE(Drawn("flame"));
  EXPECT_EQ(Part("flame").cell->name, "flame");
}

}  // namespace
