#pragma once
// The views and layers of one field frame, in the order DrawField runs them.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/win/types.h"

class CFieldMap;
class D3DTexture;
struct IDirect3DDevice9Ex;
struct SFieldSetting;

// What the frame read from the device before it began.
struct SFieldFrameKeep {
  uint32_t lighting = 0;
  uint32_t ambient = 0;
  uint32_t fog_enable = 0;
  uint32_t fog_colour = 0;
  uint32_t light_colour = 0xFFFFFFFFu;
};

// `bg_color`, or when that is 0 the fog colour while fog is on, else opaque black.
uint32_t FieldBackgroundColour(const SFieldSetting* setting, const SFieldFrameKeep& keep);

// The mirrored view into "REFLECT" (with the sky), clipped at the water plane.
void DrawReflectionView(IDirect3DDevice9Ex* device, const SFieldSetting* setting, CFieldMap* map,
                        const SFieldFrameKeep& keep);

// The background of the main view: a clear, or the background image in its form.
void DrawFieldBackground(IDirect3DDevice9Ex* device, const SFieldSetting& setting, const platform::win::RECT& rect,
                         const SFieldFrameKeep& keep);

// The scene target onto `destination` over `rect`, with the glare streaks of `setting` (none
// without a setting).
void ComposeFieldGlare(IDirect3DDevice9Ex* device, const SFieldSetting* setting, D3DTexture* destination,
                       const platform::win::RECT& rect);
