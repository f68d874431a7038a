/*
 * Keeps the state a Direct3D 9 caller sets on the device and hands it back on request. The
 * viewport lives in viewport_ and the rest in pipeline_, so setters, getters and the two reset
 * methods share the same storage. Setters refuse bad input with D3DERR_INVALIDCALL before storing
 * it. Stored changes end with pipeline_->Touch(), except for textures and the scissor rectangle.
 * Changes to the view or the lights also advance a change count, which lets others notice them
 * without reading the values back.
 */
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gfx/device/gl_device.h"
#include "platform/gfx/device/change_counts.h"

namespace platform::gfx {

// The rectangle must lie wholly inside the current render target, so a new target has to be set
// before a viewport that fits only that one.
HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
  // Summed in 64 bits because a 32-bit sum could wrap and pass the test: X = 4294967295 with Width
  // = 2 gives 4294967297 here, but would give 1 in 32 bits.
  const uint64_t right = uint64_t{viewport->X} + viewport->Width;
  const uint64_t bottom = uint64_t{viewport->Y} + viewport->Height;
  const TargetView target = CurrentTarget();
  if (right > target.width || bottom > target.height) return D3DERR_INVALIDCALL;
  // Written as a negated "in range" test so that a NaN depth, which fails every comparison, is
  // refused too. MinZ above MaxZ is accepted.
  if (!(viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f && viewport->MaxZ >= 0.0f &&
        viewport->MaxZ <= 1.0f)) {
    return D3DERR_INVALIDCALL;
  }
  // Compared before the copy, since afterwards the two would be equal. Setting the same viewport
  // again leaves the view count alone, so results worked out from it stay usable.
  if (std::memcmp(&viewport_, viewport, sizeof viewport_) != 0) CountViewChange();
  viewport_ = *viewport;
  pipeline_->Touch();
  return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

namespace {

// Null for transform types the device does not hold.
D3DMATRIX* TransformSlot(FixedFunctionDevice& pipeline, D3DTRANSFORMSTATETYPE type) {
  // The pointer leads into the pipeline itself, so SetTransform writes through it and GetTransform
  // reads through it. The two ranges index from their first enum value: D3DTS_TEXTURE0 + 2 selects
  // textureTransforms[2], and D3DTS_WORLD + 1 selects world[1] if the array has that many entries.
  if (type == D3DTS_VIEW) return &pipeline.view;
  if (type == D3DTS_PROJECTION) return &pipeline.projection;
  if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
    return &pipeline.textureTransforms[type - D3DTS_TEXTURE0];
  if (type >= D3DTS_WORLD && type < D3DTS_WORLD + pipeline.world.size())
    return &pipeline.world[type - D3DTS_WORLD];
  return nullptr;
}

// A light Direct3D accepts: a known type, a direction for the types that have one, cones in
// order, and for point and spot lights a usable range and no negative attenuation.
bool ValidLight(const D3DLIGHT9& light) {
  const D3DVECTOR& d = light.Direction;
  // Only an exactly zero vector counts as no direction; the length need not be 1.
  const bool hasDirection = d.x != 0.0f || d.y != 0.0f || d.z != 0.0f;
  switch (light.Type) {
    case D3DLIGHT_DIRECTIONAL:
      return hasDirection;
    case D3DLIGHT_SPOT:
      // The negated comparisons refuse NaN angles as well as wrong ones. The inner cone may not be
      // wider than the outer: Theta 0.5 with Phi 0.4 fails, while equal angles pass.
      if (!hasDirection || !(light.Theta >= 0.0f) || !(light.Phi >= light.Theta) ||
          !(light.Phi <= 3.14159266f)) {
        return false;
      }
      // A spot light must also meet the range and attenuation rules of a point light.
      [[fallthrough]];
    case D3DLIGHT_POINT:
      return light.Range >= 0.0f && std::isfinite(light.Range) && light.Attenuation0 >= 0.0f &&
             light.Attenuation1 >= 0.0f && light.Attenuation2 >= 0.0f;
    default:
      return false;
  }
}

}  // namespace

// Brings the viewport, the pipeline and the scissor rectangle back to their starting values for
// the target bound now, so the targets must be resolved before this runs.
void GlDevice::ResetStates() {
  const TargetView target = CurrentTarget();
  ResetViewport(target.width, target.height);
  inScene_ = false;
  pipeline_->Reset(present_.EnableAutoDepthStencil != 0);
  CountViewChange();
  // Written again although ResetViewport has just set it, because pipeline_->Reset comes in
  // between; this way the rectangle covers the whole target whatever Reset leaves there.
  pipeline_->scissorRect = platform::win::RECT{0, 0, static_cast<int32_t>(target.width),
                                               static_cast<int32_t>(target.height)};
}

// Makes viewport and scissor cover a target of the given size with the full depth range 0 to 1.
// SetRenderTarget relies on it, so a rectangle chosen for the former target does not survive a
// switch.
void GlDevice::ResetViewport(uint32_t width, uint32_t height) {
  viewport_ = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
  CountViewChange();
  pipeline_->scissorRect =
      platform::win::RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  pipeline_->Touch();
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(*pipeline_, type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  // Only the view and projection matrices count as a view change; world and texture matrices are
  // stored without one. The comparison has to come before the copy.
  if ((type == D3DTS_VIEW || type == D3DTS_PROJECTION) && std::memcmp(slot, matrix, sizeof *slot) != 0)
    CountViewChange();
  *slot = *matrix;
  pipeline_->Touch();
  return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(*pipeline_, type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

HRESULT GlDevice::SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) {
  if (stage >= pipeline_->textures.size()) return D3DERR_INVALIDCALL;
  // The texture the stage holds already keeps its reference: subsets set theirs at every draw.
  if (pipeline_->textures[stage].get() == texture) return D3D_OK;
  pipeline_->textures[stage] = ComPtr<IDirect3DBaseTexture9>::Share(texture);
  return D3D_OK;
}

// An empty stage is a success with a null result. For a bound texture the caller receives a
// reference of its own and must release it.
HRESULT GlDevice::GetTexture(uint32_t stage, IDirect3DBaseTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (stage >= pipeline_->textures.size()) return D3DERR_INVALIDCALL;
  if (IDirect3DBaseTexture9* bound = pipeline_->textures[stage].get()) {
    bound->AddRef();
    *texture = bound;
  }
  return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                       uint32_t value) {
  if (!pipeline_->stages.Set(stage, type, value)) return D3DERR_INVALIDCALL;
  pipeline_->Touch();
  return D3D_OK;
}

HRESULT GlDevice::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                       uint32_t* value) {
  return pipeline_->stages.Get(stage, type, value) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Empty rectangles pass and inverted ones fail. The rectangle is not compared with the target, so
// it may reach beyond its edges.
HRESULT GlDevice::SetScissorRect(const platform::win::RECT* rect) {
  if (!rect || rect->left > rect->right || rect->top > rect->bottom) return D3DERR_INVALIDCALL;
  pipeline_->scissorRect = *rect;
  return D3D_OK;
}

HRESULT GlDevice::GetScissorRect(platform::win::RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = pipeline_->scissorRect;
  return D3D_OK;
}

HRESULT GlDevice::SetClipPlane(uint32_t index, const float* plane) {
  constexpr uint32_t kClipPlanes = 6;
  if (!plane || index >= kClipPlanes) return D3DERR_INVALIDCALL;
  // Only plane 0 takes part in drawing; the others are accepted and forgotten.
  if (index == 0) {
    for (int i = 0; i < 4; ++i) pipeline_->clipPlane[i] = plane[i];
    pipeline_->Touch();
  }
  return D3D_OK;
}

// Refuses planes 1 to 5 although SetClipPlane accepts them, because their values were not kept.
HRESULT GlDevice::GetClipPlane(uint32_t index, float* plane) {
  if (!plane || index != 0) return D3DERR_INVALIDCALL;
  for (int i = 0; i < 4; ++i) plane[i] = pipeline_->clipPlane[i];
  return D3D_OK;
}

// Storing a light does not switch it on; that is left to LightEnable, and a light already enabled
// stays so with its new values.
HRESULT GlDevice::SetLight(uint32_t index, const D3DLIGHT9* light) {
  if (!light || index >= FixedFunctionDevice::kLights || !ValidLight(*light)) {
    return D3DERR_INVALIDCALL;
  }
  pipeline_->lights[index] = *light;
  pipeline_->lightSet[index] = true;
  CountLightChange();
  pipeline_->Touch();
  return D3D_OK;
}

HRESULT GlDevice::GetLight(uint32_t index, D3DLIGHT9* light) {
  if (!light || index >= FixedFunctionDevice::kLights || !pipeline_->lightSet[index]) {
    return D3DERR_INVALIDCALL;
  }
  *light = pipeline_->lights[index];
  return D3D_OK;
}

// Switching off a light that was never set also stores the default below, so GetLight and
// GetLightEnable succeed for that index from then on.
HRESULT GlDevice::LightEnable(uint32_t index, int32_t enable) {
  if (index >= FixedFunctionDevice::kLights) return D3DERR_INVALIDCALL;
  if (!pipeline_->lightSet[index]) {
    // Enabling a light never set gives Direct3D's default: white, directional, along +z.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    pipeline_->lights[index] = light;
    pipeline_->lightSet[index] = true;
  }
  // Any nonzero value means on: after LightEnable(2, 5), GetLightEnable reports 1.
  pipeline_->lightEnabled[index] = enable != 0;
  CountLightChange();
  pipeline_->Touch();
  return D3D_OK;
}

HRESULT GlDevice::GetLightEnable(uint32_t index, int32_t* enable) {
  if (!enable || index >= FixedFunctionDevice::kLights || !pipeline_->lightSet[index]) {
    return D3DERR_INVALIDCALL;
  }
  *enable = pipeline_->lightEnabled[index] ? 1 : 0;
  return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  pipeline_->material = *material;
  pipeline_->Touch();
  return D3D_OK;
}

HRESULT GlDevice::GetMaterial(D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = pipeline_->material;
  return D3D_OK;
}

}  // namespace platform::gfx
