// The field material set-up on the sample stage's parts: the block a subset takes, its group,
// sub-layer and callbacks, the vertex layout its drawing needs, water sums, fading boxes and
// animation frames.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>

#include "model/field/field_subset_draw.h"
#include "model/field/field_subset_setup.h"
#include "model/field/subset_geometry.h"
#include "model/instance/model.h"
#include "model/object/d3d_mesh.h"
#include "model/object/vertex_declaration_elements.h"
#include "tests/model/field/field_material_fixture.h"

namespace field_test {
namespace {

// Builds an entry that carries just the fields the set-up tests vary. The name is what ties it to
// a part: a texture block is matched by texture file name, a material block by material name, so a
// test switches a block off by giving it a name the part does not use.
SMaterialExtendEntry Block(int32_t kind, const char* name, int32_t blend, int32_t layer, uint32_t flags) {
  SMaterialExtendEntry entry(kind);
  entry.name = name;
  entry.blend = blend;
  entry.layer = layer;
  entry.flags = flags;
  return entry;
}

// Gives null for a null subset, for one that owns nothing and for one that owns another type, so a
// single ASSERT_NE on the result covers all three. The subset keeps ownership.
const SFieldMaterialExtend* ExtendOf(const SModelSubset* subset) {
  return subset != nullptr ? dynamic_cast<const SFieldMaterialExtend*>(subset->owned.get()) : nullptr;
}

// Reads the first colour element of every vertex. A mesh without that element and a lock that
// fails both give an empty vector, so a caller has to check for empty before looping, or its loop
// would pass without testing anything.
std::vector<uint32_t> Colours(ID3DXMesh* mesh) {
  std::vector<uint32_t> colours;
  const int32_t offset = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0);
  if (offset < 0) return colours;
  void* data = nullptr;
  if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return colours;
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  for (uint32_t i = 0; i < mesh->GetNumVertices(); ++i) {
    uint32_t colour;
    // Copied byte by byte because the offset within the vertex need not suit a uint32_t read. With
    // a stride of 36 and an offset of 24, the colour of vertex 2 starts at byte 2 * 36 + 24 = 96.
    std::memcpy(&colour, static_cast<const uint8_t*>(data) + i * stride + offset, sizeof colour);
    colours.push_back(colour);
  }
  mesh->UnlockVertexBuffer();
  return colours;
}

using FieldMaterialSetup = FieldMaterialTest;

TEST_F(FieldMaterialSetup, FloorTakesItsTextureBlockAndGainsOpaqueWhiteColours) {
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(PartPath("05a").c_str());
  ASSERT_NE(extend, nullptr);
  SFieldLoadContext context;
  // The context holds a plain pointer, so the unique_ptr has to stay in scope until LoadPart is
  // done.
  context.extend = extend.get();
  CModel* model = LoadPart("05a", context);
  SModelSubset* subset = FirstSubset(model);
  ASSERT_NE(subset, nullptr);
  ASSERT_NE(ExtendOf(subset), nullptr);
  EXPECT_TRUE(subset->draw);
  EXPECT_FALSE(subset->perFrame);
  EXPECT_EQ(subset->passMask, kMaterialSolid | kMaterialReceiver);
  EXPECT_EQ(subset->group, kBlendCopy);
  EXPECT_EQ(context.flags, 0u);
  const std::vector<uint32_t> colours = Colours(Container(model)->MeshData.pMesh);
  ASSERT_FALSE(colours.empty());
  for (const uint32_t colour : colours) EXPECT_EQ(colour, 0xFFFFFFFFu);
}

// The texture block stands before the material block in the list, so a search that took the first
// match of either kind would give kBlendMask and layer 1 in the first row. Expecting kBlendAlpha
// and layer 3 there proves that the kind decides and not the order. The third entry, "other",
// matches nothing and must never show up in a result.
TEST_F(FieldMaterialSetup, MaterialNameBeatsTextureNameAndNeitherGivesDefaults) {
  const struct {
    bool byMaterial, byTexture;
    int32_t group, layer;
    uint32_t mask;
  } cases[] = {
      {true, true, kBlendAlpha, 3, kMaterialCaster},
      {false, true, kBlendMask, 1, kMaterialReceiver},
      {false, false, kBlendCopy, 0, kMaterialDefaultFlags},
  };
  for (const auto& c : cases) {
    ReleaseModels();
    CXFileExtend extend;
    extend.entries.push_back(Block(kExtendTextureBlock, "smp01_floor.png", kBlendMask, 1, kMaterialReceiver));
    extend.entries.push_back(Block(kExtendMaterialBlock, "floor", kBlendAlpha, 3, kMaterialCaster));
    extend.entries.push_back(Block(kExtendMaterialBlock, "other", kBlendAdd, 5, 0));
    // Renaming a block makes it miss while the list keeps its length and order. In the second row
    // only the material block is renamed, so the texture block applies; in the third both are,
    // which leaves the defaults.
    if (!c.byMaterial) extend.entries[1].name = "stone";
    if (!c.byTexture) extend.entries[0].name = "stone.png";
    SFieldLoadContext context;
    context.extend = &extend;
    SModelSubset* subset = FirstSubset(LoadPart("05a", context));
    ASSERT_NE(ExtendOf(subset), nullptr);
    EXPECT_EQ(subset->group, c.group) << c.byMaterial << c.byTexture;
    EXPECT_EQ(subset->sublayer, c.layer) << c.byMaterial << c.byTexture;
    EXPECT_EQ(subset->passMask, c.mask) << c.byMaterial << c.byTexture;
    EXPECT_EQ(ExtendOf(subset)->group, c.group);
  }
}

TEST_F(FieldMaterialSetup, WaterGathersItsPlaneOnlyWithPixelShaders) {
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(PartPath("water01a").c_str());
  ASSERT_NE(extend, nullptr);
  SFieldLoadContext context;
  context.extend = extend.get();
  CModel* model = LoadPart("water01a", context);
  SModelSubset* subset = FirstSubset(model);
  ASSERT_NE(ExtendOf(subset), nullptr);
  // No "@normalmap": water, but without the underwater view.
  EXPECT_EQ(context.flags, kMaterialWater);
  EXPECT_NE(subset->passMask & kMaterialWaterUnderside, 0u);
  D3DXVECTOR3 low, high;
  ASSERT_EQ(ComputeSubsetBounds(Container(model), subset->vertices, &low, &high), S_OK);
  EXPECT_EQ(context.water_count, 1u);
  // With a count of 1 the sums are this subset's own values, so they can be compared directly: sum
  // a holds the centre at the top height, sum b the centre at the bottom height.
  EXPECT_EQ(context.water_sum_a.y, high.y);
  EXPECT_EQ(context.water_sum_b.y, low.y);
  EXPECT_EQ(context.water_sum_a.x, subset->centre.x);
  EXPECT_EQ(context.water_sum_b.z, subset->centre.z);
  EXPECT_EQ(context.water_normal.y, 1.0f);

  ReleaseModels();
  // The same part and blocks are loaded again, so the lost underside bit and the water count of 0
  // can only come from the missing pixel shaders.
  pixelShader2_ = false;
  SFieldLoadContext plain;
  plain.extend = extend.get();
  SModelSubset* without = FirstSubset(LoadPart("water01a", plain));
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(plain.flags, kMaterialWater);
  EXPECT_EQ(without->passMask & kMaterialWaterUnderside, 0u);
  EXPECT_EQ(plain.water_count, 0u);
}

// Despite their names, the y parts of the sums are not added up: a keeps the highest top and b the
// lowest bottom. For a part lying between -100 and 100, the first row's earlier values both stay,
// while in the second row the part's own heights replace both.
TEST_F(FieldMaterialSetup, WaterTopsAreTheHighestAndLowestWhateverTheOrder) {
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(PartPath("water01a").c_str());
  ASSERT_NE(extend, nullptr);
  const struct {
    float top, bottom;
  } earlier[] = {{100.0f, -100.0f}, {-100.0f, 100.0f}};
  float top = 0.0f, bottom = 0.0f;
  for (const auto& e : earlier) {
    ReleaseModels();
    SFieldLoadContext context;
    context.extend = extend.get();
    // Starting at 1 makes the seeded heights count as an earlier water subset. At 0 there would be
    // nothing to compare the new heights with.
    context.water_count = 1;
    context.water_sum_a.y = e.top;
    context.water_sum_b.y = e.bottom;
    CModel* model = LoadPart("water01a", context);
    D3DXVECTOR3 low, high;
    ASSERT_EQ(ComputeSubsetBounds(Container(model), FirstSubset(model)->vertices, &low, &high), S_OK);
    top = high.y;
    bottom = low.y;
    EXPECT_EQ(context.water_sum_a.y, std::max(e.top, top));
    EXPECT_EQ(context.water_sum_b.y, std::min(e.bottom, bottom));
    EXPECT_EQ(context.water_count, 2u);
  }
}

TEST_F(FieldMaterialSetup, FadingSubsetKeepsItsBoxAndMaterialAlpha) {
  CXFileExtend extend;
  extend.entries.push_back(Block(kExtendMaterialBlock, "water", kBlendCopy, 0, kMaterialTrans | kMaterialReceiver));
  SFieldLoadContext context;
  context.extend = &extend;
  CModel* model = LoadPart("water01a", context);
  SModelSubset* subset = FirstSubset(model);
  const SFieldMaterialExtend* e = ExtendOf(subset);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(context.flags & kMaterialTrans, kMaterialTrans);
  EXPECT_TRUE(subset->perFrame);
  // The count is 2 because the box is kept as two corners, the low one and then the high one.
  EXPECT_EQ(e->trans_count, 2);
  EXPECT_FLOAT_EQ(e->trans_material_alpha, 0.8f);
  D3DXVECTOR3 box[2];
  ASSERT_EQ(ComputeSubsetBounds(Container(model), subset->vertices, &box[0], &box[1]), S_OK);
  // draw_state is compared as raw bytes, 2 corners of 3 floats or 24 bytes, so the corners must
  // match bit for bit and in this order.
  EXPECT_EQ(std::memcmp(e->draw_state, box, sizeof box), 0);
}

TEST_F(FieldMaterialSetup, NormalMapAddsTangentFramesOnlyWithPixelShaders) {
  for (const bool shaders : {true, false}) {
    ReleaseModels();
    pixelShader2_ = shaders;
    CXFileExtend extend;
    extend.entries.push_back(
        Block(kExtendMaterialBlock, "floor", kBlendCopy, 0, kMaterialSolid | kMaterialNormalMap | kMaterialMulti));
    SFieldLoadContext context;
    context.extend = &extend;
    CModel* model = LoadPart("05a", context);
    ID3DXMesh* mesh = Container(model)->MeshData.pMesh;
    // FindDeclElement returns a byte offset and a negative number when the element is absent. An
    // offset of 0 is a valid find, hence the test for >= 0.
    EXPECT_EQ(FindDeclElement(mesh, D3DDECLUSAGE_TANGENT, 0) >= 0, shaders);
    EXPECT_EQ(FindDeclElement(mesh, D3DDECLUSAGE_BINORMAL, 0) >= 0, shaders);
    EXPECT_GE(FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0), 0);
    EXPECT_EQ(context.flags & kMaterialNormalMap, shaders ? kMaterialNormalMap : 0u);
    // kMaterialMulti is not tied to pixel shaders, so it has to reach the context in both rounds;
    // only the normal-map bit may go.
    EXPECT_EQ(context.flags & kMaterialMulti, kMaterialMulti);
  }
}

