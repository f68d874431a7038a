#pragma once
// The one process-wide record of field drawing: which optional features the loaded fields use,
// which pass is being drawn, the render hook of the scene that owns the field, the shared
// targets and images, the field material effect, the shadow maps, the water plane and the focus
// point of see-through fading.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CFieldMap;
class D3DTexture;
struct SFieldShader;
struct SFieldShadow;

namespace field_feature {
inline constexpr uint32_t kPoket = 0x2;
inline constexpr uint32_t kClip = 0x4;
inline constexpr uint32_t kTrans = 0x8;
inline constexpr uint32_t kWater = 0x10;
inline constexpr uint32_t kReflect = 0x20;
inline constexpr uint32_t kMulti = 0x40;
inline constexpr uint32_t kBump = 0x80;
inline constexpr uint32_t kNormalMap = 0x100;
inline constexpr uint32_t kCubeMap = 0x800;
inline constexpr uint32_t kBackground = 0x01000000;
inline constexpr uint32_t kSky = 0x02000000;
inline constexpr uint32_t kUnderwater = 0x04000000;
inline constexpr uint32_t kGlare = 0x08000000;
inline constexpr uint32_t kShadows = 0x30000000;  // always set and cleared together
// What a load adds: every high optional feature; preparation clears what cannot be had.
inline constexpr uint32_t kLoadOptional = 0x3B000000;
}  // namespace field_feature

namespace field_pass {
inline constexpr uint32_t kReflection = 0x20;
inline constexpr uint32_t kUnderwater = 0x04000000;
inline constexpr uint32_t kShadowCast = 0x10000000;
inline constexpr uint32_t kShadowReceive = 0x20000000;
}  // namespace field_pass

// Called at fixed stages of a field frame with the pass flags; nonzero to go on.
using FieldRenderHook = int (*)(int stage, uint32_t pass, CFieldMap* map);

struct SFieldRenderState {
  FieldRenderHook hook = nullptr;
  void* hook_context = nullptr;
  SFieldShader* shader = nullptr;
  uint32_t features = 0;
  SFieldShadow* shadow = nullptr;
  D3DTexture* background_texture = nullptr;
  D3DTexture* reflect_target = nullptr;
  D3DTexture* under_target = nullptr;
  D3DTexture* sky_texture = nullptr;
  D3DTexture* scene_target = nullptr;
  D3DTexture* glare_target = nullptr;
  uint32_t pass = 0;
  D3DXVECTOR3 water_top{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 water_point{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 water_normal{0.0f, 0.0f, 0.0f};
  D3DXPLANE water_plane{0.0f, 0.0f, 0.0f, 0.0f};
  // The largest float in x means "unset".
  D3DXVECTOR3 focus_point{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
};

SFieldRenderState& FieldRenderState();

// The base side of the field targets, from the smaller back-buffer side; 0xFFFFFFFF before the
// first preparation, so that it counts as a change.
uint32_t& FieldTargetBase();

// Everything back to its starting values (the first field map does this).
void ResetFieldRenderState();
// Drops the textures, the shadow maps and the field material effect (the last field map does
// this).
void ReleaseFieldRenderResources();
