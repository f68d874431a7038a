#pragma once
// The field material effect: the loaded "NormalMap" effect with the technique and aspect words
// that the field material drawing sets.
#include <cstdint>

#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/math/d3dx_math.h"

class D3DEffect;
class D3DTexture;

// The effect's technique and parameter handles, looked up once for the effect they belong to.
struct SFieldShaderHandles {
  // The effect they were looked up in, held so that no other effect can take its place.
  ComPtr<ID3DXEffect> effect;
  D3DXHANDLE techniques[8] = {};
  D3DXHANDLE mWV = nullptr;
  D3DXHANDLE vEyePos = nullptr;
  D3DXHANDLE AmbientColor = nullptr;
  D3DXHANDLE LightObj = nullptr;
  D3DXHANDLE Material = nullptr;
  D3DXHANDLE LightSpecular = nullptr;
  D3DXHANDLE Power = nullptr;
  D3DXHANDLE vFog = nullptr;
  D3DXHANDLE DecaleTex = nullptr;
  D3DXHANDLE mTex0 = nullptr;
  D3DXHANDLE mTex1 = nullptr;
  D3DXHANDLE NormalMap = nullptr;
  D3DXHANDLE WaterWave = nullptr;
  D3DXHANDLE ReflectMap = nullptr;
  D3DXHANDLE Aspect = nullptr;
  D3DXHANDLE ReflectEnable = nullptr;
  D3DXHANDLE CubeMap = nullptr;
  D3DXHANDLE CubeEnable = nullptr;
  D3DXHANDLE UnderMap = nullptr;
  D3DXHANDLE UnderWave = nullptr;
  D3DXHANDLE HeightScale = nullptr;
};

// What the parameters last derived from the device's world and view transforms and its lights
// (the eye and the lights in object space), with what they were derived from: the subsets of one
// model draw one after another with the same world, and deriving them again would give the same.
struct SFieldShaderObjectSpace {
  bool known = false;
  // Derived from:
  D3DMATRIX world{};
  D3DMATRIX view{};
  bool lighting = false;
  bool usable[8] = {};   // enabled, readable and below the device's active-light limit
  D3DLIGHT9 lights[8] = {};  // as the device holds them; zero when not usable
  // Derived:
  D3DXMATRIX worldView;
  D3DXVECTOR4 eye;
  D3DLIGHT9 objectLights[8] = {};
};

// The techniques of the "NormalMap" effect, by index.
inline constexpr const char* kFieldShaderTechniques[8] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                                                          "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};

struct SFieldShader {
  D3DEffect* effect = nullptr;  // one reference
  int32_t technique = 2;
  uint32_t size[2] = {0, 0};  // read as the "Aspect" parameter
  uint32_t reserved[4] = {0, 0, 0, 0};
  SFieldShaderHandles handles;
  SFieldShaderObjectSpace objectSpace;

  // Selects the technique, begins the effect and its pass 0. E_FAIL for an index above 7 or a
  // technique the effect lacks.
  HRESULT Begin(uint32_t index);
  // The effect's parameters from the device's transforms, lights, material, fog and texture
  // transforms, and the given textures; committed. `decal` must not be null.
  void SetParameters(D3DTexture* decal, D3DTexture* normalMap, D3DTexture* reflection, D3DTexture* cubeMap,
                     D3DTexture* under, float waterWave, float underWave, float heightScale);
  // Ends the pass and the effect (no longer the active one).
  HRESULT End();
};

// A new shader on the effect of the "NormalMap" shader resource: the one already loaded when
// there is one (one more reference), else a new load. Null when the effect cannot be had.
SFieldShader* CreateFieldShader();
// Drops the effect's reference and frees the shader; nothing for null.
void DestroyFieldShader(SFieldShader* shader);
// The device's projection matrix as the effect's "mP".
void SetFieldShaderProjection(SFieldShader& shader);
