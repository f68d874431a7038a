/*
 * Draws one field subset for the pass now being rendered, turning its material options into
 * Direct3D 9 state around the draw. Pass bits come from the shared FieldRenderState() and material
 * bits from the subset's passMask; together they decide whether the subset is skipped, sent to the
 * shadow passes, drawn with the normal-map effect or drawn in fixed-function layers. State is set
 * first and put back after the draw, so a return added in between would leak texture transforms,
 * depth bias or a turned world into later draws.
 */
#include "model/field/field_subset_draw.h"

#include <cmath>
#include <span>
#include <typeinfo>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/extension/scroll_matrix.h"
#include "model/extension/sibling_path.h"
#include "model/extension/subset_draw.h"
#include "model/extension/subset_normals.h"
#include "model/field/field_render_links.h"
#include "model/field/field_render_state.h"
#include "model/field/field_shader.h"
#include "model/field/field_shadow.h"
#include "model/field/field_subset_drawing.h"
#include "model/instance/model.h"
#include "model/object/d3d_mesh.h"
#include "model/object/model_log.h"

namespace {

constexpr uint32_t kMirrorOrUnderside = kMaterialReflect | kMaterialWaterUnderside;
constexpr uint32_t kMirrorOrUnderwaterView = field_pass::kReflection | field_pass::kUnderwater;
constexpr uint32_t kTrace = kMaterialTrace1 | kMaterialTrace2 | kMaterialTrace3;

// One matching rule is enough to skip a subset. Reflecting and water-underside materials drop out
// of reflection and underwater views, and reflection-only ones out of passes without the
// reflection bit.
bool Skipped(uint32_t pass, uint32_t mask) {
  if ((mask & kMirrorOrUnderside) && (pass & kMirrorOrUnderwaterView)) return true;
  if ((pass & field_pass::kReflection) && (mask & kMaterialNotReflected)) return true;
  return !(pass & field_pass::kReflection) && (mask & kMaterialReflectionOnly);
}

// Fog and lighting switched off for one subset, set back when it is done.
class SwitchedOff {
 public:
  // Remembers whether the state was on, so the destructor turns back on only what was switched off
  // here; a state found at 0 stays at 0.
  SwitchedOff(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state, bool wanted) : device_(device), state_(state) {
    if (!wanted) return;
    uint32_t value = 0;
    device_->GetRenderState(state_, &value);
    switched_ = value != 0;
    if (switched_) device_->SetRenderState(state_, 0);
  }
  ~SwitchedOff() {
    if (switched_) device_->SetRenderState(state_, 1);
  }
  SwitchedOff(const SwitchedOff&) = delete;
  SwitchedOff& operator=(const SwitchedOff&) = delete;

 private:
  IDirect3DDevice9Ex* device_;
  D3DRENDERSTATETYPE state_;
  bool switched_ = false;
};

// Points the subset's normals straight back at light 0: a light direction of (0, -1, 0) gives
// normals of (0, 1, 0). Nothing changes if that light is off or can't be read, and the vertex
// write is skipped while the direction equals the one stored by the last rewrite.
void RelightNormals(IDirect3DDevice9Ex* device, D3DMesh* container, SModelSubset& subset) {
  int32_t enabled = 0;
  D3DLIGHT9 light{};
  if (FAILED(device->GetLightEnable(0, &enabled)) || !enabled || FAILED(device->GetLight(0, &light))) return;
  const D3DXVECTOR3 facing(-light.Direction.x, -light.Direction.y, -light.Direction.z);
  if (facing.x == subset.lightDirection.x && facing.y == subset.lightDirection.y &&
      facing.z == subset.lightDirection.z)
    return;
  const std::vector<uint32_t> vertices(subset.vertices.begin(), subset.vertices.end());
  OverwriteSubsetNormals(container->MeshData.pMesh, vertices, facing);
  subset.lightDirection = facing;
}

// Sets one texture matrix for each of the scroll_mode layers; 0 or less leaves the stages alone.
// The transform flags stay on until DrawFieldSubset disables the same stages.
void SetScrollStages(IDirect3DDevice9Ex* device, const SFieldMaterialExtend& e, double clock) {
  for (int32_t i = 0; i < e.scroll_mode; ++i) {
    D3DXMATRIX matrix;
    MakeScrollMatrix(&matrix, ScrollSpeedAt(e, clock), ScrollTimeAt(e, clock), i != 0, !e.anime_textures.empty());
    D3D_SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + i), &matrix);
    device->SetTextureStageState(static_cast<uint32_t>(i), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  }
}

