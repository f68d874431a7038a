// The white flash over the camp: its fading alpha in running time, its removal, its place in the
// top-level draw list and what it leaves on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camp/effects/solid_flash.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene/toplevel/toplevel_draws.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"

namespace {

namespace camp = velkor::camp;

velkor::inputter::state_t Frame(double seconds, bool running = true) {
  velkor::inputter::state_t state;
  state.dt = seconds;
  state.elapsed = running ? seconds : 0.0;
  state.running = running;
  return state;
}

class CampFlash : public ::testing::Test {
 protected:
  void SetUp() override { core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr); }
  void TearDown() override {
    core_.reset();
    EXPECT_EQ(ToplevelDrawCount(), 0u);
  }

  std::shared_ptr<velkor::core::core_t> core_;
};

TEST_F(CampFlash, FadesOverHalfASecondOfRunningTimeOnly) {
  std::weak_ptr<camp::solid_flash_t> flash = camp::make_solid_flash(*core_);
  ASSERT_FALSE(flash.expired());
  EXPECT_EQ(flash.lock()->current_colour(), 0xFFFFFFFFu);
  struct step_t {
    double seconds;
    bool running;
    uint32_t colour;
  };
  // trunc(255 * (1 - elapsed / 0.5)); stopped time leaves the alpha where it is.
  const step_t steps[] = {
      {0.1, true, 0xCCFFFFFFu}, {0.3, false, 0xCCFFFFFFu}, {0.15, true, 0x7FFFFFFFu}, {0.2, true, 0x19FFFFFFu},
  };
  for (const step_t& step : steps) {
    core_->advancers->advance_all(Frame(step.seconds, step.running));
    ASSERT_FALSE(flash.expired());
    EXPECT_EQ(flash.lock()->current_colour(), step.colour) << step.seconds;
  }
  EXPECT_EQ(ToplevelDrawCount(), 1u);
  // The advance that reaches 0.5 s removes the flash and its hook.
  core_->advancers->advance_all(Frame(0.05));
  EXPECT_TRUE(flash.expired());
  EXPECT_EQ(ToplevelDrawCount(), 0u);
}

TEST_F(CampFlash, EndingTheSceneEarlyUnregistersTheHook) {
  std::weak_ptr<camp::solid_flash_t> flash = camp::make_solid_flash(*core_);
  core_->advancers->advance_all(Frame(0.2));
  EXPECT_EQ(ToplevelDrawCount(), 1u);
  core_->owned->clear();
  EXPECT_TRUE(flash.expired());
  EXPECT_EQ(ToplevelDrawCount(), 0u);
  DrawToplevelEntries();  // nothing left to call
}

TEST_F(CampFlash, EntersAfterEveryEntryOfPriorityZeroOrLower) {
  std::vector<int> order;
  const int tags[] = {-1, 0, 10, 1};  // 10 is a second entry of priority 0
  const int32_t priorities[] = {-1, 0, 0, 1};
  struct probe_t {
    std::vector<int>* order;
    int tag;
  };
  std::vector<probe_t> probes;
  probes.reserve(4);
  for (int i = 0; i < 4; ++i) {
    probes.push_back({&order, tags[i]});
    RegisterToplevelDraw([](void* p) { auto* probe = static_cast<probe_t*>(p); probe->order->push_back(probe->tag); },
                         &probes.back(), priorities[i]);
  }
  auto flash = camp::make_solid_flash(*core_);
  // The flash draws nothing without a device; find its slot through an entry registered before it
  // of the same priority and one after.
  EXPECT_TRUE(UnregisterToplevelDraw(static_cast<camp::has_toplevel_draw_t*>(flash.get())));
  probe_t marker{&order, 99};
  RegisterToplevelDraw([](void* p) { auto* probe = static_cast<probe_t*>(p); probe->order->push_back(probe->tag); },
                       &marker, camp::solid_flash_t::kDrawPriority);
  DrawToplevelEntries();
  EXPECT_EQ(order, (std::vector<int>{-1, 0, 10, 99, 1}));
  for (probe_t& probe : probes) EXPECT_TRUE(UnregisterToplevelDraw(&probe));
  EXPECT_TRUE(UnregisterToplevelDraw(&marker));
  core_->owned->clear();
}

// Headless: a white frame over what the camp drew, then the camp's own picture again.
class CampFlashPixels : public test_support::HeadlessDeviceTest {
 protected:
  static constexpr uint32_t kMenuColour = 0x204080;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
    rasteriser_ = std::make_unique<test_support::FreshRasteriser>();
    core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  }
  void TearDown() override {
    core_.reset();
    rasteriser_.reset();
    HeadlessDeviceTest::TearDown();
  }
  // A "menu" rectangle over black, then the top-level entries.
  uint32_t DrawFrame() {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    const D3DRECT menu{100, 100, 400, 300};
    EXPECT_EQ(device_->Clear(1, &menu, D3DCLEAR_TARGET, 0xFF000000u | kMenuColour, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    DrawToplevelEntries();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return test_support::BackBufferPixel(device_, 200, 200) & 0xFFFFFF;
  }

  std::unique_ptr<test_support::FreshRasteriser> rasteriser_;
  std::shared_ptr<velkor::core::core_t> core_;
};

TEST_F(CampFlashPixels, WhiteOverTheMenusThenTheMenusAgain) {
  EXPECT_EQ(DrawFrame(), kMenuColour);
  std::weak_ptr<camp::solid_flash_t> flash = camp::make_solid_flash(*core_);
  EXPECT_EQ(DrawFrame(), 0xFFFFFFu);
  EXPECT_EQ(test_support::BackBufferPixel(device_, 1279, 719) & 0xFFFFFF, 0xFFFFFFu);
  core_->advancers->advance_all(Frame(0.25));
  const uint32_t half = DrawFrame();
  EXPECT_GT(half & 0xFF, kMenuColour & 0xFF);
  EXPECT_LT(half & 0xFF, 0xFFu);
  core_->advancers->advance_all(Frame(0.25));
  EXPECT_TRUE(flash.expired());
  EXPECT_EQ(DrawFrame(), kMenuColour);
}

}  // namespace
