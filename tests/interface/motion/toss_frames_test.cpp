// A sample unit tossed in the battle view, drawn headless frame by frame: its pixels rise, and
// come back down to where they stood on its cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"
#include "device/sound/direct_sound.h"
#include "interface/actor/actor.h"
#include "interface/motion/toss.h"
#include "interface/view/implement.h"
#include "model/instance/model_pass.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "tests/battle/grid_fixture.h"
#include "tests/model/instance/pass_one_subsets.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/scene3d/scene_main_pass.h"
#include "tests/support/headless_device.h"
#include "tests/support/kept_tables.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using velkor::Interface::implement_t;

constexpr int kFrameSize = 64;
constexpr std::uint32_t kClearColour = 0xFF000000;
constexpr std::int32_t kUnit = 10;
constexpr std::int32_t kSampleRace = 0x21000101;

class TossFrames : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kFrameSize, kFrameSize, D3DFMT_D24S8));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    velkor::battle::set_grid_size(8, 6);
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
    core_->has_3d = scene_.get();
    life_ = std::make_shared<int>(1);
    core_->life->tokens.push_back(life_);
    core_->activate();
    view_ = implement_t::create({core_.get(), scene_.get(), nullptr, nullptr}, nullptr);
    actor_ = view_->add_actor(std::make_shared<velkor::Interface::unit_actor_init_t>(
        static_cast<gameid::UNIT_ID>(kUnit), static_cast<gameid::RACE_ID>(kSampleRace), 0, 3, 2, 0.0, false));
    ASSERT_TRUE(actor_ && actor_->puppet) << "the sample's actor table has the race";
  }
  void TearDown() override {
    actor_.reset();
    view_.reset();
    scene_.reset();
    core_.reset();
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // From the front of the cell's world point (-5, 0, 0), level with a point 3 units up.
  void SetCamera() {
    const D3DVIEWPORT9 viewport{0, 0, kFrameSize, kFrameSize, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    D3D_SetPerspective(D3DX_PI / 3, 1.0f, 1.0f, 100.0f);
    const D3DXVECTOR3 eye(-5.0f, 3.0f, -6.0f), at(-5.0f, 3.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3D_SetView(&eye, &at, &up);
    D3D_UpdateScreenTransform();
  }

  // One frame of the scene; the mean row of the figure's pixels, -1 when none are lit.
  double DrawFrame(double seconds) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = seconds;
    state.running = true;
    core_->advancers->advance_all(state);
    SetCamera();
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClearColour, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    test_support::DrawSceneMainPass(*scene_);
    EXPECT_EQ(device_->EndScene(), D3D_OK);

    const std::vector<std::uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
    double rows = 0.0;
    int lit = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (pixels[i] == kClearColour) continue;
      rows += static_cast<double>(i / kFrameSize);
      ++lit;
    }
    return lit > 20 ? rows / lit : -1.0;
  }

  // The figure's table is read from this test's own archive, not one an earlier test loaded.
  const test_support::FreshTables<velkor::Interface::actorinf_t> fresh_actor_table_;
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  const scene_test::ScopedFakes fakes_;
  battle_test::GridSizeGuard grid_;
  const model_test::pass_one_subsets_t pass_one_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> scene_;
  std::shared_ptr<int> life_;
  std::shared_ptr<implement_t> view_;
  std::shared_ptr<velkor::Interface::actor_t> actor_;
};

TEST_F(TossFrames, TossedFigureRisesAndComesBackToItsCell) {
  double standing = -1.0;
  for (int frame = 0; frame < 3; ++frame) standing = DrawFrame(0.1);
  ASSERT_GE(standing, 0.0) << "the figure is in view";

  auto toss = std::make_shared<velkor::Interface::toss_t>(view_.get(), kUnit, 3.0f, 1.0, 1.0);
  view_->second->push(toss);
  std::vector<double> rows;
  for (int frame = 0; frame < 10; ++frame) rows.push_back(DrawFrame(0.1));
  ASSERT_TRUE(toss->finished);
  const double settled = DrawFrame(0.1);

  // Rows count down the screen: a rising figure has a smaller mean row.
  EXPECT_LT(rows[4], standing - 10.0) << "half way up, 3 units above the cell";
  for (int frame = 1; frame < 5; ++frame) EXPECT_LT(rows[frame], rows[frame - 1]) << "rising, frame " << frame;
  for (int frame = 5; frame < 10; ++frame) EXPECT_GT(rows[frame], rows[frame - 1]) << "falling, frame " << frame;
  EXPECT_NEAR(settled, standing, 1.0) << "back on its cell";
  // The arc's coefficients come out of the elimination a few ulps off: the end is 0 give or take.
  EXPECT_NEAR(actor_->position().y, 0.0f, 1e-6f);
}

}  // namespace
