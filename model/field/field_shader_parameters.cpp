// The field material effect's technique choice and parameters: what the device's fixed-function
// state would do, handed to the effect in object space.
#include <cstring>
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_shader.h"
#include "platform/gfx/device/change_counts.h"

namespace {

// The lights and the material reach the effect as raw bytes, so their layout must hold: eight
// lights of 104 bytes and a material of 68.
static_assert(sizeof(D3DLIGHT9) * 8 == 832 && sizeof(D3DMATERIAL9) == 68);

// Fills the slots of unusable lights. The type matches none of the point, spot and directional
// values, and nothing in it depends on a world, so these slots stay the same from piece to piece.
D3DLIGHT9 NoLight() {
  D3DLIGHT9 light{};
  light.Type = static_cast<D3DLIGHTTYPE>(0x7FFFFFFF);
  light.Attenuation0 = 1.0f;
  return light;
}

// Light i as the device holds it; false when it is disabled, cannot be read or lies beyond the
// device's active-light limit (`light` is then zero).
bool ReadLight(IDirect3DDevice9Ex* device, uint32_t index, D3DLIGHT9* light) {
  int32_t enabled = 0;
  // The limit is tested first, so the device is not asked about lights beyond it. Zeroing on
  // failure also clears whatever a failed read may have left.
  if (index >= g_D3DApplication->caps.MaxActiveLights || FAILED(device->GetLightEnable(index, &enabled)) ||
      !enabled || FAILED(device->GetLight(index, light))) {
    *light = D3DLIGHT9{};
    return false;
  }
  return true;
}

// A usable light in object space, shaped as the effect reads it.
D3DLIGHT9 ObjectLight(D3DLIGHT9 light, const D3DXMATRIX& inverseWorld, bool lighting) {
  // A w of 0 keeps the translation out of the direction, while the position's w of 1 lets it in.
  // In a world moved by (10, 0, 0), a light at (12, 5, 0) comes to (2, 5, 0) and its direction
  // stays the same.
  D3DXVECTOR4 direction(light.Direction.x, light.Direction.y, light.Direction.z, 0.0f);
  D3DXVec4Transform(&direction, &direction, &inverseWorld);
  D3DXVECTOR3 turned(direction.x, direction.y, direction.z);
  // A scaled world changes the direction's length, so it is made a unit vector again.
  D3DXVec3Normalize(&turned, &turned);
  D3DXVECTOR4 position(light.Position.x, light.Position.y, light.Position.z, 1.0f);
  D3DXVec4Transform(&position, &position, &inverseWorld);
  light.Direction = {turned.x, turned.y, turned.z};
  light.Position = {position.x, position.y, position.z};
  // With lighting off, a usable light becomes plain white diffuse without specular or ambient.
  if (!lighting) {
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Specular = {0.0f, 0.0f, 0.0f, 0.0f};
    light.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
  }
  const auto plainAttenuation = [&] {
    light.Attenuation0 = 1.0f;
    light.Attenuation1 = 0.0f;
    light.Attenuation2 = 0.0f;
  };
  // Fields a type does not use get fixed values. A point light keeps its position and attenuation,
  // a spot its position, direction, range and cone, and a directional light only its direction.
  // For the last, Theta and Phi form a pair that swaps between 1 and 0 with the lighting switch.
  switch (light.Type) {
    case D3DLIGHT_POINT:
      light.Direction = {0.0f, 0.0f, 0.0f};
      light.Range = 1.0f;
      light.Falloff = light.Theta = light.Phi = 0.0f;
      break;
    case D3DLIGHT_SPOT:
      plainAttenuation();
      break;
    case D3DLIGHT_DIRECTIONAL:
      light.Position = {0.0f, 0.0f, 0.0f};
      light.Range = light.Falloff = 0.0f;
      plainAttenuation();
      light.Theta = lighting ? 1.0f : 0.0f;
      light.Phi = lighting ? 0.0f : 1.0f;
      break;
    default:
      light.Position = light.Direction = {0.0f, 0.0f, 0.0f};
      light.Range = light.Falloff = light.Theta = light.Phi = 0.0f;
      plainAttenuation();
      break;
  }
  return light;
}

// Compares bits, not numbers: 0.0 and -0.0 count as different, which costs at most a needless
// update, and a NaN equals itself, so it does not force one every time.
bool SameBytes(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// True, taking the value, when the effect must be given it: it does not hold it already.
template <class T>
bool Give(bool held, T& given, const T& value) {
  // When the effect's values are not held, the record is stale and is replaced without a
  // comparison. A true result obliges the caller to set the value, since the record already says
  // that the effect has it.
  if (held && SameBytes(&given, &value, sizeof value)) return false;
  given = value;
  return true;
}

// The first slot a world is looked for in, from its bits.
size_t FirstSlot(const D3DMATRIX& world) {
  uint64_t pairs[8];
  std::memcpy(pairs, &world, sizeof pairs);
  // Stage pieces' worlds differ in a few words and bits: each pair of words is spread by a
  // multiplier of its own and the sum mixed through the whole, the products side by side rather
  // than one waiting for the next.
  constexpr uint64_t kMultipliers[8] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                                        0xD6E8FEB86659FD93u, 0xFF51AFD7ED558CCDu, 0xC4CEB9FE1A85EC53u,
                                        0x94D049BB133111EBu, 0xBF58476D1CE4E5B9u};
  uint64_t hash = 0;
  for (size_t i = 0; i < 8; ++i) hash += pairs[i] * kMultipliers[i];
  // The remainder by 2048 keeps only the low 11 bits, so the shifts fold the high bits down to
  // where they count.
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53u;
  hash ^= hash >> 33;
  return static_cast<size_t>(hash % SFieldShaderObjectSpace::kPieces);
}

// Reads the device's lights into the cache, taking a new light generation when they differ
// from those the cache holds or were derived without lighting (or with it).
void ReadLights(IDirect3DDevice9Ex* device, bool lighting, SFieldShaderObjectSpace& cache) {
  // Read into locals first, so that the cache stays untouched when nothing differs.
  bool usable[8];
  D3DLIGHT9 lights[8];
  for (uint32_t i = 0; i < 8; ++i) usable[i] = ReadLight(device, i, &lights[i]);
  // The lighting switch counts as a change even with identical lights, because ObjectLight shapes
  // them differently by it.
  bool lightsChanged = cache.lightGeneration == 0 || cache.lighting != lighting;
  for (uint32_t i = 0; i < 8 && !lightsChanged; ++i)
    lightsChanged =
        usable[i] != cache.usable[i] || (usable[i] && !SameBytes(&lights[i], &cache.lights[i], sizeof lights[i]));
  if (!lightsChanged) return;
  cache.lighting = lighting;
  std::memcpy(cache.usable, usable, sizeof usable);
  std::memcpy(cache.lights, lights, sizeof lights);
  // The count starts at 0 and the first read makes it 1, so a piece whose generation is 0 can't
  // pass for current.
  ++cache.lightGeneration;
  // An identity world gives a template: colours, ranges and cones are final here, and
  // SetParameters later overwrites the directions and positions with those of the piece drawn.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  for (uint32_t i = 0; i < 8; ++i)
    cache.objectLights[i] = usable[i] ? ObjectLight(lights[i], identity, lighting) : NoLight();
}

// The eye and the lights in object space for the device's world, view and lights now: what the
// same world gave under the same view and lights when that is kept, else derived afresh.
const SFieldShaderObjectSpace::Piece& UpdateObjectSpace(IDirect3DDevice9Ex* device, bool lighting,
                                                        SFieldShaderObjectSpace& cache) {
  D3DMATRIX world;
  // The world is read at every call, as it is the key to the kept pieces.
  device->GetTransform(D3DTS_WORLD, &world);
  // The view and the lights are set a few times a frame and read at every subset: each is read
  // back only when the device may hold another than the one last read.
  const uint64_t viewChanges = platform::gfx::ViewChanges();
  // There are two tests: a new change count only leads to a read, and only differing bytes take a
  // new generation. Setting the same view again therefore costs one read and leaves the kept
  // pieces valid.
  if (cache.viewGeneration == 0 || cache.viewDevice != device || cache.viewChanges != viewChanges) {
    D3DMATRIX view;
    device->GetTransform(D3DTS_VIEW, &view);
    if (cache.viewGeneration == 0 || !SameBytes(&cache.view, &view, sizeof view)) {
      cache.view = view;
      ++cache.viewGeneration;
    }
    cache.viewDevice = device;
    cache.viewChanges = viewChanges;
  }
  const uint64_t lightChanges = platform::gfx::LightChanges();
  const uint32_t lightLimit = g_D3DApplication->caps.MaxActiveLights;
  // The light limit belongs here because it decides which lights are usable, even when no light
  // has been changed.
  if (cache.lightGeneration == 0 || cache.lighting != lighting || cache.lightsDevice != device ||
      cache.lightChanges != lightChanges || cache.lightLimit != lightLimit) {
    ReadLights(device, lighting, cache);
    // Noted even when ReadLights found no difference, or the lights would be read again at every
    // subset.
    cache.lightsDevice = device;
    cache.lightChanges = lightChanges;
    cache.lightLimit = lightLimit;
  }

  // The reference points into the cache, and a later search may give its slot to another world, so
  // use it before the next call.
  SFieldShaderObjectSpace::Piece& piece = FindFieldShaderPiece(cache, world);
  const D3DXMATRIX worldMatrix(world);
  // The camera is the origin of view space, and the inverse of world times view carries it into
  // object space. For a camera at (0, 5, -20) and a world moved by (10, 0, 0), the eye is (-10, 5,
  // -20).
  if (piece.viewGeneration != cache.viewGeneration) {
    piece.viewGeneration = cache.viewGeneration;
    const D3DXMATRIX viewMatrix(cache.view);
    piece.worldView = worldMatrix * viewMatrix;
    D3DXMATRIX inverseWorldView;
    D3DXMatrixInverse(&inverseWorldView, nullptr, &piece.worldView);
    piece.eye = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f);
    D3DXVec4Transform(&piece.eye, &piece.eye, &inverseWorldView);
  }
  // Tested apart from the view, so a moving camera renews the eye without transforming the lights
  // again.
  if (piece.lightGeneration != cache.lightGeneration) {
    piece.lightGeneration = cache.lightGeneration;
    D3DXMATRIX inverseWorld;
    D3DXMatrixInverse(&inverseWorld, nullptr, &worldMatrix);
    for (uint32_t i = 0; i < 8; ++i) {
      const D3DLIGHT9 light = cache.usable[i] ? ObjectLight(cache.lights[i], inverseWorld, lighting) : NoLight();
      piece.lightDirections[i] = light.Direction;
      piece.lightPositions[i] = light.Position;
    }
  }
  return piece;
}

