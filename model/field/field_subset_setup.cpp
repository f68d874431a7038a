/*
 * Prepares one material subset of a loaded field mesh for drawing. SetupFieldSubset finds the
 * subset's option block, copies it into an object the subset owns, and strips the options that the
 * device or a missing texture rules out. The mask that survives decides the callbacks, the extra
 * textures, the vertex layout and the data written into the vertices. What concerns the whole
 * field, feature bits and water sums, piles up in the load context over many calls and is turned
 * into a water plane by MergeFieldLoadIntoRenderState.
 */
#include "model/field/field_subset_setup.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/extension/sibling_path.h"
#include "model/extension/split_path.h"
#include "model/extension/xfile_extend.h"
#include "model/field/field_load_context.h"
#include "model/field/field_render_links.h"
#include "model/field/field_subset_draw.h"
#include "model/field/field_subset_layout.h"
#include "model/field/locked_vertices.h"
#include "model/field/subset_geometry.h"
#include "model/object/d3d_mesh.h"
#include "model/object/vertex_declaration_elements.h"
#include "vlib/log.h"
#include "vlib/text/cp932_file_part.h"

namespace {

// Both values are AND masks whose zero bits are the options removed. PrepareFieldRender applies
// the same two values to the feature bits, which are filled straight from material mask bits, so a
// change here belongs there too.
constexpr uint32_t kSubsetWithoutPixelShader2 = 0xCBFFF6DF;
constexpr uint32_t kSubsetWithoutVertexShader2 = 0xFBFFF6DF;
constexpr uint32_t kNeedsStencil = kMaterialPoket | kMaterialClip;

// Asks the depth surface bound at this moment. Any failure counts as "no stencil", so the options
// that need one are dropped rather than drawn without it.
bool DepthBufferHasStencil() {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return false;
  ComPtr<IDirect3DSurface9> depth;
  if (FAILED(g_D3DApplication->device->GetDepthStencilSurface(depth.put())) || !depth) return false;
  D3DSURFACE_DESC desc{};
  if (FAILED(depth->GetDesc(&desc))) return false;
  return desc.Format == D3DFMT_D15S1 || desc.Format == D3DFMT_D24S8 || desc.Format == D3DFMT_D24X4S4;
}

// Null when the index is past the texture list, the slot is empty or the texture has no name. The
// characters belong to the texture, so the pointer must not outlive it.
const char* TextureFileName(const D3DMesh* container, uint32_t material) {
  if (material >= container->textures.size()) return nullptr;
  const D3DTexture* texture = container->textures[material];
  return texture != nullptr && texture->fileName ? texture->fileName->c_str() : nullptr;
}

// The material name is tried first and wins over the texture's file name. The result refers to the
// context's own entry or to the static defaults, which several subsets may share, so callers copy
// it before changing anything.
const SMaterialExtendEntry& FindBlock(const SFieldLoadContext* context, const D3DMesh* container,
                                      uint32_t material) {
  static const SMaterialExtendEntry defaults;
  if (context == nullptr || context->extend == nullptr) return defaults;
  if (material < container->materialNames.size() && container->materialNames[material]) {
    if (const SMaterialExtendEntry* found = context->extend->FindEntry(2, container->materialNames[material]->c_str()))
      return *found;
  }
  if (const char* texture = TextureFileName(container, material)) {
    if (const SMaterialExtendEntry* found = context->extend->FindEntry(1, FilePartCp932(texture).c_str()))
      return *found;
  }
  return defaults;
}

// Takes over the reference the caller already holds, without adding one. The deleter calls Release
// instead of delete because the texture is reference counted.
std::shared_ptr<D3DTexture> Hold(D3DTexture* texture) {
  if (texture == nullptr) return nullptr;
  return std::shared_ptr<D3DTexture>(texture, [](D3DTexture* held) { held->Release(); });
}

// The caller owns the reference returned: LoadAnimeFrames passes it to Hold, while
// SetupFieldSubset puts it in a slot of the mesh.
D3DTexture* LoadSibling(const char* reference, const std::string& file) {
  std::string path;
  if (!MakeSiblingPath(path, reference, file.c_str())) return nullptr;
  D3DTexture* texture = nullptr;
  if (FAILED(LoadTexture(path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture))) return nullptr;
  return texture;
}

std::shared_ptr<D3DTexture> LoadCubeMap(const char* reference, const std::string& file) {
  std::string path;
  if (g_D3DApplication == nullptr || !g_D3DApplication->device || !MakeSiblingPath(path, reference, file.c_str()))
    return nullptr;
  if (D3DTexture* loaded = D3DTexture::Find(path.c_str(), true, D3DFMT_UNKNOWN)) {
    // Hold will release one reference later, so one is taken here to match it.
    loaded->AddRef();
    return Hold(loaded);
  }
  D3DTexture* made = new (std::nothrow) D3DTexture();
  if (made == nullptr) return nullptr;
  if (FAILED(made->CreateCubeTex(path.c_str(), D3DFMT_UNKNOWN))) {
    made->Release();
    return nullptr;
  }
  return Hold(made);
}

// The frame count comes from the size anime_textures already has. With "wave08.bmp" the pattern is
// "wave%02d.bmp" and the start 8, so slots 0, 1 and 2 load wave08, wave09 and wave10. A frame that
// fails to load leaves its slot null and the others go on.
void LoadAnimeFrames(SFieldMaterialExtend& extend, const char* reference) {
  const SAnimeFramePattern frames = AnimeFramePattern(reference);
  for (size_t k = 0; k < extend.anime_textures.size(); ++k) {
    char name[512];
    const int written = std::snprintf(name, sizeof name, frames.pattern.c_str(), frames.start + static_cast<int>(k));
    // snprintf returns the length the full name would have had, so a name that did not fit is
    // skipped instead of being looked up cut short.
    if (written < 0 || static_cast<size_t>(written) >= sizeof name) continue;
    extend.anime_textures[k] = Hold(LoadSibling(reference, name));
  }
}

// Options that locate their files beside the material's texture are dropped without one.
uint32_t DropOptionsWithoutTexture(uint32_t mask, SFieldMaterialExtend& extend, const char* texture,
                                   const D3DMesh* container) {
  // After this step a null texture name goes with cleared multi and cube map bits and an empty
  // frame list, so SetupFieldSubset calls its loaders without testing the name again.
  if (texture != nullptr) return mask;
  const uint32_t needing = mask & (kMaterialMulti | kMaterialCubeMap);
  if (needing == 0 && extend.anime_textures.empty()) return mask;
  LogPrintf("SetupFieldSubset: %s: \"@multi\", \"@cubemap\" or \"@anime\" without a texture, dropped.",
            container->Name ? container->Name : "(no name)");
  extend.anime_textures.clear();
  return mask & ~needing;
}

// Copies the colour of every vertex of the mesh, not just this subset's, so the saved list is
// indexed by vertex number. Without a colour element or a lock the list stays empty.
void SaveBumpColours(SFieldMaterialExtend& extend, D3DMesh* container) {
  ID3DXMesh* mesh = container->MeshData.pMesh;
  const int32_t colour = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0);
  if (colour < 0) return;
  LockedVertices locked(mesh, D3DLOCK_READONLY);
  if (!locked.ok()) return;
  std::vector<uint32_t> saved(locked.count(), 0);
  for (uint32_t i = 0; i < locked.count(); ++i) locked.Read(i, colour, saved[i]);
  extend.saved_colours = std::move(saved);
}