// Writes the device and the application's copy together; changing only one would leave readers of
// the other with a stale matrix.
void SetWorld(IDirect3DDevice9Ex* device, const D3DXMATRIX& world) {
  device->SetTransform(D3DTS_WORLD, &world);
  g_D3DApplication->world = world;
}

// Returns the cached map, or loads it from the decal's sibling path on first use. A failed load
// clears the normal-map bit in the subset, so later draws do not try again; the caller's earlier
// copy of the mask still has the bit, so it must go by the null result.
D3DTexture* NormalMapFor(SFieldMaterialExtend& e, SModelSubset& subset, D3DTexture* decal) {
  if (e.normal_map) return e.normal_map.get();
  std::string path;
  D3DTexture* loaded = nullptr;
  if (decal != nullptr && decal->fileName && MakeSiblingPath(path, decal->fileName->c_str(), e.normal_map_file.c_str())) {
    g_TextureReduce = velkor::field::field_reduce_divisor();
    if (FAILED(LoadTexture(path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &loaded))) loaded = nullptr;
    g_TextureReduce = 1;
  }
  if (loaded == nullptr) {
    subset.passMask &= ~kMaterialNormalMap;
    return nullptr;
  }
  e.normal_map = std::shared_ptr<D3DTexture>(loaded, [](D3DTexture* held) { held->Release(); });
  return loaded;
}

// Each feature needs both its material setting and its resource: a reflecting material with no
// reflection target gets a technique chosen without reflection. The effect is still active on
// return, and DrawFieldSubset ends it.
void DrawNormalMapped(SFieldShader& shader, const SFieldRenderState& state, const SFieldMaterialExtend& e,
                      uint32_t mask, D3DTexture* decal, D3DTexture* normal, const SubsetDrawer& draw) {
  const bool reflect = (mask & kMaterialReflect) && state.reflect_target != nullptr;
  const bool cube = (mask & kMaterialCubeMap) && e.cube_map;
  const bool under = e.water_value2 != 0.0f && state.under_target != nullptr;
  shader.Begin(ChooseFieldTechnique(mask, e.normal_map_value, reflect, cube, under));
  shader.SetParameters(decal, normal, state.reflect_target, e.cube_map.get(), under ? state.under_target : nullptr,
                       e.water_value1, e.water_value2, e.normal_map_value);
  draw();
}

}  // namespace

// With 4 frames, a clock of 2.5 and a speed of 2 the position is 5, which wraps to frame 1. A
// speed of 0 divides to infinity or not-a-number and shows frame 0.
size_t AnimeFrameAt(size_t frames, double clock, float speed) {
  if (frames == 0) return 0;
  const double position = static_cast<double>(frames) * clock / static_cast<double>(speed);
  // Truncated to an unsigned 64-bit count; what lies outside it (negative, not a number) is 0.
  if (!(position >= 0.0) || position >= 18446744073709551616.0) return 0;
  return static_cast<size_t>(static_cast<uint64_t>(position) % frames);
}

int DrawSubsetPlain(CModel*, D3DXFRAME*, D3DMesh* container, SModelSubset* subset, void*) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device || !container->MeshData.pMesh) return 1;
  g_D3DApplication->device->SetMaterial(&container->pMaterials[subset->index].MatD3D);
  container->MeshData.pMesh->DrawSubset(subset->index);
  return 1;
}