void LookUpHandles(ID3DXEffect* fx, SFieldShaderHandles& h) {
  h.effect = ComPtr<ID3DXEffect>::Share(fx);
  // A technique the effect lacks leaves a null handle, which Begin turns into a failure.
  for (int i = 0; i < 8; ++i) h.techniques[i] = fx->GetTechniqueByName(kFieldShaderTechniques[i]);
  const auto named = [fx](const char* name) { return fx->GetParameterByName(nullptr, name); };
  h.mWV = named("mWV");
  h.vEyePos = named("vEyePos");
  h.AmbientColor = named("AmbientColor");
  h.LightObj = named("LightObj");
  h.Material = named("Material");
  h.LightSpecular = named("LightSpecular");
  h.Power = named("Power");
  h.vFog = named("vFog");
  h.DecaleTex = named("DecaleTex");
  h.mTex0 = named("mTex0");
  h.mTex1 = named("mTex1");
  h.NormalMap = named("NormalMap");
  h.WaterWave = named("WaterWave");
  h.ReflectMap = named("ReflectMap");
  h.Aspect = named("Aspect");
  h.ReflectEnable = named("ReflectEnable");
  h.CubeMap = named("CubeMap");
  h.CubeEnable = named("CubeEnable");
  h.UnderMap = named("UnderMap");
  h.UnderWave = named("UnderWave");
  h.HeightScale = named("HeightScale");
}

