#pragma once
// `_capture`: a picture layer made from the scene as it is drawn now, and, with a period, kept
// up to date by copying the back buffer into it every period while it exists.
#include <cstdint>
#include <string>

struct PeriodicCapture {
  std::string layer;
  double period = 0.0;   // seconds; 0 = no periodic copy
  double elapsed = 0.0;  // since the last copy
};
extern PeriodicCapture g_PeriodicCapture;

// An empty name makes "BG", an empty source captures the back buffer, a negative priority is 1;
// seconds above 0 arm the periodic copy. False when the layer could not be made.
bool CaptureSceneLayer(const std::string& name, const std::string& source, int32_t priority, float scale,
                       double seconds);
// The update's part: time passes for the period.
void AdvancePeriodicCapture(double dt);
// The draw's part, after the scene: copies the back buffer into the layer once per period; a
// layer that is gone ends the period.
void RunPeriodicCapture();
