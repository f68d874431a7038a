#include "script/scene_layer_links.h"

#include "device/sprite/frame_anime.h"
#include "device/sprite/layer_pages.h"
#include "device/sprite/scene_layers.h"
#include "platform/clock/elapsed_time.h"
#include "script/rule_transition_command.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"

namespace {

double g_previousUpdate = -1.0;

// While the flag is set the layers run on real time since the previous update; the first
// update after it is set runs on the frame time.
double RealtimeStep() {
  const double now = GetElapsedTime();
  const double previous = g_previousUpdate;
  g_previousUpdate = now;
  if (!IsSystemFlagSet(kEnableRealtimeScene) || previous < 0.0) return -1.0;
  return now - previous;
}

}  // namespace

void LinkSceneLayerServices(bool (*canUsePixelShader2)(), bool (*limitDifferenceCG)()) {
  g_LayerPageVoice = [](const char* name) {
    StopSpeakerVoices(name);
    PlayVoice(name);
  };
  g_SceneRealtimeStep = RealtimeStep;
  g_CanUsePixelShader2 = canUsePixelShader2;
  g_LimitDifferenceCG = limitDifferenceCG;
}
