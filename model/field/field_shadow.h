#pragma once
// The shadow-map state of field drawing: the floating-point shadow texture "SHADOWMAP", its depth
// surface "SHADOWDEPTH", the "ShadowMap" effect, strength and bias from the field settings, the
// light, the receiver box and the light and pass matrices.
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/math/d3dx_math.h"

class D3DEffect;
class D3DSurface;
class D3DTexture;

// The parameters set for every drawn subset, looked up once for the effect they belong to.
struct SFieldShadowHandles {
  // The effect they were looked up in, held so that no other effect can take its place.
  ComPtr<ID3DXEffect> effect;
  D3DXHANDLE SceneTex = nullptr;
  D3DXHANDLE LightAmbient = nullptr;
  D3DXHANDLE mWVP = nullptr;
  D3DXHANDLE mWV = nullptr;
  D3DXHANDLE mLVP = nullptr;
  D3DXHANDLE mTex0 = nullptr;
};

// What the shadow object last gave the effect's per-subset parameters, and the effect's count of
// value changes right after: while the count holds, the effect still holds those values, and a
// value equal to the one given needs no setting.
struct SFieldShadowGiven {
  const ID3DXEffect* effect = nullptr;
  uint64_t changes = 0;
  // Bit per value below: known to be what the effect holds.
  uint32_t known = 0;
  D3DXMATRIX wvp;
  D3DXMATRIX wv;
  D3DXMATRIX lvp;
  D3DXMATRIX tex0;
  const IDirect3DBaseTexture9* sceneTex = nullptr;
  float lightAmbient = 0.0f;
};

struct alignas(16) SFieldShadow {
  SFieldShadow();
  SFieldShadow(const SFieldShadow&) = delete;
  SFieldShadow& operator=(const SFieldShadow&) = delete;

  // A new shadow object with its effect loaded from the "ShadowMap" shader resource; null when
  // the effect cannot be had.
  static SFieldShadow* Create();

  // The shadow map (16-bit float red where the adapter renders to it, else 32-bit) and a D16
  // depth surface, both width x height.
  HRESULT CreateTargets(uint32_t width, uint32_t height);
  // Releases the texture, the depth surface and the effect, and frees the object.
  void Destroy();

  // Saves the eleven render states, selects "RenderShadowScene", fits the light's view and warp
  // to what the camera sees of the receivers, and begins the effect.
  HRESULT ComputeLightMatrices();
  // Draws into the shadow map from the light (cleared to 0x00FFFFFF, depth 1.0) until
  // EndCasterPass puts the saved target, depth surface and viewport back.
  HRESULT BeginCasterPass();
  HRESULT EndCasterPass();
  // Multiplies the frame by the receivers' shading (ZERO/SRCCOLOR, no depth writes).
  HRESULT BeginReceiverPass();
  void EndReceiverPass();
  // Writes the saved states back and ends the effect.
  HRESULT End();
  // Per drawn subset, after its world is set: "mWVP" (casters) or "mWV", with the light matrix
  // "mLVP" (receivers), and "mTex0".
  int SetObjectMatrices(bool view_projection_form, bool light_matrix);
  // Per drawn subset, after its matrices: "SceneTex" := the subset's texture and, for receivers,
  // "LightAmbient" := `light_ambient`; then the effect's changes are committed.
  void SetSubsetShading(IDirect3DBaseTexture9* scene, bool receiving, float light_ambient);
  // The handles of `fx`, looked up when it is not the effect they were last looked up in.
  const SFieldShadowHandles& HandlesOf(ID3DXEffect* fx);

  D3DTexture* texture = nullptr;
  D3DSurface* depth = nullptr;
  D3DEffect* effect = nullptr;
  float strength = 0.7f;
  float bias = 0.01f;
  D3DLIGHT9 light{};
  D3DXVECTOR3 box_min{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 box_max{0.0f, 0.0f, 0.0f};
  D3DXMATRIX light_projection;
  D3DXMATRIX light_view;
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DXMATRIX view_projection;

 private:
  // Whether the effect still holds what was last given; the values not known are forgotten.
  bool Holds(ID3DXEffect* fx);

  SFieldShadowHandles handles_;
  SFieldShadowGiven given_;

  ~SFieldShadow();
};
