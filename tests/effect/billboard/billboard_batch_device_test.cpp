// The batcher on a real device: hundreds of mixed billboards drawn in batches give the same pixels
// as the same billboards drawn one call each, and a layer's 257th quad opens a second draw call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/plane_2d.h"
#include "effect/billboard/primitive.h"
#include "effect/billboard/triangle.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_draw.h"
#include "effect/effect_layer_states.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"
#include "tests/effect/billboard/billboard_test_support.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

using billboard_test::Desc;
using namespace efEffect;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

class BillboardBatchDevice : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    effect_test::ResetEffectEngine();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    const D3DVIEWPORT9 viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    ASSERT_EQ(D3D_SetPerspective(0.8f, 1.5f, 1.0f, 100.0f), D3D_OK);
    const D3DXVECTOR3 eye(0.0f, 0.0f, -20.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3D_SetView(&eye, &at, &up);
    GetBillboardView().Update();
    ASSERT_NO_FATAL_FAILURE(MakeTexture(0xFFFF4020, 0xFF20C0FF, &striped_));
    ASSERT_NO_FATAL_FAILURE(MakeTexture(0xC0FFFFFF, 0xFF40FF40, &checked_));
  }
  void TearDown() override {
    effect_test::ResetEffectEngine();
    D3DTexture::ReleaseSlot(&striped_);
    D3DTexture::ReleaseSlot(&checked_);
    GetBillboardView() = SBillboardView{};
    HeadlessDeviceTest::TearDown();
  }

  // 16 x 8 with its left half one colour and its right half the other.
  void MakeTexture(uint32_t left, uint32_t right, D3DTexture** out) {
    ASSERT_EQ(CreateTexture(16, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, out), S_OK);
    const platform::win::RECT leftHalf = {0, 0, 8, 8}, rightHalf = {8, 0, 16, 8};
    ASSERT_EQ((*out)->ColorFill(&leftHalf, left), S_OK);
    ASSERT_EQ((*out)->ColorFill(&rightHalf, right), S_OK);
  }

  // Runs of nine billboards share a texture (or none).
  D3DTexture* TextureFor(int i) {
    const int run = i / 9 % 4;
    D3DTexture* texture = run == 3 ? nullptr : (run == 1 ? checked_ : striped_);
    if (texture != nullptr) texture->AddRef();
    return texture;
  }

  // Billboards of every screen and world kind, over each other at several depths, with textures
  // changing along the way.
  std::vector<CBillboard*> MakeScene(int count) {
    std::vector<CBillboard*> scene;
    for (int i = 0; i < count; ++i) {
      SBillboardDesc desc = Desc((i % 20 - 9.5f) * 1.1f, (i / 20 - 7.0f) * 0.8f, (i % 7) * 0.5f,
                                 (i % 2 ? 0xFF000000u : 0xC0000000u) | ((i * 37u % 256u) << 16) |
                                     ((i * 91u % 256u) << 8) | (i * 53u % 256u));
      desc.width = desc.height = 0.5f + (i % 5) * 0.1f;
      desc.rotation = i % 3 == 0 ? 0.3f * static_cast<float>(i % 11) : 0.0f;
      desc.pivotX = (i % 6 - 2.5f) * 0.3f;
      if (i % 8 == 5) {
        desc.uv[0] = desc.uv[1] = 0.25f;
        desc.uv[2] = desc.uv[3] = 2.0f;  // wraps
      }
      CBillboard* billboard;
      if (i % 17 == 0) {
        auto* triangle = new CTriangle(desc, 0, 10.0);
        triangle->corners[0] = D3DXVECTOR3(-0.6f, -0.5f, 0.0f);
        triangle->corners[1] = D3DXVECTOR3(0.6f, -0.5f, 0.0f);
        triangle->corners[2] = D3DXVECTOR3(0.0f, 0.7f, 0.0f);
        for (int c = 0; c < 3; ++c) {
          triangle->cornerColor[c] = 0xFFFFFFFFu >> (c * 8);
          triangle->cornerUV[c][0] = 0.3f * c;
        }
        billboard = triangle;
      } else if (i % 13 == 0) {
        billboard = new CPrimitive(desc, 0, true, D3DXVECTOR3(0.0f, 0.0f, -1.0f), 10.0);
      } else if (i % 10 == 0) {
        desc.position = D3DXVECTOR3(static_cast<float>(i * 7 % kWidth), static_cast<float>(i * 11 % kHeight), 0.3f);
        desc.width = desc.height = 3.0f;
        billboard = new C2DPlane(desc, 0, 10.0);
      } else {
        billboard = new CBillboard(desc, 0, 10.0);
      }
      billboard->texture = TextureFor(i);
      scene.push_back(billboard);
    }
    return scene;
  }

  std::vector<uint32_t> DrawBatched(int count) {
    for (CBillboard* billboard : MakeScene(count)) CVertexMgr::Add(billboard);
    UpdateEffects(0.0);
    Clear();
    device_->BeginScene();
    DrawEffects(0, kEffectAllGroups);
    device_->EndScene();
    return test_support::OpaqueBackBufferPixels(device_);
  }

  std::vector<uint32_t> DrawOneByOne(int count) {
    std::vector<std::unique_ptr<CBillboard>> scene;
    for (CBillboard* billboard : MakeScene(count)) scene.emplace_back(billboard);
    Clear();
    device_->BeginScene();
    {
      effect_layer_states_t states(0);
      const SavedSamplerState wrapU = SaveAndSetSamplerState(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
      const SavedSamplerState wrapV = SaveAndSetSamplerState(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
      device_->SetRenderState(D3DRS_ZENABLE, 1);
      device_->SetRenderState(D3DRS_LIGHTING, 0);
      D3DXMATRIX identity;
      D3DXMatrixIdentity(&identity);
      D3D_SetTransform(D3DTS_WORLD, &identity);
      for (const auto& billboard : scene) billboard->Draw();
      RestoreSamplerState(wrapV);
      RestoreSamplerState(wrapU);
    }
    device_->EndScene();
    return test_support::OpaqueBackBufferPixels(device_);
  }

  void Clear() { device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0); }

  D3DTexture* striped_ = nullptr;
  D3DTexture* checked_ = nullptr;
};