void FindHandles(ID3DXEffect* fx, SFieldShaderHandles& h) {
  if (h.effect.get() != fx) LookUpHandles(fx, h);
}

uint32_t RenderState(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state) {
  uint32_t value = 0;
  device->GetRenderState(state, &value);
  return value;
}

float FloatState(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state) {
  // The device keeps float states as their bit patterns: 0x3F800000 must be copied bit for bit to
  // read as 1.0, where a numeric conversion would give about a billion.
  const uint32_t bits = RenderState(device, state);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

D3DXMATRIX StageTransform(IDirect3DDevice9Ex* device, uint32_t stage) {
  // The identity stands when the stage has its texture transform switched off or the switch can't
  // be read, so coordinates pass through unchanged.
  D3DXMATRIX matrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  uint32_t flags = 0;
  if (SUCCEEDED(device->GetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, &flags)) && flags != 0)
    device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &matrix);
  return matrix;
}

IDirect3DBaseTexture9* Base(D3DTexture* texture) { return texture != nullptr ? texture->texture.get() : nullptr; }

}  // namespace

SFieldShaderObjectSpace::Piece& FindFieldShaderPiece(SFieldShaderObjectSpace& cache, const D3DMATRIX& world) {
  using Space = SFieldShaderObjectSpace;
  // Made on the first search; the keys start with a last use of 0, which marks a free slot.
  if (!cache.keys) {
    cache.keys = std::make_unique<Space::PieceKey[]>(Space::kPieces);
    cache.pieces = std::make_unique<Space::Piece[]>(Space::kPieces);
  }
  // Counted up before use, so no slot in use carries the 0 of a free one.
  const uint64_t use = ++cache.uses;
  size_t slot = FirstSlot(world);
  size_t oldest = slot;
  // The search wraps round the end: from slot 2040 it covers 2040 to 2047 and then 0 to 7.
  for (size_t probe = 0; probe < Space::kProbes; ++probe, slot = (slot + 1) % Space::kPieces) {
    Space::PieceKey& key = cache.keys[slot];
    // The last use is tested too, because the zeroed key of a free slot would otherwise match a
    // world of all zeros.
    if (key.lastUse != 0 && SameBytes(&key.world, &world, sizeof world)) {
      key.lastUse = use;
      return cache.pieces[slot];
    }
    // A free slot, at 0, beats any used one, and among equals the first found wins.
    if (key.lastUse < cache.keys[oldest].lastUse) oldest = slot;
  }
  cache.keys[oldest] = Space::PieceKey{world, use};
  Space::Piece& piece = cache.pieces[oldest];
  // The former world's values are still in the piece; zeroing both generations makes
  // UpdateObjectSpace derive them anew.
  piece.viewGeneration = 0;
  piece.lightGeneration = 0;
  return piece;
}

