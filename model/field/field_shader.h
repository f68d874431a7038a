#pragma once
// The field material effect: the loaded "NormalMap" effect with the technique and aspect words
// that the field material drawing sets.
#include <cstddef>
#include <cstdint>
#include <memory>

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

// What the parameters derive from the device's world and view transforms and its lights: the
// eye and the lights in object space. Each piece of a stage has a world of its own and is drawn
// once a frame, so what a world gave is kept by world, and derived again only when that world
// comes back under another view (the eye) or other lights (the lights).
struct SFieldShaderObjectSpace {
  // What every world's values were derived with; a change takes a new generation.
  D3DMATRIX view{};
  bool lighting = false;
  bool usable[8] = {};       // enabled, readable and below the device's active-light limit
  D3DLIGHT9 lights[8] = {};  // as the device holds them; zero when not usable
  uint64_t viewGeneration = 0;
  uint64_t lightGeneration = 0;
  // When the view was last read: the device and its count of view changes.
  const void* viewDevice = nullptr;
  uint64_t viewChanges = 0;
  // When the lights were last read: the device, its count of light changes and its light limit.
  const void* lightsDevice = nullptr;
  uint64_t lightChanges = 0;
  uint32_t lightLimit = 0;
  // The lights as the effect reads them, with the direction and position of the last world
  // drawn: each world has its own, the rest is the same for all.
  D3DLIGHT9 objectLights[8] = {};

  struct Piece {
    uint64_t viewGeneration = 0;  // 0: never derived
    uint64_t lightGeneration = 0;
    D3DXMATRIX worldView;
    D3DXVECTOR4 eye;
    D3DVECTOR lightDirections[8] = {};
    D3DVECTOR lightPositions[8] = {};
  };
  // Which world a slot holds and when it was last asked for (0: never); apart from the pieces so
  // that a search reads little.
  struct PieceKey {
    D3DMATRIX world{};
    uint64_t lastUse = 0;
  };
  // A world is looked for in the kProbes slots from the one its bits hash to, and a new one
  // takes the least recently used of them: a stage's pieces all stay while a moving world
  // takes a slot no piece still asks for.
  static constexpr size_t kPieces = 2048;
  static constexpr size_t kProbes = 16;
  uint64_t uses = 0;
  std::unique_ptr<PieceKey[]> keys;
  std::unique_ptr<Piece[]> pieces;
};

// What SetParameters last gave the effect: a value the effect still holds is not given again.
// It holds them while no one else has changed any of its values since (its count of changes is
// still the one taken after these).
struct SFieldShaderGiven {
  const ID3DXEffect* effect = nullptr;
  uint64_t changes = 0;
  uint64_t lightGeneration = 0;
  D3DXMATRIX worldView;
  D3DXVECTOR4 eye;
  D3DXVECTOR4 ambient;
  D3DMATERIAL9 material{};
  D3DXVECTOR4 specular;
  float power = 0.0f;
  D3DXVECTOR4 fog;
  const void* decal = nullptr;
  D3DXMATRIX textures[2];
};

// The kept piece of `world`, found or made: a piece taking over a slot has both generations 0.
SFieldShaderObjectSpace::Piece& FindFieldShaderPiece(SFieldShaderObjectSpace& space, const D3DMATRIX& world);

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
  SFieldShaderGiven given;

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