TEST_F(BillboardBatchDevice, BatchedBillboardsDrawTheSamePixelsAsSingleDraws) {
  const uint32_t callsBefore = g_billboardDrawCalls;
  const std::vector<uint32_t> batched = DrawBatched(300);
  const uint32_t calls = g_billboardDrawCalls - callsBefore;
  const std::vector<uint32_t> single = DrawOneByOne(300);
  ASSERT_EQ(batched.size(), static_cast<size_t>(kWidth * kHeight));
  ASSERT_EQ(batched, single);
  size_t lit = 0;
  for (uint32_t pixel : batched) lit += pixel != 0xFF000000u;
  EXPECT_GT(lit, batched.size() / 4) << "the scene covers the screen";
  EXPECT_GT(calls, 1u);
  EXPECT_LT(calls, 300u);
}

TEST_F(BillboardBatchDevice, TheLayersQuadAfter256OpensASecondDrawCall) {
  for (int count : {256, 257}) {
    SCOPED_TRACE(count);
    effect_test::ResetEffectEngine();
    for (int i = 0; i < count; ++i) {
      auto* billboard = new CBillboard(Desc((i % 16 - 8.0f), (i / 16 - 8.0f), 0.0f), 0, 10.0);
      billboard->texture = striped_;
      striped_->AddRef();
      CVertexMgr::Add(billboard);
    }
    UpdateEffects(0.0);
    const uint32_t before = g_billboardDrawCalls;
    device_->BeginScene();
    DrawEffects(0, kEffectAllGroups);
    device_->EndScene();
    EXPECT_EQ(g_billboardDrawCalls - before, count == 256 ? 1u : 2u);
  }
}

TEST_F(BillboardBatchDevice, ABillboardBehindTheCameraGivesNoVertices) {
  CBillboard behind(Desc(0.0f, 0.0f, -30.0f), 0, 1.0);
  behind.width = 100.0f;
  alignas(16) unsigned char vertices[4 * 32];
  EXPECT_EQ(behind.BuildVertices(vertices), 0);
  EXPECT_FALSE(behind.Draw());
  CBillboard ahead(Desc(0.0f, 0.0f, 0.0f), 0, 1.0);
  EXPECT_EQ(ahead.BuildVertices(vertices), 4);
}

