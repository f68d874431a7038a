// `_capture`'s period: time adds up in the update, the draw copies once per period and keeps the
// remainder, and a layer that is gone ends the period.
#include "script/periodic_capture.h"

#include <gtest/gtest.h>

#include "device/sprite/scenario_layer.h"
#include "device/sprite/scene_layers.h"

namespace {

class PeriodicCaptureTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SceneLayerList().clear();
    g_PeriodicCapture = PeriodicCapture{};
  }
};

TEST_F(PeriodicCaptureTest, CopiesOncePerPeriodWhileTheLayerLasts) {
  SceneLayerList().emplace_back(0, "cap", new CLayer(), 1);
  g_PeriodicCapture = PeriodicCapture{"cap", 0.5, 0.0};
  AdvancePeriodicCapture(0.3);
  RunPeriodicCapture();
  EXPECT_DOUBLE_EQ(g_PeriodicCapture.elapsed, 0.3) << "not a period yet";
  AdvancePeriodicCapture(1.0);
  RunPeriodicCapture();
  EXPECT_NEAR(g_PeriodicCapture.elapsed, 0.3, 1e-12) << "whole periods are dropped";
  EXPECT_DOUBLE_EQ(g_PeriodicCapture.period, 0.5);

  SceneLayerList().clear();
  RunPeriodicCapture();
  EXPECT_EQ(g_PeriodicCapture.period, 0.0);
  AdvancePeriodicCapture(1.0);
  EXPECT_NEAR(g_PeriodicCapture.elapsed, 0.3, 1e-12) << "no period, no time";
}

TEST_F(PeriodicCaptureTest, ACaptureWithoutADeviceMakesNoLayerAndArmsNoPeriod) {
  EXPECT_FALSE(CaptureSceneLayer("", "", -1, 1.0f, 2.0));
  EXPECT_EQ(FindLayerPlane("BG"), nullptr);
  EXPECT_EQ(g_PeriodicCapture.period, 0.0);
}

}  // namespace