// The name has no digits right before its extension, so the frames count from 0: smp01_floor0.png,
// smp01_floor1.png and smp01_floor2.png. The "01" in the middle plays no part. The first two are
// copied into place and the third is left out.
TEST_F(FieldMaterialSetup, AnimationFramesLoadBesideTheTextureAndMissingOnesStayEmpty) {
  const std::filesystem::path folder = folder_.path() / "program" / "mesh" / "map" / "STAGE";
  std::filesystem::path floor;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string() == "smp01_floor.png") floor = entry.path();
  }
  ASSERT_FALSE(floor.empty());
  std::filesystem::copy_file(floor, folder / "smp01_floor0.png");
  std::filesystem::copy_file(floor, folder / "smp01_floor1.png");
  CXFileExtend extend;
  SMaterialExtendEntry entry = Block(kExtendTextureBlock, "smp01_floor.png", kBlendCopy, 0, kMaterialSolid);
  // The length of this list sets how many frames are looked for. The null entries are slots to
  // fill, and a frame that is not found keeps its null instead of shortening the list.
  entry.common.anime_textures.assign(3, nullptr);
  entry.common.anime_value = 1.0f;
  extend.entries.push_back(entry);
  SFieldLoadContext context;
  context.extend = &extend;
  const SFieldMaterialExtend* e = ExtendOf(FirstSubset(LoadPart("05a", context)));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->anime_textures.size(), 3u);
  EXPECT_NE(e->anime_textures[0], nullptr);
  EXPECT_NE(e->anime_textures[1], nullptr);
  EXPECT_EQ(e->anime_textures[2], nullptr);
}

}  // namespace
}  // namespace field_test
