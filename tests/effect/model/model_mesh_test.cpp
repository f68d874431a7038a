// The generated meshes: the cell indices of the grid, the vertices of the sphere and tube
// builders, and the row gradients written into them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "vlib/math/ease_functions.h"
#include "tests/effect/model/mesh_device_test.h"

namespace {

using namespace efEffect;
using effect_test::MeshDeviceTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Builds meshes with the grid, sphere and cylinder builders and reads the vertex and index buffers
// back to compare them with worked values. Sphere and cylinder share the grid's layout: slices + 1
// vertices per row, rows from top to bottom, the last column repeating the first position to close
// the texture. Gradients then write one colour or alpha per row into an existing mesh. The tests
// also pin down refusals, which must leave the mesh as it was, and what a resize keeps.
constexpr float kPi = 3.14159265f;

class ModelMeshTest : public MeshDeviceTest {};

void ExpectVertex(const SModelVertex& v, float x, float y, float z, float u, float tv, uint32_t colour) {
  // Positions come from sines and cosines and get a tolerance; texture coordinates and colour must
  // match exactly.
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
  EXPECT_EQ(v.u, u);
  EXPECT_EQ(v.v, tv);
  EXPECT_EQ(v.colour, colour);
}

}  // namespace

TEST_F(ModelMeshTest, AGridIndexesTwoTrianglesPerCellRowByRow) {
  C3DModel model;
  ASSERT_TRUE(model.CreateGrid(2, 2));
  EXPECT_EQ(model.buffers->vertices.count, 9u);
  EXPECT_EQ(model.buffers->vertices.format, 0x142u);
  EXPECT_EQ(model.buffers->vertices.stride, 24u);
  EXPECT_EQ(model.buffers->indices.format, 101u);
  EXPECT_EQ(model.buffers->indices.stride, 2u);
  // With three vertices per row, the cell at vertex i uses i, i + 1, i + 3 and then i + 1, i + 4,
  // i + 3. Vertex 2 ends its row, so the next cell starts at 3.
  EXPECT_THAT(Indices(model), ElementsAreArray<uint16_t>({0, 1, 3, 1, 4, 3,  //
                                                          1, 2, 4, 2, 5, 4,  //
                                                          3, 4, 6, 4, 7, 6,  //
                                                          4, 5, 7, 5, 8, 7}));

  ASSERT_TRUE(model.CreateGrid(32, 1));
  EXPECT_EQ(model.buffers->vertices.count, 66u);
  const std::vector<uint16_t> ring = Indices(model);
  ASSERT_EQ(ring.size(), 192u);
  EXPECT_THAT(std::vector<uint16_t>(ring.begin(), ring.begin() + 6), ElementsAre(0, 1, 33, 1, 34, 33));
  EXPECT_THAT(std::vector<uint16_t>(ring.end() - 6, ring.end()), ElementsAre(31, 32, 64, 32, 65, 64));
}

