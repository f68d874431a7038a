// Two sample figures' shadows in one headless frame: each puppet's pre-render adds its square to
// the shared batch, which the host keeps and draws once with the sample "battle\shadow" image,
// darkening the floor under each figure and nowhere else.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "puppet/puppet.h"
#include "puppet/shadow.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using velkor::puppet::puppet_t;

constexpr int kFrameSize = 32;
constexpr std::uint32_t kFloor = 0xFF808080;

class PuppetShadowFrame : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kFrameSize, kFrameSize));
    test_support::UseTemporaryHomeOnce();
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
    scene_ = std::make_unique<velkor::core::has_3d_t>(core_.get());
  }
  void TearDown() override {
    scene_.reset();
    core_.reset();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // A shadow 4 wide at 40 %: one pass of alpha 153, which takes the floor away at the image's
  // centre and only partly towards its rim.
  std::shared_ptr<puppet_t> figure_at(float x) {
    auto made = puppet_t::create(scene_.get(), 'M', "FIGURE", 1.0f, true, false);
    made->get()->position = D3DXVECTOR3(x, 0.0f, 0.0f);
    made->get()->set_shadow(4.0f, 40.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    return made;
  }

  // Looking straight down from 10 above the origin, x to the right and z up the picture: the
  // floor from -10 to 10 fills the frame.
  void look_down() {
    const D3DVIEWPORT9 viewport{0, 0, kFrameSize, kFrameSize, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    D3D_SetPerspective(D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    const D3DXVECTOR3 eye(0.0f, 10.0f, 0.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
    D3D_SetView(&eye, &at, &up);
    D3D_UpdateScreenTransform();
  }

  // The render's start and its shadow stage, as a field's opaque stage runs them.
  void render_shadows(int stamp) {
    look_down();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kFloor, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    velkor::render::current_view.refresh_view();
    scene_->renders->pre_render_all(velkor::render::current_view.capture);
    velkor::render::context_t context{&velkor::render::current_view.capture, 0, stamp, false, false};
    velkor::core::SHADOW::shadow_pass(*scene_->shadows, context);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  std::uint32_t floor_at(float x) {
    const int column = static_cast<int>((x + 10.0f) / 20.0f * kFrameSize);
    return test_support::BackBufferPixel(device_, column, kFrameSize / 2);
  }

  test_support::TempFolder folder_;
  std::shared_ptr<velkor::core::core_t> core_;
  std::unique_ptr<velkor::core::has_3d_t> scene_;
};

TEST_F(PuppetShadowFrame, TwoFiguresDarkenTheFloorUnderEachOfThemOnce) {
  auto left = figure_at(-5.0f);
  auto right = figure_at(5.0f);
  const auto batch = left->get()->shadow->batch;
  ASSERT_EQ(batch, right->get()->shadow->batch);
  ASSERT_EQ(scene_->shadows->size(), 1u);
  ASSERT_EQ(core_->kept.size(), 1u) << "the host keeps the batch";
  EXPECT_EQ(core_->kept[0], batch);

  ASSERT_NO_FATAL_FAILURE(render_shadows(1));
  EXPECT_EQ(batch->count, 0);
  EXPECT_TRUE(batch->vertices.empty());
  for (const float x : {-5.0f, 5.0f}) {
    SCOPED_TRACE(x);
    const std::uint32_t shaded = floor_at(x);
    EXPECT_LT(shaded & 0xff, 0x40u) << std::hex << shaded;
    EXPECT_EQ(shaded & 0xff, (shaded >> 16) & 0xff) << "a grey shadow";
  }
  EXPECT_EQ(floor_at(0.0f), kFloor);
  EXPECT_EQ(floor_at(-9.0f), kFloor);
  // The image fades towards the square's rim.
  const std::uint32_t rim = floor_at(6.6f) & 0xff;
  EXPECT_GT(rim, floor_at(5.0f) & 0xff);
  EXPECT_LT(rim, kFloor & 0xff);

  // The next render draws each square again, once.
  ASSERT_NO_FATAL_FAILURE(render_shadows(2));
  EXPECT_EQ(batch->count, 1);
  EXPECT_LT(floor_at(5.0f) & 0xff, 0x40u);
}

}  // namespace
