// See-through fading of field subsets that stand between the camera and the focus point.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_render_state.h"
#include "model/field/field_shader.h"
#include "model/field/field_subset_draw.h"
#include "model/field/locked_vertices.h"
#include "model/object/d3d_mesh.h"
#include "model/object/model_log.h"
#include "model/object/skinning.h"
#include "model/object/vertex_declaration_elements.h"

namespace {

// Stands in subset->group while the subset fades; the group to return to stays in e->group.
constexpr int32_t kFadingGroup = kBlendAlpha;

// Casts a ray from the focus point toward the camera in the mesh's own space, so the device's
// world transform must already be this subset's. A world that can't be inverted counts as not
// hiding.
bool HidesFocus(D3DMesh* container, const SModelSubset& subset, const SFieldMaterialExtend& e) {
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  D3DXMATRIX world, inverse;
  device->GetTransform(D3DTS_WORLD, &world);
  if (D3DXMatrixInverse(&inverse, nullptr, &world) == nullptr) return false;
  const SFieldRenderState& state = FieldRenderState();
  // An x of FLT_MAX marks the focus point as unset; the camera's look-at point is used instead.
  const D3DXVECTOR3 target = state.focus_point.x != FLT_MAX ? state.focus_point : g_D3DApplication->at;
  D3DXVECTOR3 origin, eye;
  D3DXVec3TransformCoord(&origin, &target, &inverse);
  D3DXVec3TransformCoord(&eye, &g_D3DApplication->eye, &inverse);
  const D3DXVECTOR3 direction = eye - origin;
  D3DXVECTOR3 box[2];
  static_assert(sizeof box == 6 * sizeof(uint32_t));
  // draw_state holds the raw bits of the box's two corners, so they are copied, not converted. The
  // box probe turns away rays that miss before the costlier triangle test.
  std::memcpy(box, e.draw_state, sizeof box);
  if (!D3DXBoxBoundProbe(&box[0], &box[1], &origin, &direction)) return false;
  bool hit = false;
  return SUCCEEDED(D3DXIntersectSubset(container->MeshData.pMesh, subset.index, &origin, &direction, &hit, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr)) &&
         hit;
}

// Replaces the top byte of each vertex colour and keeps red, green and blue: 0xFF336699 with alpha
// 127 becomes 0x7F336699. The alpha must fit in 8 bits, which AlphaByte sees to.
void WriteVertexAlpha(D3DMesh* container, const SModelSubset& subset, uint32_t alpha) {
  ID3DXMesh* mesh = container->ColourMesh();
  const int32_t colour = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0);
  if (colour < 0) return;
  // The container's skin job reads this mesh; it must be finished before the colours change.
  if (container->IsSkinned()) SkinningBarrier();
  LockedVertices locked(mesh, 0);
  for (const uint16_t index : subset.vertices) {
    uint32_t value = 0;
    if (locked.Read(index, colour, value)) locked.Write(index, colour, (value & 0x00FFFFFFu) | (alpha << 24));
  }
}

// An alpha of 0.5 with a material alpha of 1 gives 127.5, truncated to 127. The negated test also
// sends not-a-number to 0.
uint32_t AlphaByte(float alpha, float materialAlpha) {
  const float value = alpha * materialAlpha * 255.0f;
  if (!(value >= 0.0f)) return 0;
  return std::min<uint32_t>(static_cast<uint32_t>(value), 255);
}

