// Drawing a two-subset mesh through the device: each DrawSubset covers its own faces only.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/mesh/d3dx_mesh.h"
#include "tests/platform/gfx_window_fixture.h"

namespace {

constexpr int kSize = 16;
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

class MeshDraw : public gfx_test::GfxWindowTest {
 protected:
  MeshDraw() : GfxWindowTest(kSize, kSize) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GfxWindowTest::SetUp());
    D3DPRESENT_PARAMETERS params = LockableWindowed(D3DFMT_D16);
    ASSERT_EQ(CreateDeviceOnWindow(&params), D3D_OK);
  }

  // Left half red (subset 0), right half green (subset 1), corners pixel-aligned.
  ComPtr<ID3DXMesh> TwoHalves() {
    const float e = -0.5f, m = kSize / 2 - 0.5f, f = kSize - 0.5f;
    const ScreenVertex vertices[8] = {
        {e, e, 0, 1, kRed},   {m, e, 0, 1, kRed},   {m, f, 0, 1, kRed},   {e, f, 0, 1, kRed},
        {m, e, 0, 1, kGreen}, {f, e, 0, 1, kGreen}, {f, f, 0, 1, kGreen}, {m, f, 0, 1, kGreen}};
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    ComPtr<ID3DXMesh> mesh;
    EXPECT_EQ(D3DXCreateMeshFVF(4, 8, D3DXMESH_MANAGED, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                device_.get(), mesh.put()),
              D3D_OK);
    void* data = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_DISCARD, &data);
    std::memcpy(data, vertices, sizeof vertices);
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(D3DLOCK_DISCARD, &data);
    std::memcpy(data, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    uint32_t* ids = nullptr;
    mesh->LockAttributeBuffer(0, &ids);
    const uint32_t subsets[4] = {0, 0, 1, 1};
    std::memcpy(ids, subsets, sizeof subsets);
    mesh->UnlockAttributeBuffer();
    return mesh;
  }

  std::vector<uint32_t> Draw(ID3DXMesh* mesh, std::vector<uint32_t> subsets) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    for (uint32_t subset : subsets) EXPECT_EQ(mesh->DrawSubset(subset), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    std::vector<uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_.get());
    pixels.resize(kSize * kSize);
    return pixels;
  }

  static uint32_t Rgb(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[y * kSize + x] & 0xFFFFFF;
  }
};

TEST_F(MeshDraw, EachSubsetDrawsItsOwnFaces) {
  ComPtr<ID3DXMesh> mesh = TwoHalves();
  std::vector<uint32_t> pixels = Draw(mesh.get(), {1});
  EXPECT_EQ(Rgb(pixels, 0, 0), 0u);
  EXPECT_EQ(Rgb(pixels, kSize / 2 - 1, kSize - 1), 0u);
  EXPECT_EQ(Rgb(pixels, kSize / 2, 0), 0x00FF00u);
  EXPECT_EQ(Rgb(pixels, kSize - 1, kSize - 1), 0x00FF00u);

  pixels = Draw(mesh.get(), {0, 1, 7});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      EXPECT_EQ(Rgb(pixels, x, y), x < kSize / 2 ? 0xFF0000u : 0x00FF00u) << x << "," << y;
}

// The device draws the mesh from buffers of its own: what a lock writes after a draw must reach
// the next draw, and a read-only lock changes nothing.
TEST_F(MeshDraw, VerticesAndIndicesWrittenBetweenDrawsShowInTheNextDraw) {
  ComPtr<ID3DXMesh> mesh = TwoHalves();
  ASSERT_EQ(Rgb(Draw(mesh.get(), {0}), 0, 0), 0xFF0000u);

  ScreenVertex* vertices = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)), D3D_OK);
  for (int i = 0; i < 4; ++i) vertices[i].colour = 0xFF0000FF;
  mesh->UnlockVertexBuffer();
  std::vector<uint32_t> pixels = Draw(mesh.get(), {0});
  EXPECT_EQ(Rgb(pixels, 0, 0), 0x0000FFu);
  EXPECT_EQ(Rgb(pixels, kSize - 1, 0), 0u);

  // Subset 0's faces now take the right half's vertices.
  uint16_t* indices = nullptr;
  ASSERT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&indices)), D3D_OK);
  for (int i = 0; i < 6; ++i) indices[i] = static_cast<uint16_t>(indices[i] + 4);
  mesh->UnlockIndexBuffer();
  uint32_t* ids = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(0, &ids), D3D_OK);
  mesh->UnlockAttributeBuffer();  // the ranges are taken again from the indices
  pixels = Draw(mesh.get(), {0});
  EXPECT_EQ(Rgb(pixels, 0, 0), 0u);
  EXPECT_EQ(Rgb(pixels, kSize - 1, kSize - 1), 0x00FF00u);

  const void* read = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, const_cast<void**>(&read)), D3D_OK);
  mesh->UnlockVertexBuffer();
  EXPECT_EQ(Draw(mesh.get(), {0}), pixels);
}

// Indices rewritten past their range's vertex span without the ranges being taken again are
// refused, as they were before the draw read device buffers: nothing outside the span is read.
TEST_F(MeshDraw, IndicesOutsideTheirRangeAreRefused) {
  ComPtr<ID3DXMesh> mesh = TwoHalves();
  uint16_t* indices = nullptr;
  ASSERT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&indices)), D3D_OK);
  indices[0] = 5;
  mesh->UnlockIndexBuffer();
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(mesh->DrawSubset(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
}

TEST_F(MeshDraw, AWideIndexCloneDrawsTheSame) {
  ComPtr<ID3DXMesh> mesh = TwoHalves();
  ComPtr<ID3DXMesh> wide;
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_32BIT | D3DXMESH_SYSTEMMEM, mesh->GetFVF(), device_.get(),
                               wide.put()),
            D3D_OK);
  EXPECT_EQ(Draw(wide.get(), {0, 1}), Draw(mesh.get(), {0, 1}));
  // A mesh made without a device has nothing to draw with.
  ComPtr<ID3DXMesh> detached;
  ASSERT_EQ(mesh->CloneMeshFVF(0, mesh->GetFVF(), nullptr, detached.put()), D3D_OK);
  EXPECT_EQ(detached->DrawSubset(0), D3DERR_INVALIDCALL);
}

}  // namespace