TEST_F(ModelMeshTest, AGridBeyondSixteenBitIndicesIsRefusedAndTheMeshKept) {
  C3DModel model;
  ASSERT_TRUE(model.CreateGrid(255, 255));  // 65536 vertices: index 65535 is still reached
  const std::vector<uint16_t> indices = Indices(model);
  ASSERT_EQ(indices.size(), 6u * 255 * 255);
  // The last cell ends with its lower right and then its lower left corner, so the highest index
  // is the second to last.
  EXPECT_EQ(indices[indices.size() - 2], 65535);
  const SModelBuffers* kept = model.buffers.get();
  // 257 x 256 = 65792 vertices would need indices above 65535.
  EXPECT_FALSE(model.CreateGrid(256, 255));
  // Adding 1 to these counts wraps to 0 in 32 bits, so a check on the wrapped product alone would
  // let them through.
  EXPECT_FALSE(model.CreateGrid(0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_EQ(model.buffers.get(), kept);
  EXPECT_EQ(model.slices, 255u);
  EXPECT_EQ(model.rows, 255u);
}

TEST_F(ModelMeshTest, ASphereRunsFromPoleToPoleStartingAtMinusZ) {
  C3DModel model;
  // The builder writes the model's current colour into the vertices, so it must be set beforehand.
  model.colour = 0x80402010;
  ASSERT_TRUE(model.CreateSphere(4, 2, 0.0f, kPi));
  const std::vector<SModelVertex> v = Vertices(model);
  ASSERT_EQ(v.size(), 15u);
  struct Expected {
    size_t index;
    float x, y, z, u, v;
  };
  // Four slices give five vertices per row, so index 5 starts the equator and 10 the bottom row. A
  // pole row repeats one position with its own u per column, which is why index 12 has u = 0.5.
  const Expected table[] = {
      {0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},      // top pole
      {5, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f},      // equator, u = 0: alpha = -pi/2, theta = pi
      {6, -1.0f, 0.0f, 0.0f, 0.25f, 0.5f},    // alpha = 0
      {7, 0.0f, 0.0f, -1.0f, 0.5f, 0.5f},     // alpha = pi/2
      {9, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f},      // the seam repeats the first column
      {12, 0.0f, -1.0f, 0.0f, 0.5f, 1.0f},    // bottom pole
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.index);
    ExpectVertex(v[e.index], e.x, e.y, e.z, e.u, e.v, 0x80402010);
  }

  ASSERT_TRUE(model.CreateSphere(4, 1, 0.0f, kPi / 2));  // the upper dome ends at the rim
  // The texture's v spans the arc that is built, so the rim of a half sphere gets 1, where the
  // full sphere's equator has 0.5.
  ExpectVertex(Vertices(model)[5], 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0x80402010);
}

TEST_F(ModelMeshTest, ACylinderNarrowsFromItsBottomRingToItsTopRing) {
  C3DModel model;
  // The second argument is the top radius at height 1, the third the bottom radius at height 0.
  // The first column lies at -z, and a quarter of u leads to +x.
  ASSERT_TRUE(model.CreateCylinder(4, 1.0f, 2.0f));
  const std::vector<SModelVertex> v = Vertices(model);
  ASSERT_EQ(v.size(), 10u);
  EXPECT_EQ(model.rows, 1u);
  ExpectVertex(v[0], 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0xFFFFFFFF);
  ExpectVertex(v[1], 1.0f, 1.0f, 0.0f, 0.25f, 0.0f, 0xFFFFFFFF);
  ExpectVertex(v[5], 0.0f, 0.0f, -2.0f, 0.0f, 1.0f, 0xFFFFFFFF);
  ExpectVertex(v[7], 0.0f, 0.0f, 2.0f, 0.5f, 1.0f, 0xFFFFFFFF);
  EXPECT_EQ(Indices(model).size(), 24u);
}

TEST_F(ModelMeshTest, ColourGradientsMixRowByRowAndClampEachChannel) {
  struct Case {
    float_color_t a, b;
    std::vector<uint32_t> rows;  // top to bottom
  };
  // Channels are mixed before they are clamped. In the third case red runs from 1.5 to -1.0 and is
  // 0.25 in the middle, giving 0x40; clamping the ends first would give 0.5 and 0x80.
  const Case cases[] = {
      {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.5f}, {0xFFFF0000, 0xBF800080, 0x800000FF}},
      {{0.2f, 0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f, 0.2f}, {0x33333333, 0x33333333, 0x33333333}},
      // trunc(x 255 + 0.5), with 1 and above 255, 0 and below 0.
      {{1.5f, -0.5f, 0.0019f, 1.0f}, {-1.0f, 2.0f, 0.0021f, 1.0f}, {0xFFFF0000, 0xFF40BF01, 0xFF00FF01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows[1]);
    C3DModel model;
    ASSERT_TRUE(model.CreateGrid(1, 2));
    ASSERT_TRUE(model.SetColorGradient(c.a, c.b, EaseLinear));
    EXPECT_THAT(Colours(model), ElementsAre(c.rows[0], c.rows[0], c.rows[1], c.rows[1], c.rows[2], c.rows[2]));
    // The model's single colour takes on that of the top row.
    EXPECT_EQ(model.colour, c.rows[0]);
  }
}

TEST_F(ModelMeshTest, AlphaGradientsCutTowardZeroAndKeepTheColours) {
  C3DModel model;
  ASSERT_TRUE(model.CreateGrid(0, 4));
  ASSERT_TRUE(model.FillColor(0x12345678));
  ASSERT_TRUE(model.SetAlphaGradient(255, 0, EaseLinear));
  // The offset from the first alpha is cut, not the result: at a quarter, -63.75 becomes -63, and
  // 255 - 63 = 192 or 0xC0.
  EXPECT_THAT(Colours(model), ElementsAre(0xFF345678, 0xC0345678, 0x80345678, 0x40345678, 0x00345678));

  ASSERT_TRUE(model.SetAlphaGradient(-100, 500, EaseSqrt));  // the ends clamped
  // The square root of 0.25 is 0.5, so the second row gets -100 + 600 x 0.5 = 200, or 0xC8. This
  // shows that the range is applied to the mixed value, since ends limited to 0 and 255 beforehand
  // would give 127.
  EXPECT_THAT(Colours(model), ElementsAre(0x00345678, 0xC8345678, 0xFF345678, 0xFF345678, 0xFF345678));
  EXPECT_EQ(model.colour, 0x12345678u);

  ASSERT_TRUE(model.FillAlpha(300));
  EXPECT_THAT(Colours(model), ::testing::Each(0xFF345678u));
}

TEST_F(ModelMeshTest, WithoutAMeshNothingIsWrittenOrDrawn) {
  C3DModel model;
  EXPECT_FALSE(model.FillColor(0xFF00FF00));
  EXPECT_FALSE(model.SetAlphaGradient(0, 255, EaseLinear));
  // A failed fill must not record its colour; the model keeps its initial white.
  EXPECT_EQ(model.colour, 0xFFFFFFFFu);
  EXPECT_FALSE(model.Draw());
}

TEST_F(ModelMeshTest, ResizingKeepsTheVerticesThatStillFitAndACountOfZeroReleases) {
  SModelBuffers buffers;
  ASSERT_TRUE(buffers.Resize(4, 6));
  {
    // The inner block ends the lock before the buffers are resized.
    buffer_lock_t<IDirect3DVertexBuffer9> lock(buffers.vertices.buffer);
    ASSERT_TRUE(lock.locked());
    for (int i = 0; i < 4; ++i) lock.as<SModelVertex>()[i] = {static_cast<float>(i), 0.0f, 0.0f, 0u, 0.0f, 0.0f};
  }
  IDirect3DIndexBuffer9* indices = buffers.indices.buffer.get();
  ASSERT_TRUE(buffers.Resize(2, 6));
  EXPECT_EQ(buffers.indices.buffer.get(), indices);  // same count: the same buffer
  // Shrinking to 2 gave up vertices 2 and 3, so growing again can bring back just the first two.
  ASSERT_TRUE(buffers.Resize(5, 6));
  EXPECT_EQ(buffers.vertices.count, 5u);
  {
    buffer_lock_t<IDirect3DVertexBuffer9> lock(buffers.vertices.buffer);
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(lock.as<SModelVertex>()[0].x, 0.0f);
    EXPECT_EQ(lock.as<SModelVertex>()[1].x, 1.0f);
  }
  ASSERT_TRUE(buffers.Resize(0, 0));
  EXPECT_FALSE(buffers.vertices.buffer);
  EXPECT_FALSE(buffers.indices.buffer);
  EXPECT_EQ(buffers.vertices.count, 0u);
}
