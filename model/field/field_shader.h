#pragma once
// The field material effect: the loaded "NormalMap" effect with the technique and aspect words
// that the field material drawing sets.
#include <cstdint>

#include "platform/gfx/d3d9/hresult.h"

class D3DEffect;
class D3DTexture;

// The techniques of the "NormalMap" effect, by index.
inline constexpr const char* kFieldShaderTechniques[8] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                                                          "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};

struct SFieldShader {
  D3DEffect* effect = nullptr;  // one reference
  int32_t technique = 2;
  uint32_t size[2] = {0, 0};  // read as the "Aspect" parameter
  uint32_t reserved[4] = {0, 0, 0, 0};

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
