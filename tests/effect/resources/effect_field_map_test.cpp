// An effect's field model: loaded by name with its box, shared by path unless asked not to, and
// faded as a whole or along y, walking the model only when the alpha changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effect/resources/effect_field_map.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/vertex_declaration_elements.h"
#include "tests/model/instance/model_instance_fixture.h"

namespace {

// Holds two field models side by side so that sharing can be seen, and reads or changes the first
// one's vertices directly in its buffer.
class EffectFieldMapTest : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
    ResetFieldRenderState();
  }
  // Both maps go before the field render resources, and the base fixture is torn down last,
  // undoing the setup in reverse.
  void TearDown() override {
    first_.Release();
    second_.Release();
    ReleaseFieldRenderResources();
    ResetFieldRenderState();
    ModelInstanceTest::TearDown();
  }

  // Searches depth first: a frame's own container, then its children, then its next sibling. A
  // null frame ends the search, so leaves need no special case.
  static D3DMesh* FirstContainer(D3DXFRAME* frame) {
    for (; frame != nullptr; frame = frame->pFrameSibling) {
      if (frame->pMeshContainer != nullptr) return static_cast<D3DMesh*>(frame->pMeshContainer);
      if (D3DMesh* below = FirstContainer(frame->pFrameFirstChild)) return below;
    }
    return nullptr;
  }

  // Needs the first map to be loaded, as the pointers on the way are not checked.
  D3DMesh* Container() { return FirstContainer(first_.map->model->object->rootFrame); }

  // Each vertex's alpha byte and y.
  std::vector<std::pair<uint32_t, float>> AlphasAndHeights() {
    ID3DXMesh* mesh = Container()->ColourMesh();
    // A negative offset means the mesh has no colour element; the list then comes back empty after
    // the failed expectation.
    const int32_t colour = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0);
    EXPECT_GE(colour, 0);
    std::vector<std::pair<uint32_t, float>> out;
    void* data = nullptr;
    if (colour < 0 || FAILED(mesh->LockVertexBuffer(0, &data))) return out;
    for (uint32_t i = 0; i < mesh->GetNumVertices(); ++i) {
      // The stride comes from the mesh, because adding colours changes the vertex size.
      const uint8_t* vertex = static_cast<uint8_t*>(data) + size_t{i} * mesh->GetNumBytesPerVertex();
      uint32_t argb;
      float position[3];
      // Copying the bytes avoids reading them through a pointer of another type; the position is
      // taken from the start of the vertex.
      std::memcpy(&argb, vertex + colour, sizeof argb);
      std::memcpy(position, vertex, sizeof position);
      out.emplace_back(argb >> 24, position[1]);
    }
    mesh->UnlockVertexBuffer();
    return out;
  }

  // Plants an alpha the fades would not leave there. If it is still present after a call, that
  // call did not rewrite the vertices.
  void PokeFirstAlpha(uint32_t alpha) {
    ID3DXMesh* mesh = Container()->ColourMesh();
    const int32_t colour = FindDeclElement(mesh, D3DDECLUSAGE_COLOR, 0);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, &data), S_OK);
    const uint32_t argb = (alpha << 24) | 0xFFFFFF;
    std::memcpy(static_cast<uint8_t*>(data) + colour, &argb, sizeof argb);
    mesh->UnlockVertexBuffer();
  }

  SEffectFieldMap first_;
  SEffectFieldMap second_;
};

TEST_F(EffectFieldMapTest, LoadsWithItsBoxAndSharesThePathUnlessToldNot) {
  ASSERT_TRUE(LoadEffectFieldMap(&first_, "plain", 20, false));
  ASSERT_NE(first_.map, nullptr);
  ASSERT_NE(first_.map->model, nullptr);
  EXPECT_LT(first_.boundsMin.y, first_.boundsMax.y);
  EXPECT_LT(first_.boundsMin.x, first_.boundsMax.x);

  ASSERT_TRUE(LoadEffectFieldMap(&second_, "plain", 20, false));
  // Sharing means the same map with a count of 2. Loading again into the second slot with the flag
  // set gives it a map of its own and drops its old reference, so the count returns to 1.
  EXPECT_EQ(second_.map, first_.map);
  EXPECT_EQ(first_.map->refCount, 2);
  ASSERT_TRUE(LoadEffectFieldMap(&second_, "plain", 20, true));
  EXPECT_NE(second_.map, first_.map);
  EXPECT_EQ(first_.map->refCount, 1);

  // A failed load also empties the slot, which held a map until now.
  EXPECT_FALSE(LoadEffectFieldMap(&second_, "absent", 20, false));
  EXPECT_EQ(second_.map, nullptr);
  // A name that climbs out of the folder is refused.
  EXPECT_FALSE(LoadEffectFieldMap(&second_, "..\\plain", 20, false));
}

TEST_F(EffectFieldMapTest, GradientAddsColoursOnceAndRunsAlongYWhileUniformAlphaStillWorksAfter) {
  ASSERT_TRUE(LoadEffectFieldMap(&first_, "plain", 20, false));
  ASSERT_LT(FindDeclElement(Container()->ColourMesh(), D3DDECLUSAGE_COLOR, 0), 0) << "the cube starts without colours";

  // The first value applies at the top of the box and the second at the bottom, so alpha runs from
  // 0 at the lowest y to 255 at the highest.
  first_.SetAlphaGradient(1.0f, 0.0f);
  EXPECT_EQ(first_.axis, 1);
  const float low = first_.boundsMin.y;
  const float high = first_.boundsMax.y;
  for (const auto& [alpha, y] : AlphasAndHeights()) {
    const float factor = (y - low) / (high - low);
    // The product is truncated, not rounded: a factor of 0.5 gives 127.
    EXPECT_EQ(alpha, static_cast<uint32_t>(255.0f * factor)) << y;
  }

  // The same gradient again walks nothing: a changed vertex stays changed.
  ASSERT_NO_FATAL_FAILURE(PokeFirstAlpha(0x11));
  first_.SetAlphaGradient(1.0f, 0.0f);
  EXPECT_EQ(AlphasAndHeights().front().first, 0x11u);

  // The uniform alpha must replace the gradient on every vertex: 255 x 0.5 = 127.5, cut to 127.
  first_.SetAlpha(0.5f);
  for (const auto& [alpha, y] : AlphasAndHeights()) EXPECT_EQ(alpha, 127u) << y;
  ASSERT_NO_FATAL_FAILURE(PokeFirstAlpha(0x22));
  first_.SetAlpha(0.5f);
  EXPECT_EQ(AlphasAndHeights().front().first, 0x22u) << "the same alpha walks nothing";

  // The reversed gradient leaves differing alphas behind, so the full alpha after it has to walk
  // the model again to bring every vertex to 255.
  first_.SetAlphaGradient(0.0f, 1.0f);
  first_.SetAlpha(1.0f);
  for (const auto& [alpha, y] : AlphasAndHeights()) EXPECT_EQ(alpha, 255u) << y;
}

}  // namespace