int DrawFieldSubset(CModel* model, D3DXFRAME*, D3DMesh* container, SModelSubset* subset, void*) {
  // Field subsets own exactly this type (nothing derives from it): telling it by its type
  // costs a comparison where a cast searches the hierarchy.
  _SMaterialExtend* owned = subset->owned.get();
  auto* e = owned != nullptr && typeid(*owned) == typeid(SFieldMaterialExtend)
                ? static_cast<SFieldMaterialExtend*>(owned)
                : nullptr;
  SFieldRenderState& state = FieldRenderState();
  const uint32_t pass = state.pass;
  const uint32_t mask = subset->passMask;
  // Tested before the fallback below, so a subset without field options is still left out of the
  // passes its mask rules out.
  if (Skipped(pass, mask)) return 1;
  if (e == nullptr || g_D3DApplication == nullptr || !g_D3DApplication->device || !container->MeshData.pMesh)
    return DrawSubsetPlain(model, nullptr, container, subset, nullptr);
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  const uint32_t material = subset->index;
  const double clock = model != nullptr ? model->clock : 0.0;

  // Both guards live until the function returns, so fog and lighting come back after the effect
  // has ended.
  SwitchedOff fog(device, D3DRS_FOGENABLE, (mask & kMaterialFogDisable) != 0);
  SwitchedOff lighting(device, D3DRS_LIGHTING, (mask & kMaterialLightDisable) != 0);
  D3DTexture* decal = material < container->textures.size() ? container->textures[material] : nullptr;
  if (!e->anime_textures.empty())
    decal = e->anime_textures[AnimeFrameAt(e->anime_textures.size(), clock, e->anime_value)].get();
  if (mask & kMaterialNormalLight) RelightNormals(device, container, *subset);
  device->SetMaterial(&container->pMaterials[material].MatD3D);
  if (e->z_bias != 0.0f) device->SetRenderState(D3DRS_DEPTHBIAS, DepthBiasLevel(e->z_bias));
  SetScrollStages(device, *e, clock);
  D3DXMATRIX savedWorld;
  const bool traced = (mask & kTrace) != 0;
  if (traced) {
    device->GetTransform(D3DTS_WORLD, &savedWorld);
    const D3DXVECTOR3 look = g_D3DApplication->at - g_D3DApplication->eye;
    const D3DXQUATERNION rotation = TraceRotation(mask, look, g_D3DApplication->up);
    D3DXMATRIX turn;
    D3DXMatrixRotationQuaternion(&turn, &rotation);
    // With row vectors the left matrix acts first, so the subset turns about its own origin and
    // the saved world then places it.
    SetWorld(device, turn * savedWorld);
  }
  const bool inverted = (pass & field_pass::kReflection) != 0;
  const bool mirrored = model != nullptr && (model->flags & CModel::kFlagMirrored) != 0;
  const auto drawSubset = [&] {
    DrawSubsetWithExtend(container->MeshData.pMesh, material, subset->group, *e, inverted, mirrored);
  };
  const SubsetDrawer draw(drawSubset);
  D3DTexture* second = material < container->secondTextures.size() ? container->secondTextures[material] : nullptr;

  if (pass & (field_pass::kShadowCast | field_pass::kShadowReceive)) {
    // Casters are drawn from the light, receivers from the camera, each with its own world.
    const bool casting = (pass & field_pass::kShadowCast) != 0;
    if (state.shadow != nullptr && (mask & (casting ? kMaterialCaster : kMaterialReceiver)))
      state.shadow->SetObjectMatrices(casting, !casting);
    DrawShadowPass(state, pass, mask, *e, decal, draw);
  } else {
    const bool normalPath =
        velkor::field::bump_enable() && (mask & kMaterialNormalMap) && state.shader != nullptr && decal != nullptr;
    D3DTexture* normal = normalPath ? NormalMapFor(*e, *subset, decal) : nullptr;
    // Turning bump mapping off frees the map here; the mask bit stays set, so the map is loaded
    // again when bump mapping returns.
    if (!normalPath) e->normal_map.reset();
    const bool mainView = (pass & kMirrorOrUnderwaterView) == 0;
    if (mainView && normal != nullptr) {
      DrawNormalMapped(*state.shader, state, *e, mask, decal, normal, draw);
    } else {
      if (mainView && state.shader != nullptr && decal != nullptr) {
        state.shader->Begin(e->scroll_mode >= 2 ? 1 : 0);
        // The normal map passed here is null: it was either reset above or failed to load.
        state.shader->SetParameters(decal, e->normal_map.get(), nullptr, nullptr, nullptr, 0.06f, 0.02f, 0.03f);
      }
      DrawFixedFunctionLayers(device, *e, mask, decal, second, draw);
    }
  }

  for (int32_t i = 0; i < e->scroll_mode; ++i)
    device->SetTextureStageState(static_cast<uint32_t>(i), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  if (e->z_bias != 0.0f) device->SetRenderState(D3DRS_DEPTHBIAS, 0);
  if (traced) SetWorld(device, savedWorld);
  // Routes that began no effect also arrive here, so End is called only while this shader's effect
  // is the active one.
  if (state.shader != nullptr && state.shader->effect != nullptr && g_ActiveEffect == state.shader->effect)
    state.shader->End();
  return 1;
}
