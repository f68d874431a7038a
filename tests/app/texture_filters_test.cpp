// The texture filter settings applied to the device's samplers, and the states the frame driver
// draws its overlays with.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/frame/frame_driver.h"
#include "app/frame/frame_services.h"
#include "app/settings/settings.h"
#include "device/graphics/d3d_application.h"
#include "platform/win/window_object.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace {

class DeviceStatesFromSettings : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
  }


};

}  // namespace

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
    ApplyTextureFilters(c.minMode, c.magMode, 1);
    for (uint32_t stage : {0u, 1u}) {
      EXPECT_EQ(Sampler(stage, D3DSAMP_MINFILTER), c.minFilter) << c.minMode << " " << stage;
      EXPECT_EQ(Sampler(stage, D3DSAMP_MAGFILTER), c.magFilter) << c.magMode << " " << stage;
      EXPECT_EQ(Sampler(stage, D3DSAMP_MAXANISOTROPY), c.anisotropy) << c.minMode << c.magMode;
    }
    EXPECT_EQ(Sampler(2, D3DSAMP_MINFILTER), D3DTEXF_POINT);  // past the last stage
  }
  ApplyTextureFilters(1, 1, 1 << 30);  // all pixel samplers, and no further
  EXPECT_EQ(Sampler(15, D3DSAMP_MAGFILTER), D3DTEXF_LINEAR);
}

TEST_F(DeviceStatesFromSettings, OverlaysDrawBlendedWithoutDepthAndWithPointFilters) {
  ApplyTextureFilters(1, 1, 0);
  frame_service::Direct3DFrameDevice().set_overlay_states();
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), D3DTEXF_POINT);
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), D3DTEXF_POINT);
  EXPECT_EQ(Render(D3DRS_ZENABLE), D3DZB_FALSE);
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_EQ(Render(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
}
