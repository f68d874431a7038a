// The scene layers' links to the scenario: the realtime-scene flag and the two settings.
#include <gtest/gtest.h>

#include <cstring>

#include "device/sprite/frame_anime.h"
#include "device/sprite/layer_pages.h"
#include "device/sprite/scene_layers.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "script/rule_transition_command.h"
#include "script/scene_layer_links.h"
#include "script/system_flags.h"

namespace {

float AsFloat(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(SceneLayerLinks, WithTheRealtimeFlagLayersRunOnTheTimeSinceTheLastUpdate) {
  platform::clock::ManualSource clock;
  const platform::clock::ScopedSource scoped(&clock);
  platform::clock::ProcessClock().restart();
  LinkSceneLayerServices([] { return true; }, [] { return true; });
  EXPECT_TRUE(g_CanUsePixelShader2());
  EXPECT_TRUE(LimitDifferenceCGOn());

  SceneLayerList().emplace_back(0, "ev", new CLayer(), 0);
  CLayer& layer = *SceneLayerList().back().layer;
  layer.pages.emplace_back(2, 0, 10.0, 100.0f, 0.0f);  // 10 px a second
  UpdateSceneLayers(0.0);                            // starts the page (and the clock)
  g_SystemFlags[kEnableRealtimeScene] = 1;
  clock.advance(2.0);
  UpdateSceneLayers(0.016);
  EXPECT_NEAR(layer.position.x, 20.0f, 0.01f);  // two real seconds, not one frame
  g_SystemFlags[kEnableRealtimeScene] = 0;
  clock.advance(5.0);
  UpdateSceneLayers(1.0);
  EXPECT_NEAR(layer.position.x, 30.0f, 0.01f);  // the frame time again
  EXPECT_EQ(AsFloat(layer.pages.back().value1), 100.0f);

  SceneLayerList().clear();
  g_SceneRealtimeStep = nullptr;
  g_LayerPageVoice = nullptr;
  g_CanUsePixelShader2 = nullptr;
  g_LimitDifferenceCG = nullptr;
  platform::clock::ProcessClock().restart();
}

}  // namespace