// Lays down the depth of a faded opaque subset without changing colour, because the ZERO and ONE
// factors keep what the target holds. The blended draw that follows then shows its front surface
// instead of layers seen through each other. On return the blend factors and depth writing are set
// for that draw.
void DepthPrePass(D3DMesh* container, const SModelSubset& subset, IDirect3DDevice9Ex* device, uint32_t cull) {
  device->SetRenderState(D3DRS_CULLMODE, cull);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetMaterial(&container->pMaterials[subset.index].MatD3D);
  D3DTexture* decal = subset.index < container->textures.size() ? container->textures[subset.index] : nullptr;
  const HRESULT bound = device->SetTexture(0, decal != nullptr ? decal->texture.get() : nullptr);
  if (FAILED(bound)) LogModelFailure("D3D_SetTexture", bound);
  SFieldRenderState& state = FieldRenderState();
  const bool mainView = (state.pass & (field_pass::kReflection | field_pass::kUnderwater)) == 0;
  // The effect needs a decal texture; without one the pre-pass draws with the fixed function.
  if (mainView && state.shader != nullptr && decal != nullptr) {
    // DrawFadeSubset, the one caller, has already checked the type with a dynamic_cast.
    const auto* e = static_cast<const SFieldMaterialExtend*>(subset.owned.get());
    state.shader->Begin(0);
    state.shader->SetParameters(decal, e->normal_map.get(), nullptr, nullptr, nullptr, 0.06f, 0.02f, 0.03f);
    container->MeshData.pMesh->DrawSubset(subset.index);
    state.shader->End();
  } else {
    container->MeshData.pMesh->DrawSubset(subset.index);
  }
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
}

}  // namespace

// From 1 with a minimum of 0.3 and frames of 0.1 s, a hidden subset goes to 0.8, 0.6, 0.4 and then
// stops at 0.3. The upper clamp returns exactly 1.0f, which the equality tests in UpdateFadeSubset
// and DrawFadeSubset depend on.
float NextFadeAlpha(float alpha, float minimum, bool hidden, double frameTime) {
  const float step = static_cast<float>(2.0 * frameTime);
  return hidden ? std::max(minimum, alpha - step) : std::min(1.0f, alpha + step);
}

HRESULT UpdateFadeSubset(CModel*, D3DXFRAME*, D3DMesh* container, SModelSubset* subset, void*, double frameTime) {
  auto* e = dynamic_cast<SFieldMaterialExtend*>(subset->owned.get());
  if (e == nullptr || g_D3DApplication == nullptr || !g_D3DApplication->device || !container->MeshData.pMesh) return 1;
  const float before = e->trans_current_alpha;
  const float alpha = NextFadeAlpha(before, e->trans_min_alpha, HidesFocus(container, *subset, *e), frameTime);
  e->trans_current_alpha = alpha;
  subset->group = alpha == 1.0f ? e->group : kFadingGroup;
  // The vertices are locked only when alpha moved, so a subset at rest costs no write and no wait
  // for skinning.
  if (alpha != before) WriteVertexAlpha(container, *subset, AlphaByte(alpha, e->trans_material_alpha));
  return 1;
}

int DrawFadeSubset(CModel* model, D3DXFRAME* frame, D3DMesh* container, SModelSubset* subset, void* passContext) {
  const auto* e = dynamic_cast<const SFieldMaterialExtend*>(subset->owned.get());
  const uint32_t pass = FieldRenderState().pass;
  if (e == nullptr || g_D3DApplication == nullptr || !g_D3DApplication->device ||
      (pass & (field_pass::kShadowCast | field_pass::kShadowReceive)) || e->trans_current_alpha == 1.0f)
    return DrawFieldSubset(model, frame, container, subset, passContext);
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  uint32_t cull = D3DCULL_CCW;
  device->GetRenderState(D3DRS_CULLMODE, &cull);
  // The material's own group decides, since subset->group reads kFadingGroup during a fade.
  const bool opaque = e->group == kBlendCopy;
  if (opaque) {
    DepthPrePass(container, *subset, device, cull);
  } else {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  }
  const int result = DrawFieldSubset(model, frame, container, subset, passContext);
  if (!opaque) {
    // The second draw picks up the pixels a GREATEREQUAL alpha test rejects and blends them
    // without writing depth, so soft edges do not block what is drawn behind them later.
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    DrawFieldSubset(model, frame, container, subset, passContext);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }
  device->SetRenderState(D3DRS_CULLMODE, cull);
  return result;
}
