/*
 * Draws the current layers, captures the picture into a layer named FADE and gives it two
 * animation pages, the first lasting the requested seconds.
 */
#include "script/screen_fade.h"

#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "script/scene_draw.h"

bool StartScreenFade(double seconds) {
  if (!g_D3DApplication || !g_D3DApplication->device) return false;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  // Inside a frame's scene BeginScene fails and the scene simply goes on.
  const bool began = SUCCEEDED(device->BeginScene());
  DrawSceneLayers(1.0f);
  if (began) device->EndScene();
  if (CreateCaptureLayer("FADE", nullptr, 1.0f, 0) != S_OK) return false;
  LayerEntry* entry = nullptr;
  // The create call hands back only a status, so the layer is looked up by name; with several
  // matches the last wins.
  for (LayerEntry& candidate : SceneLayerList()) {
    if (candidate.name == "FADE") entry = &candidate;
  }
  if (!entry || !entry->layer) return false;
  entry->priority = 199;
  std::vector<AnimePage> pages{AnimePage(4, 0, seconds), AnimePage(10, 0, 0.0)};
  SetLayerAnimePages(*entry->layer, pages, 0);
  return true;
}
