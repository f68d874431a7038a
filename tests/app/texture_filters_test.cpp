// The texture filter settings applied to the device's samplers, and the states the frame driver
// draws its overlays with.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/frame/frame_driver.h"
#include "app/frame/frame_services.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "app/settings_dialog/other_settings_page.h"
#include "device/graphics/application/d3d_application.h"
#include "platform/gfx/gl/gl_probe.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test gets its own 32 by 32 headless device, so the sampler and render states one test sets
// do not reach the next.
class DeviceStatesFromSettings : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
  }


};

}  // namespace

// Mode 0 is point, 1 is linear, and from 2 on the filter is anisotropic with a degree of 2^(mode -
// 1). Both filters share one degree, taken from the larger mode: modes 3 and 5 would give 4 and
// 16, so 16 is set. A negative mode counts as point, and for a huge one the degree stops at 65536.
TEST_F(DeviceStatesFromSettings, TextureFilterModesBecomeSamplerFiltersAndAnisotropy) {
  struct Case {
    int minMode, magMode;
    uint32_t minFilter, magFilter, anisotropy;
  } cases[] = {
      {0, 0, D3DTEXF_POINT, D3DTEXF_POINT, 1},
      {1, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 1},
      {2, 1, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 2},
      {3, 5, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, 16},
      {1, 4, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, 8},
      {-7, 1000, D3DTEXF_POINT, D3DTEXF_ANISOTROPIC, 65536},  // damaged registry values
  };
  for (const Case& c : cases) {
    // The third argument is the last stage to set, itself included: 1 covers stages 0 and 1, and
    // stage 2 keeps its point filter.
    ApplyTextureFilters(c.minMode, c.magMode, 1);
    for (uint32_t stage : {0u, 1u}) {
      EXPECT_EQ(Sampler(stage, D3DSAMP_MINFILTER), c.minFilter) << c.minMode << " " << stage;
      EXPECT_EQ(Sampler(stage, D3DSAMP_MAGFILTER), c.magFilter) << c.magMode << " " << stage;
      EXPECT_EQ(Sampler(stage, D3DSAMP_MAXANISOTROPY), c.anisotropy) << c.minMode << c.magMode;
    }
    EXPECT_EQ(Sampler(2, D3DSAMP_MINFILTER), D3DTEXF_POINT);  // past the last stage
  }
  // This call has to follow the loop, since it changes sampler 2, which the loop expects
  // untouched.
  ApplyTextureFilters(1, 1, 1 << 30);  // all pixel samplers, and no further
  EXPECT_EQ(Sampler(15, D3DSAMP_MAGFILTER), D3DTEXF_LINEAR);
}

TEST_F(DeviceStatesFromSettings, OverlaysDrawBlendedWithoutDepthAndWithPointFilters) {
  // Stage 0 is made linear first, so the point filters read below can come only from
  // set_overlay_states.
  ApplyTextureFilters(1, 1, 0);
  frame_service::Direct3DFrameDevice().set_overlay_states();
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), D3DTEXF_POINT);
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), D3DTEXF_POINT);
  EXPECT_EQ(Render(D3DRS_ZENABLE), D3DZB_FALSE);
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 0u);
  // The blend gives overlay * alpha + frame * (1 - alpha): at an alpha of 0.25 a quarter of the
  // overlay covers three quarters of the frame.
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_EQ(Render(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
}

TEST_F(DeviceStatesFromSettings, OtherSettingsPageOffersTheFiltersTheRealDeviceHas) {
  const D3DCAPS9& caps = g_D3DApplication->caps;
  // The device reports what the OpenGL driver has: anisotropic filtering up to its maximum.
  const int driverMaximum = platform::gfx::ProbeOpenGl().maxAnisotropy;
  // A driver without anisotropic filtering may report less than 1, but the device's maximum is
  // never below 1. The two filter flags need a degree of at least 2, as 1 is no anisotropy at all.
  EXPECT_EQ(caps.MaxAnisotropy, static_cast<uint32_t>(std::max(driverMaximum, 1)));
  EXPECT_EQ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) != 0, driverMaximum >= 2);
  EXPECT_EQ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) != 0, driverMaximum >= 2);

  const test_support::SavedEnvironment saved_environment;
  test_support::TempFolder home;
  // The configuration folder is redirected before the page is created, so that opening it does not
  // depend on the user's own settings.
  setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  platform::win::Dialog* page =
      platform::win::CreateDialogParamA(kOtherSettingsPageLayout, nullptr, &OtherPageProc, 0);
  ASSERT_NE(page, nullptr);
  const char* names[] = {"なし", "線形", "異方性(x2)", "異方性(x4)", "異方性(x8)", "異方性(x16)"};
  std::vector<std::string> expected = {names[0], names[1]};
  // Mode n is listed if the driver reaches 2^(n - 1). With a maximum of 8, modes 2, 3 and 4 need
  // 2, 4 and 8 and are added; mode 5 needs 16 and ends the loop, so the list stops at 異方性(x8).
  for (int mode = 2; mode < 6 && driverMaximum >= (1 << (mode - 1)); ++mode) expected.push_back(names[mode]);
  // The two boxes must offer the same list in the same order, as an entry's position matches its
  // mode.
  for (int box : {1214, 1215}) {
    std::vector<std::string> items;
    const auto count = platform::win::SendDlgItemMessageA(page, box, platform::win::CB_GETCOUNT, 0, 0);
    for (platform::win::LRESULT i = 0; i < count; ++i) {
      // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, so the buffer is
      // one longer and loses that character again below.
      std::string text(static_cast<size_t>(platform::win::SendDlgItemMessageA(page, box, platform::win::CB_GETLBTEXTLEN, i, 0)) + 1, '\0');
      platform::win::SendDlgItemMessageA(page, box, platform::win::CB_GETLBTEXT, i, reinterpret_cast<platform::win::LPARAM>(text.data()));
      text.resize(text.size() - 1);
      items.push_back(text);
    }
    EXPECT_EQ(items, expected) << box;
  }
  platform::win::DestroyWindow(page);
}