// Fills the second coordinate set from the first, which stays unchanged: (0.5, 0.25) with multi
// values 4 and 2 gives (2.0, 0.5). It does nothing until the layout conversion has added the
// second set.
void ScaleSecondCoordinates(const SFieldMaterialExtend& extend, D3DMesh* container, const SModelSubset& subset) {
  ID3DXMesh* mesh = container->MeshData.pMesh;
  const int32_t first = FindDeclElement(mesh, D3DDECLUSAGE_TEXCOORD, 0);
  const int32_t second = FindDeclElement(mesh, D3DDECLUSAGE_TEXCOORD, 1);
  if (first < 0 || second < 0) return;
  LockedVertices locked(mesh, 0);
  for (const uint16_t index : subset.vertices) {
    D3DXVECTOR2 uv;
    if (!locked.Read(index, first, uv)) continue;
    locked.Write(index, second, D3DXVECTOR2(uv.x * extend.multi_value1, uv.y * extend.multi_value2));
  }
}

// Adds one subset to the running water figures. X and z are summed for a later mean, while y keeps
// the highest top in water_sum_a and the lowest bottom in water_sum_b: boxes from -1 to 3 and from
// 2 to 5 leave 5 and -1.
void GatherWater(SFieldLoadContext& context, D3DMesh* container, const SModelSubset& subset) {
  for (const D3DXATTRIBUTERANGE& range : container->attributeTable) {
    if (range.AttribId != subset.index) continue;
    context.water_sum_a.x += subset.centre.x;
    context.water_sum_a.z += subset.centre.z;
    context.water_sum_b.x += subset.centre.x;
    context.water_sum_b.z += subset.centre.z;
    D3DXVECTOR3 boxMin, boxMax;
    if (SUCCEEDED(ComputeSubsetBounds(container, subset.vertices, &boxMin, &boxMax))) {
      // The count is raised only after this, so zero marks the first subset. Its heights replace
      // the start values, which could otherwise win over water lying wholly above or below them.
      const bool first = context.water_count == 0;
      context.water_sum_a.y = first ? boxMax.y : std::max(context.water_sum_a.y, boxMax.y);
      context.water_sum_b.y = first ? boxMin.y : std::min(context.water_sum_b.y, boxMin.y);
    }
    context.water_count += 1;
    break;
  }
  // A mesh without normals adds no direction to the plane.
  ID3DXMesh* mesh = container->MeshData.pMesh;
  // The steepest upward normal wins across all subsets gathered so far, because the comparison
  // runs against the value kept in the context.
  const int32_t normalAt = FindDeclElement(mesh, D3DDECLUSAGE_NORMAL, 0);
  if (normalAt < 0) return;
  LockedVertices locked(mesh, D3DLOCK_READONLY);
  for (const uint16_t index : subset.vertices) {
    D3DXVECTOR3 normal;
    if (locked.Read(index, normalAt, normal) && normal.y > context.water_normal.y) context.water_normal = normal;
  }
}

