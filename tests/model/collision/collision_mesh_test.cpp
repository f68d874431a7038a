// Face and outline data derived from collision meshes, the current mesh, and the refusal of
// meshes that no walker could use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "model/collision/collision_log.h"
#include "tests/model/collision/collision_fixture.h"
#include "vlib/log.h"

namespace collision_test {
namespace {

using ::testing::HasSubstr;

constexpr const char* kGrey = "material grey 0.5 0.5 0.5 1\n";

TEST_F(CollisionTest, ASingleTriangleIsOneOutlineOfThreeRoomCorners) {
  testing::internal::CaptureStderr();
  // The corners run (0,0), (0,1), (1,0) in x and z, clockwise from above, so the normal points up
  // and the face counts as floor.
  const CollisionPtr mesh = Load("one", std::string(kGrey) + "triangle 0 0 0 0 0 1 1 0 0 0\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->FaceCount(), 1u);
  EXPECT_NEAR(mesh->faceInfos[0].normal.y, 1.0f, 1e-6f);
  EXPECT_EQ(mesh->floorFacesByMaterial.at(0), std::vector<uint16_t>{0});
  // Edge 0 runs along x = 0: its normal points into the face.
  EXPECT_NEAR(mesh->faceInfos[0].edgeNormal[0].x, 1.0f, 1e-6f);
  // The outline is a ring over the three vertices: for v = 2, next wraps to 0 and previous is 1.
  // Each point also names the edge that starts at it.
  for (uint16_t v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    const SPointInfo& point = mesh->pointInfos[v];
    EXPECT_EQ(point.next, (v + 1) % 3);
    EXPECT_EQ(point.previous, (v + 2) % 3);
    EXPECT_EQ(point.edge, v);
    EXPECT_GT(point.cornerValue, 0.0f);
  }
  // Vertex 0 is the right angle between the edges along x = 0 and z = 0, which gives exactly 1;
  // the two sharper corners are checked only for their sign.
  EXPECT_NEAR(mesh->pointInfos[0].cornerValue, 1.0f, 1e-6f);
}

TEST_F(CollisionTest, TheCornersOfAHoleArePostsAndTheOuterCornersAreRoomCorners) {
  std::string body = kGrey;
  // Eight unit quads surround the missing middle one, leaving a hole from (1, 1) to (2, 2). Every
  // one of the 16 grid points then lies on either the outer outline or the hole's.
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 3; ++z)
      if (x != 1 || z != 1)
        body += "quad " + std::to_string(x) + " " + std::to_string(z) + " " + std::to_string(x + 1) + " " +
                std::to_string(z + 1) + " 0 0\n";
  testing::internal::CaptureStderr();
  const CollisionPtr mesh = Load("hole", body);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(mesh);
  int posts = 0, roomCorners = 0;
  for (size_t v = 0; v < mesh->positions.size(); ++v) {
    const D3DXVECTOR3& p = mesh->positions[v];
    const float value = mesh->pointInfos[v].cornerValue;
    // Exact float comparison works here because the coordinates are small whole numbers.
    const bool holeCorner = (p.x == 1 || p.x == 2) && (p.z == 1 || p.z == 2);
    const bool outerCorner = (p.x == 0 || p.x == 3) && (p.z == 0 || p.z == 3);
    if (holeCorner) {
      EXPECT_LT(value, 0.0f) << p.x << " " << p.z;
      ++posts;
    } else if (outerCorner) {
      EXPECT_GT(value, 0.0f) << p.x << " " << p.z;
      ++roomCorners;
    } else {
      EXPECT_EQ(value, 0.0f) << p.x << " " << p.z;  // straight on along a wall
    }
  }
  // Three quads meet at each hole corner, so a count of 4 also shows that their coincident
  // vertices were merged into one; unmerged copies would be counted again.
  EXPECT_EQ(posts, 4);
  EXPECT_EQ(roomCorners, 4);
}

TEST_F(CollisionTest, TheLatestMeshIsCurrentUntilItIsReleased) {
  CollisionPtr first = Load("first", std::string(kGrey) + "quad 0 0 1 1 0 0\n");
  CollisionPtr second = Load("second", std::string(kGrey) + "quad 0 0 1 1 0 0\n");
  EXPECT_EQ(CurrentCollisionMesh(), second.get());
  EXPECT_EQ(second->name, "mesh\\second.x");
  second.reset();
  // Releasing the latest mesh makes the earlier one current again, so the meshes behave like a
  // stack here.
  EXPECT_EQ(CurrentCollisionMesh(), first.get());
  first->AddRef();
  // Release returns the references left. The 1 is the reference held by first, so the mesh lives
  // on until the reset below.
  EXPECT_EQ(first->Release(), 1);
  first.reset();
  EXPECT_EQ(CurrentCollisionMesh(), nullptr);
}

TEST_F(CollisionTest, AFileThatCannotBeReadOrUnderstoodLoadsNothing) {
  // The mesh announces 70000 vertices but supplies a single one, so the file exists and opens but
  // its contents cannot be parsed.
  folder_.write("mesh/damaged.x", "xof 0303txt 0032\nMesh m { 70000; 1;2;3;; }");
  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"mesh\\missing.x", "Collision: Collision_Load: loading error. mesh\\missing.x\r\n"},
      {"mesh\\damaged.x", "Collision: Collision_Load: "},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.path);
    // The fixture's own address serves as a non-null starting value that is never dereferenced.
    // Starting from null, the check below could not tell whether a failed load clears the caller's
    // pointer.
    CollisionMesh* mesh = reinterpret_cast<CollisionMesh*>(this);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FAILED(Collision_Load(&mesh, bad.path)));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(bad.line));
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(CurrentCollisionMesh(), nullptr);
  }
}

