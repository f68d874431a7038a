#pragma once
// Frame animations of picture layers: named sets of steps that switch preloaded difference
// pictures, wait a random while, or start another set at random.
#include <cstdint>

#include "device/sprite/scenario_layer.h"

// The "LimitDifferenceCG" setting: patches whose corner lies at 512 or beyond on either axis
// are skipped. The start-up installs it; without it the limit is off.
extern bool (*g_LimitDifferenceCG)();
bool LimitDifferenceCGOn();
// True when the limit skips a patch with its top-left corner at (x, y).
bool DifferenceCGLimited(int32_t x, int32_t y);

// "LimitDifferenceCGCheck.dat" in the write folder exists only while a patch is painted, so
// one left behind shows that a paint never returned.
class DifferenceCGMarker {
 public:
  DifferenceCGMarker();
  ~DifferenceCGMarker();
  DifferenceCGMarker(const DifferenceCGMarker&) = delete;
  DifferenceCGMarker& operator=(const DifferenceCGMarker&) = delete;
};

// Where patches of the layer go: its copy source while it has one, else its own texture.
D3DTexture* LayerPatchTarget(CLayer& plane);
// Paints preloaded patch `number` of the layer's target; a painted copy source is copied into
// the layer at its next draw. Out of range: nothing.
void ApplyPreloadedPatch(CLayer& plane, int32_t number);
// Starts the set `name` (made empty when absent) from its beginning; wait steps draw their
// lengths anew.
void PlayLayerAnime(CLayer& plane, const char* name);
// The once-a-frame step of the set that plays: its clock runs up to its length (no loop) and
// the step under the clock is shown.
void StepFrameAnime(CLayer& plane, double dt);
