#pragma once
// One frame of a field: the reflection and underwater views, the background, the field's models
// by draw group and render state, the shadow passes and the glare composition, with the owner's
// render hook called at fixed stages.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/win/types.h"

class CFieldMap;
class D3DTexture;
struct SFieldSetting;

// Hook stages: the start of each view, after the alpha-tested opaque groups, after each later
// group, and the end of the frame.
namespace field_hook_stage {
inline constexpr int kSceneStart = 32;
inline constexpr int kFrameEnd = 15;
}  // namespace field_hook_stage

// Draws into `destination` (null: the back buffer) over `rect` (null: the whole back buffer) with
// `map` (null: the first field map). Without `setting` nothing is prepared and no background is
// cleared. Returns 0.
int DrawField(D3DTexture* destination, const SFieldSetting* setting, const platform::win::RECT* rect,
              CFieldMap* map);

// The field's models in their fixed order of groups and states for the view that `pass` of the
// field render state names; 0 when the render hook stopped it, else 1.
int DrawFieldScene(CFieldMap* map);

// The "landscape" background: a textured ground plane at the settings' height, from the
// horizon (at the fog end, or infinitely far) down. 0 when the horizon lies below `rect`.
int DrawHorizonPlane(const platform::win::RECT& rect, D3DTexture* texture, D3DCOLOR colour,
                     const SFieldSetting& setting);