// Chooses the callbacks by the first kind bit present; returns the feature bits for the field.
uint32_t DispatchKind(SModelSubset& subset, SFieldMaterialExtend& extend, uint32_t mask, D3DMesh* container) {
  // This default stands for the kinds below that set no draw callback of their own. The tests run
  // in order of precedence: a mask with both the trans and water bits is handled as trans and
  // returns no water bit.
  subset.draw = DrawFieldSubset;
  if (mask & kMaterialTrans) {
    subset.perFrame = UpdateFadeSubset;
    subset.draw = DrawFadeSubset;
    // The index is in range because SetupFieldSubset turns away subsets at or past NumMaterials.
    extend.trans_material_alpha = container->pMaterials[subset.index].MatD3D.Diffuse.a;
    return kMaterialTrans;
  }
  if (mask & kMaterialPoket) {
    subset.group = kBlendCopy;
    return kMaterialPoket;
  }
  if (mask & kMaterialClip) {
    subset.group = kBlendCopy;
    subset.draw = DrawSubsetPlain;
    return kMaterialClip;
  }
  if (mask & kMaterialWater) {
    // The underside bit is reported only together with normal mapping; otherwise the subset counts
    // as ordinary water.
    const bool underside = (mask & kMaterialWaterUnderside) && (mask & kMaterialNormalMap);
    return kMaterialWater | (underside ? kMaterialWaterUnderside : 0);
  }
  return 0;
}

void SetUpFade(SModelSubset& subset, SFieldMaterialExtend& extend, D3DMesh* container) {
  extend.trans_count = 2;
  D3DXVECTOR3 box[2];
  if (FAILED(ComputeSubsetBounds(container, subset.vertices, &box[0], &box[1]))) {
    subset.passMask &= ~kMaterialTrans;
    subset.draw = DrawFieldSubset;
    return;
  }
  // The box is stored as raw bytes, minimum x, y, z and then maximum x, y, z. The assertion stops
  // the build if the vectors no longer fill exactly six 32-bit words.
  static_assert(sizeof box == 6 * sizeof(uint32_t));
  std::memcpy(extend.draw_state, box, sizeof box);
}

}  // namespace

// Bits are only ever cleared, so the order of the tests does not matter and no option can appear
// that the material did not ask for.
uint32_t FieldCapabilityMask(uint32_t mask, bool pixelShader2, bool vertexShader2, bool stencil) {
  if (!pixelShader2) mask &= kSubsetWithoutPixelShader2;
  if (!vertexShader2) mask &= kSubsetWithoutVertexShader2;
  if (!stencil) mask &= ~kNeedsStencil;
  return mask;
}

namespace {

// A file name's own '%' signs stay literal in the pattern.
std::string EscapePercent(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c;
    // The result is used as a snprintf format, where a single '%' would start a conversion and
    // consume the frame number.
    if (c == '%') escaped += '%';
  }
  return escaped;
}

}  // namespace