// Goes before SetParameters, which reads the technique chosen here and commits into the open pass;
// End closes both after the drawing.
HRESULT SFieldShader::Begin(uint32_t index) {
  if (index > 7 || effect == nullptr || !effect->effect) return E_FAIL;
  ID3DXEffect* fx = effect->effect.get();
  FindHandles(fx, handles);
  D3DXHANDLE handle = handles.techniques[index];
  if (handle == nullptr) return E_FAIL;
  technique = static_cast<int32_t>(index);
  HRESULT hr = fx->SetTechnique(handle);
  if (SUCCEEDED(hr)) hr = effect->Begin();
  if (SUCCEEDED(hr)) hr = fx->BeginPass(0);
  return hr;
}

HRESULT SFieldShader::End() {
  if (effect == nullptr || !effect->effect) return E_FAIL;
  effect->effect->EndPass();
  return effect->End();
}

void SFieldShader::SetParameters(D3DTexture* decal, D3DTexture* normalMap, D3DTexture* reflection, D3DTexture* cubeMap,
                                 D3DTexture* under, float waterWave, float underWave, float heightScale) {
  if (effect == nullptr || !effect->effect || g_D3DApplication == nullptr || !g_D3DApplication->device) return;
  ID3DXEffect* fx = effect->effect.get();
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  FindHandles(fx, handles);
  const SFieldShaderHandles& h = handles;
  // Subsets drawn one after another share most values: only what differs from what the effect
  // holds is given again.
  const bool held = given.effect == fx && given.changes == fx->ValueChanges();
  // If anyone else has changed a value since, the counts differ and each record below is treated
  // as unknown.
  SFieldShaderGiven& g = given;

  const bool lighting = RenderState(device, D3DRS_LIGHTING) != 0;
  const SFieldShaderObjectSpace::Piece& piece = UpdateObjectSpace(device, lighting, objectSpace);
  if (Give(held, g.worldView, piece.worldView)) fx->SetMatrix(h.mWV, &piece.worldView);
  if (Give(held, g.eye, piece.eye)) fx->SetVector(h.vEyePos, &piece.eye);

  D3DXVECTOR4 ambient(0.0f, 0.0f, 0.0f, 0.0f);
  if (lighting) {
    const uint32_t colour = RenderState(device, D3DRS_AMBIENT);
    // Picks red, green and blue from the packed colour: 0x00FF8000 gives (1.0, 0.502, 0.0), with
    // the fourth component left at 0.
    ambient = D3DXVECTOR4(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                          0.0f);
  }
  if (Give(held, g.ambient, ambient)) fx->SetVector(h.AmbientColor, &ambient);
  D3DLIGHT9* objectLights = objectSpace.objectLights;
  // The generation vouches for the lights' colours, ranges and types; directions and positions
  // vary by world and are compared below.
  bool lightsHeld = held && g.lightGeneration == objectSpace.lightGeneration;
  for (uint32_t i = 0; i < 8; ++i) {
    if (!objectSpace.usable[i]) continue;
    D3DLIGHT9& light = objectLights[i];
    if (SameBytes(&light.Direction, &piece.lightDirections[i], sizeof light.Direction) &&
        SameBytes(&light.Position, &piece.lightPositions[i], sizeof light.Position))
      continue;
    light.Direction = piece.lightDirections[i];
    light.Position = piece.lightPositions[i];
    lightsHeld = false;
  }
  // The lights go over as one block, so a single light that moved sends all eight again.
  if (!lightsHeld) {
    fx->SetValue(h.LightObj, objectLights, sizeof objectSpace.objectLights);
    g.lightGeneration = objectSpace.lightGeneration;
  }

  D3DMATERIAL9 material{};
  device->GetMaterial(&material);
  if (Give(held, g.material, material)) {
    fx->SetValue(h.Material, &material, sizeof material);
  }
  // The material above is handed over whole in either case; with lighting off, only this separate
  // specular colour and the power become zero.
  const D3DXVECTOR4 specular = lighting ? D3DXVECTOR4(material.Specular.r, material.Specular.g, material.Specular.b, 0.0f)
                                        : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
  if (Give(held, g.specular, specular)) fx->SetVector(h.LightSpecular, &specular);
  const float power = lighting ? material.Power : 0.0f;
  if (Give(held, g.power, power)) fx->SetFloat(h.Power, power);

  D3DXVECTOR4 fog(0.0f, 0.0f, 0.0f, 0.0f);
  if (RenderState(device, D3DRS_FOGENABLE) != 0) {
    const float start = FloatState(device, D3DRS_FOGSTART);
    const float end = FloatState(device, D3DRS_FOGEND);
    // The two terms make the linear fog factor x + y * d = (end - d) / (end - start). A start of
    // 100 and an end of 500 give 1.25 and -0.0025, so at a distance of 300 the factor is 0.5.
    fog.x = end / (end - start);
    fog.y = -1.0f / (end - start);
  }
  if (Give(held, g.fog, fog)) fx->SetVector(h.vFog, &fog);

  IDirect3DBaseTexture9* decalTexture = Base(decal);
  if (Give(held, g.decal, static_cast<const void*>(decalTexture))) fx->SetTexture(h.DecaleTex, decalTexture);
  for (uint32_t stage = 0; stage < 2; ++stage) {
    const D3DXMATRIX transform = StageTransform(device, stage);
    if (Give(held, g.textures[stage], transform)) fx->SetMatrix(stage == 0 ? h.mTex0 : h.mTex1, &transform);
  }

  // Techniques 0 and 1, the two default maps, skip these parameters. The values set here are not
  // recorded in the given set, so they go to the effect on every call.
  if (technique >= 2) {
    if (normalMap != nullptr) fx->SetTexture(h.NormalMap, Base(normalMap));
    if (reflection != nullptr || cubeMap != nullptr) fx->SetFloat(h.WaterWave, waterWave);
    if (reflection != nullptr) {
      // Height comes first and width second, and the aspect is width over height: a target 1024
      // wide and 512 high gives 2.0. A height of 0 gives 1.0 instead of a division by zero.
      size[0] = reflection->imageHeight;
      size[1] = reflection->imageWidth;
      fx->SetTexture(h.ReflectMap, Base(reflection));
      fx->SetFloat(h.Aspect, size[0] != 0 ? static_cast<float>(size[1]) / static_cast<float>(size[0]) : 1.0f);
    }
    // Set even without a reflection, as the effect would otherwise keep the switch, and the
    // texture, of the subset drawn before.
    fx->SetBool(h.ReflectEnable, reflection != nullptr);
    if (cubeMap != nullptr) fx->SetTexture(h.CubeMap, Base(cubeMap));
    fx->SetBool(h.CubeEnable, cubeMap != nullptr);
    if (under != nullptr) {
      fx->SetTexture(h.UnderMap, Base(under));
      fx->SetFloat(h.UnderWave, underWave);
    }
    fx->SetFloat(h.HeightScale, heightScale);
  }
  // Values changed inside an open pass reach the device only through this call.
  fx->CommitChanges();
  g.effect = fx;
  // Taken after the last set above, so that this method's own changes don't look like someone
  // else's at the next subset.
  g.changes = fx->ValueChanges();
}