// A mesh made in memory with the given indices and attribute ranges.
ComPtr<ID3DXMesh> MeshOf(uint32_t options, uint32_t vertices, const std::vector<uint32_t>& indices,
                         const std::vector<D3DXATTRIBUTERANGE>& ranges) {
  ComPtr<ID3DXMesh> mesh;
  EXPECT_EQ(D3DXCreateMeshFVF(static_cast<uint32_t>(indices.size() / 3), vertices, options, D3DFVF_XYZ, nullptr,
                              mesh.put()),
            D3D_OK);
  float* positions = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&positions));
  for (uint32_t v = 0; v < vertices; ++v) {
    // Vertices fill a grid two wide: 0 is at (0, 0), 1 at (1, 0) and 2 at (0, 1) in x and z.
    // Indices 0, 2, 1 therefore form an upward-facing triangle, like the one in the first test.
    positions[v * 3] = static_cast<float>(v % 2);
    positions[v * 3 + 1] = 0.0f;
    positions[v * 3 + 2] = static_cast<float>(v / 2);
  }
  mesh->UnlockVertexBuffer();
  void* data = nullptr;
  mesh->LockIndexBuffer(0, &data);
  for (size_t i = 0; i < indices.size(); ++i) {
    // The element width of the locked index buffer follows the creation option, so writing with
    // the wrong type would scramble the indices.
    if (options & D3DXMESH_32BIT) static_cast<uint32_t*>(data)[i] = indices[i];
    else static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(indices[i]);
  }
  mesh->UnlockIndexBuffer();
  if (!ranges.empty()) mesh->SetAttributeTable(ranges.data(), static_cast<uint32_t>(ranges.size()));
  return mesh;
}

TEST_F(CollisionTest, MeshesNoWalkerCouldUseAreRefusedAndLeaveNothing) {
  D3DXMATERIAL grey{};
  grey.MatD3D.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
  // Each case breaks one thing. Index 7 exceeds the three vertices. Index 0x10001 does exist among
  // 0x10002 vertices, but cut to 16 bits it would become 1 and silently name another vertex. The
  // last case's range uses attribute 3 where only one material is supplied.
  const struct {
    const char* what;
    uint32_t options;
    uint32_t vertices;
    std::vector<uint32_t> indices;
    std::vector<D3DXATTRIBUTERANGE> ranges;
    bool withMaterial;
    std::vector<std::string> lines;
  } cases[] = {
      {"no materials", D3DXMESH_SYSTEMMEM, 3, {0, 2, 1}, {}, false,
       {"Collision: CreateFaceInfo: error.", "Collision: CreatePointInfo: error."}},
      {"an index past the vertices", D3DXMESH_SYSTEMMEM, 3, {0, 2, 7}, {}, true,
       {"Collision: SetCollisionFromMesh: invalid mesh-data."}},
      {"indices past 16 bits", D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, 0x10002, {0, 2, 0x10001}, {}, true,
       {"Collision: SetCollisionFromMesh: invalid mesh-data."}},
      {"a range naming a missing material", D3DXMESH_SYSTEMMEM, 3, {0, 2, 1}, {{3, 0, 1, 0, 3}}, true,
       {"Collision: CreateFaceInfo: error."}},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.what);
    const ComPtr<ID3DXMesh> source = MeshOf(bad.options, bad.vertices, bad.indices, bad.ranges);
    CollisionPtr mesh(new CollisionMesh);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetCollisionFromMesh(mesh.get(), source.get(), bad.withMaterial ? &grey : nullptr, bad.withMaterial),
              E_FAIL);
    const std::string log = testing::internal::GetCapturedStderr();
    for (const std::string& line : bad.lines) EXPECT_THAT(log, HasSubstr(line));
    // A refusal has to empty the mesh again, even when it comes as late as the face or point data,
    // so that no half-built state is left to walk on.
    EXPECT_TRUE(mesh->indices.empty());
    EXPECT_TRUE(mesh->faceInfos.empty());
    EXPECT_TRUE(mesh->pointInfos.empty());
    SWalker walker = Walker(0.1f);
    // The point lies inside the triangle 0, 2, 1, since 0.2 + 0.5 is below 1. There, -1 means that
    // the mesh holds no faces, not that the walker missed the floor.
    EXPECT_EQ(PlaceWalker(mesh.get(), &walker, D3DXVECTOR3(0.2f, 0.0f, 0.5f)), -1);
  }
}

TEST_F(CollisionTest, ALongMessageIsCutBeforeTheCharacterThatDoesNotFit) {
  // Two single bytes, then double-byte characters: the 4095 bytes the buffer holds end in the
  // lead byte of one, which must go with it.
  std::string text = "xx";
  for (int i = 0; i < 3000; ++i) text += "表";
  testing::internal::CaptureStderr();
  LogPrintfBuffered("%s", text.c_str());
  const std::string logged = testing::internal::GetCapturedStderr();
  std::string expected = "xx";
  // With a capacity of 4096, (4096 - 2) / 2 - 1 gives 2046 characters. Together with "xx" they
  // take 4094 bytes, and the 4095th would be the lone lead byte that is dropped.
  for (unsigned i = 0; i < (kCollisionLogCapacity - 2) / 2 - 1; ++i) expected += "\xe8\xa1\xa8";  // 表 in UTF-8
  EXPECT_EQ(logged.substr(0, logged.find_first_of("\r\n")), expected);
}

}  // namespace
}  // namespace collision_test
