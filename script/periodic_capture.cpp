/*
 * Copies the drawn scene into a named layer and, through the one shared g_PeriodicCapture, repeats
 * that copy as time passes.
 */
#include "script/periodic_capture.h"

#include <cmath>

#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "script/scene_draw.h"

PeriodicCapture g_PeriodicCapture;

bool CaptureSceneLayer(const std::string& name, const std::string& source, int32_t priority, float scale,
                       double seconds) {
  DrawSceneLayers(1.0f);
  const std::string layer = name.empty() ? "BG" : name;
  const HRESULT hr = CreateCaptureLayer(layer.c_str(), source.empty() ? nullptr : source.c_str(), scale,
                                        priority < 0 ? 1 : priority);
  if (hr != S_OK) return false;
  // Without a period, a copy armed earlier keeps running; a new period replaces it.
  if (seconds > 0.0) g_PeriodicCapture = PeriodicCapture{layer, seconds, 0.0};
  return true;
}

void AdvancePeriodicCapture(double dt) {
  if (g_PeriodicCapture.period > 0.0) g_PeriodicCapture.elapsed += dt;
}

void RunPeriodicCapture() {
  PeriodicCapture& capture = g_PeriodicCapture;
  if (capture.period <= 0.0) return;
  CLayer* layer = FindLayerPlane(capture.layer.c_str());
  if (layer == nullptr) {
    capture.period = 0.0;
    return;
  }
  if (capture.elapsed < capture.period) return;
  // After a long frame only one copy is made: with period 2 and elapsed 5, 1 second carries over.
  capture.elapsed = std::fmod(capture.elapsed, capture.period);
  CopyBackBufferToLayer(*layer);
}