TEST_F(BillboardBatchDevice, FogReachesBillboardsAndTrianglesAndLayerSixPremultiplies) {
  SBillboardView& view = GetBillboardView();
  view.fog.enabled = true;
  view.fog.mode = D3DFOG_LINEAR;
  view.fog.density = 0.0f;  // the start
  view.fog.end = 40.0f;     // the billboards stand 20 away: factor 0.5
  const uint32_t colour = 0x80FF8040;
  SScreenVertex vertices[4];

  CBillboard billboard(Desc(0.0f, 0.0f, 0.0f, colour), 6, 1.0);
  ASSERT_EQ(billboard.BuildVertices(vertices), 4);
  EXPECT_EQ(vertices[0].specular, 0x7F000000u);
  EXPECT_EQ(vertices[0].diffuse, 0x80804020u);

  CTriangle triangle(Desc(0.0f, 0.0f, 0.0f, colour), 2, 1.0);
  triangle.corners[1] = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  triangle.corners[2] = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  triangle.cornerColor[0] = triangle.cornerColor[1] = triangle.cornerColor[2] = 0x80FFFFFF;
  ASSERT_EQ(triangle.BuildVertices(vertices), 4);
  EXPECT_EQ(vertices[0].specular, 0x7F000000u);
  EXPECT_EQ(vertices[0].diffuse, 0x40FFFFFFu) << "the corner alpha times the colour's alpha";
  EXPECT_EQ(std::memcmp(&vertices[3], &vertices[2], sizeof(SScreenVertex)), 0) << "the fourth repeats the third";

  C2DPlane plane(Desc(10.0f, 10.0f, 0.5f, colour), 2, 1.0);
  ASSERT_EQ(plane.BuildVertices(vertices), 4);
  EXPECT_EQ(vertices[0].specular, 0u);
  EXPECT_EQ(vertices[0].rhw, 1.0f);
  EXPECT_EQ(vertices[0].diffuse, colour);
}

TEST_F(BillboardBatchDevice, WorldQuadsLieFlatTurnAboutTheirAxisLieAlongItOrFaceTheCamera) {
  struct Case {
    const char* name;
    float rotation;
    bool alignToAxis;
    bool faceCamera;
    D3DXVECTOR3 axis;
    D3DXVECTOR3 firstCorner;  // the left-top corner (-1, 0, 1) about the position (1, 2, 3)
  } cases[] = {
      {"flat", 0.0f, false, false, {0.0f, 0.0f, 1.0f}, {0.0f, 2.0f, 4.0f}},
      {"a quarter about y", 1.5707964f, false, false, {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 4.0f}},
      {"along -z", 0.0f, true, false, {0.0f, 0.0f, -1.0f}, {0.0f, 3.0f, 3.0f}},
      {"facing the eye around y", 0.0f, false, true, {0.0f, 1.0f, 0.0f}, {0.0f, 3.0f, 3.0f}},
  };
  for (const Case& c : cases) {
    SBillboardDesc desc = Desc(1.0f, 2.0f, 3.0f);
    desc.rotation = c.rotation;
    CPrimitive quad(desc, 0, c.alignToAxis, c.axis, 1.0);
    quad.faceCameraAroundAxis = c.faceCamera;
    if (c.faceCamera) {
      const D3DXVECTOR3 eye(1.0f, 2.0f, -20.0f), at(1.0f, 2.0f, 3.0f), up(0.0f, 1.0f, 0.0f);
      D3D_SetView(&eye, &at, &up);
    }
    SWorldVertex vertices[4];
    ASSERT_EQ(quad.BuildVertices(vertices), 4) << c.name;
    EXPECT_NEAR(vertices[0].x, c.firstCorner.x, 1e-5f) << c.name;
    EXPECT_NEAR(vertices[0].y, c.firstCorner.y, 1e-5f) << c.name;
    EXPECT_NEAR(vertices[0].z, c.firstCorner.z, 1e-5f) << c.name;
    EXPECT_EQ(vertices[3].u, 1.0f) << c.name;
    EXPECT_EQ(vertices[3].specular, 0u) << c.name;
  }
}

}  // namespace