// "wave08.bmp" gives "wave%02d.bmp" from 8; "wave.bmp" gives "wave%d.bmp" from 0, so its first
// frame is wave0.bmp.
SAnimeFramePattern AnimeFramePattern(const char* fileName) {
  const SplitPath parts = SplitPathCp932(fileName);
  std::string base = parts.base;
  size_t digits = 0;
  // The size test comes first, so a name made of digits alone ends the loop before the index would
  // pass the front of the string.
  while (digits < base.size() && base[base.size() - 1 - digits] >= '0' && base[base.size() - 1 - digits] <= '9')
    ++digits;
  SAnimeFramePattern result;
  if (digits > 0) {
    const std::string number = base.substr(base.size() - digits);
    // atoi reads decimal, so the leading zero of "08" does no harm; the width in the pattern puts
    // it back.
    result.start = std::atoi(number.c_str());
    base.resize(base.size() - digits);
    result.pattern = EscapePercent(base) + "%0" + std::to_string(digits) + "d" + EscapePercent(parts.extension);
  } else {
    result.pattern = EscapePercent(base) + "%d" + EscapePercent(parts.extension);
  }
  return result;
}

HRESULT SetupFieldSubset(CModel*, D3DXFRAME*, D3DMesh* container, SModelSubset* subset, void* context_in) {
  // A subset that already has a draw callback or an extension object is left as it is, so a
  // repeated visit does not load its textures twice.
  if (container == nullptr || subset == nullptr || subset->draw || subset->owned) return 0;
  if (container->NumMaterials == 0 || subset->index >= container->NumMaterials) return 0;
  auto* context = static_cast<SFieldLoadContext*>(context_in);
  // Takes the writes when no context was passed, and is thrown away on return.
  SFieldLoadContext unused;
  SFieldLoadContext& load = context != nullptr ? *context : unused;
  const uint32_t material = subset->index;

  const SMaterialExtendEntry& entry = FindBlock(context, container, material);
  auto owned = std::make_unique<SFieldMaterialExtend>();
  SFieldMaterialExtend& extend = *owned;
  // Only the common part comes from the block. The copy is private to this subset, so dropping its
  // animation frames leaves the shared block intact.
  static_cast<SCommonMaterialExtend&>(extend) = entry.common;
  // Moving the smart pointer does not move the object, so `extend` stays valid below.
  subset->owned = std::move(owned);
  subset->group = entry.blend;
  subset->sublayer = entry.layer;

  const char* texture = TextureFileName(container, material);
  uint32_t mask = FieldCapabilityMask(entry.flags, velkor::field::can_use_pixel_shader2(),
                                      velkor::field::can_use_vertex_shader2(), DepthBufferHasStencil());
  mask = DropOptionsWithoutTexture(mask, extend, texture, container);
  subset->passMask = mask;

  // This may replace the draw group, which is why extend.group is copied only further down.
  load.flags |= DispatchKind(*subset, extend, mask, container);
  load.flags |= mask & (kMaterialReflect | kMaterialMulti | kMaterialBump | kMaterialNormalMap | kMaterialCubeMap);
  if (mask & kMaterialMulti) {
    if (container->secondTextures.size() < container->NumMaterials)
      container->secondTextures.resize(container->NumMaterials, nullptr);
    // Gives up the texture held before, if there was one. A failed load then leaves the slot null.
    D3DTexture::ReleaseSlot(&container->secondTextures[material]);
    container->secondTextures[material] = LoadSibling(texture, extend.multi_file);
  }
  if (mask & kMaterialCubeMap) extend.cube_map = LoadCubeMap(texture, extend.cube_map_file);
  if (!extend.anime_textures.empty()) LoadAnimeFrames(extend, texture);
  extend.group = subset->group;

  // Must come before the vertex steps below: it may swap the mesh for a clone, and it adds the
  // colours and second coordinates they look up. Each of them fetches the mesh pointer afresh.
  ConvertFieldSubsetLayout(container, (mask & kMaterialMulti) != 0, (mask & kMaterialNormalMap) != 0,
                           velkor::field::can_use_pixel_shader2());
  if ((mask & kMaterialBump) && extend.saved_colours.empty()) SaveBumpColours(extend, container);
  if (mask & kMaterialMulti) ScaleSecondCoordinates(extend, container, *subset);
  if (mask & (kMaterialReflect | kMaterialWaterUnderside)) GatherWater(load, container, *subset);
  if (subset->passMask & kMaterialTrans) SetUpFade(*subset, extend, container);
  return 0;
}
