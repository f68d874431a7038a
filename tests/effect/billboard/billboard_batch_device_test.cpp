// The batcher on a real device: hundreds of mixed billboards drawn in batches give the same pixels
// as the same billboards drawn one call each, and a layer's 257th quad opens a second draw call.
// Where the blend adds what does not read the target and nothing writes depth or stencil, the
// billboards of one texture, depth test and format go in one draw whatever lies between them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/billboard_projection.h"
#include "effect/billboard/plane_2d.h"
#include "effect/billboard/primitive.h"
#include "effect/billboard/quad_indices.h"
#include "effect/billboard/triangle.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_draw.h"
#include "effect/effect_layer_states.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"
#include "tests/effect/billboard/billboard_test_support.h"
#include "platform/gfx/d3d9/texture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

using billboard_test::Desc;
using namespace efEffect;

// The 96 x 64 target has the same 1.5 aspect ratio that SetUp gives the projection.
constexpr int kWidth = 96;
constexpr int kHeight = 64;

// Draws one scene along two paths, batched through CVertexMgr and DrawEffects or billboard by
// billboard, and lets tests compare the pixels and the change in g_billboardDrawCalls. Effect
// engine, billboard view and draw counter are global, so tests reset the first two and measure the
// counter as a difference.
class BillboardBatchDevice : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    effect_test::ResetEffectEngine();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    const D3DVIEWPORT9 viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    ASSERT_EQ(D3D_SetPerspective(0.8f, 1.5f, 1.0f, 100.0f), D3D_OK);
    // The eye stands 20 units before the origin and looks along +z. The fog and behind-the-camera
    // tests rely on this distance.
    const D3DXVECTOR3 eye(0.0f, 0.0f, -20.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3D_SetView(&eye, &at, &up);
    // Comes after the viewport, projection and view calls, so it runs with the whole camera in
    // place.
    GetBillboardView().Update();
    ASSERT_NO_FATAL_FAILURE(MakeTexture(0xFFFF4020, 0xFF20C0FF, &striped_));
    ASSERT_NO_FATAL_FAILURE(MakeTexture(0xC0FFFFFF, 0xFF40FF40, &checked_));
  }
  void TearDown() override {
    // The engine lets go of its billboards first, then the fixture gives up its textures, and the
    // device goes last.
    effect_test::ResetEffectEngine();
    D3DTexture::ReleaseSlot(&striped_);
    D3DTexture::ReleaseSlot(&checked_);
    // Undoes view changes such as the fog one test turns on.
    GetBillboardView() = SBillboardView{};
    HeadlessDeviceTest::TearDown();
  }

  // 16 x 8 with its left half one colour and its right half the other.
  void MakeTexture(uint32_t left, uint32_t right, D3DTexture** out) {
    // Two plain halves make a wrong or unwrapped texture coordinate show as a wrong colour.
    ASSERT_EQ(CreateTexture(16, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, out), S_OK);
    const platform::win::RECT leftHalf = {0, 0, 8, 8}, rightHalf = {8, 0, 16, 8};
    ASSERT_EQ((*out)->ColorFill(&leftHalf, left), S_OK);
    ASSERT_EQ((*out)->ColorFill(&rightHalf, right), S_OK);
  }

  // Runs of nine billboards share a texture (or none).
  D3DTexture* TextureFor(int i) {
    // The pattern repeats every 36 billboards: 0 to 8 striped, 9 to 17 checked, 18 to 26 striped,
    // 27 to 35 without texture.
    const int run = i / 9 % 4;
    D3DTexture* texture = run == 3 ? nullptr : (run == 1 ? checked_ : striped_);
    // Each billboard gets a reference of its own, apart from the one the fixture holds.
    if (texture != nullptr) texture->AddRef();
    return texture;
  }

  // Billboards of every screen and world kind, over each other at several depths, with textures
  // changing along the way.
  std::vector<CBillboard*> MakeScene(int count) {
    std::vector<CBillboard*> scene;
    for (int i = 0; i < count; ++i) {
      // Lays out rows of 20, so 300 billboards fill 15 rows centred on y = 0, with depths cycling
      // from 0 to 3. Odd ones are opaque and even ones partly see-through, which makes the drawing
      // order visible.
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
      // The first matching test decides the kind: index 0 becomes a triangle, and 130, a multiple
      // of both 13 and 10, becomes a world quad.
      if (i % 17 == 0) {
        auto* triangle = new CTriangle(desc, 0, 10.0);
        triangle->corners[0] = D3DXVECTOR3(-0.6f, -0.5f, 0.0f);
        triangle->corners[1] = D3DXVECTOR3(0.6f, -0.5f, 0.0f);
        triangle->corners[2] = D3DXVECTOR3(0.0f, 0.7f, 0.0f);
        for (int c = 0; c < 3; ++c) {
          // Gives 0xFFFFFFFF, 0x00FFFFFF and 0x0000FFFF, so the alpha runs from full at the first
          // corner to zero at the other two.
          triangle->cornerColor[c] = 0xFFFFFFFFu >> (c * 8);
          triangle->cornerUV[c][0] = 0.3f * c;
        }
        billboard = triangle;
      } else if (i % 13 == 0) {
        billboard = new CPrimitive(desc, 0, true, D3DXVECTOR3(0.0f, 0.0f, -1.0f), 10.0);
      } else if (i % 10 == 0) {
        // A 2D plane is placed in pixels, not world units: index 10 lands at (70, 46).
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

  // The billboards are handed to CVertexMgr and not kept here.
  std::vector<uint32_t> DrawBatched(int count) {
    for (CBillboard* billboard : MakeScene(count)) CVertexMgr::Add(billboard);
    // A step of zero updates the billboards without ageing them, so they match the freshly made
    // ones of the other path.
    UpdateEffects(0.0);
    Clear();
    device_->BeginScene();
    DrawEffects(0, kEffectAllGroups);
    device_->EndScene();
    return test_support::OpaqueBackBufferPixels(device_);
  }

  // The reference picture. These billboards never enter CVertexMgr, so they are owned and freed
  // here.
  std::vector<uint32_t> DrawOneByOne(int count) {
    std::vector<std::unique_ptr<CBillboard>> scene;
    for (CBillboard* billboard : MakeScene(count)) scene.emplace_back(billboard);
    Clear();
    device_->BeginScene();
    {
      // The layer's states live in this inner block, so they go out of scope before EndScene.
      effect_layer_states_t states(0);
      // Some billboards have texture coordinates up to 2, which need wrapping to match the batched
      // picture.
      const SavedSamplerState wrapU = SaveAndSetSamplerState(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
      const SavedSamplerState wrapV = SaveAndSetSamplerState(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
      device_->SetRenderState(D3DRS_ZENABLE, 1);
      device_->SetRenderState(D3DRS_LIGHTING, 0);
      D3DXMATRIX identity;
      D3DXMatrixIdentity(&identity);
      D3D_SetTransform(D3DTS_WORLD, &identity);
      for (const auto& billboard : scene) billboard->Draw();
      // Restored in reverse order of saving.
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

// Equal pictures alone could be two black ones, and a low call count alone could hide missing
// billboards, so the test also asks for enough lit pixels and for a count between the extremes.
TEST_F(BillboardBatchDevice, BatchedBillboardsDrawTheSamePixelsAsSingleDraws) {
  const uint32_t callsBefore = g_billboardDrawCalls;
  const std::vector<uint32_t> batched = DrawBatched(300);
  const uint32_t calls = g_billboardDrawCalls - callsBefore;
  const std::vector<uint32_t> single = DrawOneByOne(300);
  ASSERT_EQ(batched.size(), static_cast<size_t>(kWidth * kHeight));
  ASSERT_EQ(batched, single);
  size_t lit = 0;
  // Compared with the clear colour, alpha included.
  for (uint32_t pixel : batched) lit += pixel != 0xFF000000u;
  EXPECT_GT(lit, batched.size() / 4) << "the scene covers the screen";
  // Texture changes force more than one call, while runs of alike billboards must be joined for
  // fewer than 300.
  EXPECT_GT(calls, 1u);
  EXPECT_LT(calls, 300u);
}

// Same texture and kind throughout, so nothing but the number of quads can split the batch: 256
// fit in one call and 257 need two. The pixels don't matter here, so nothing is cleared or read
// back.
TEST_F(BillboardBatchDevice, TheLayersQuadAfter256OpensASecondDrawCall) {
  for (int count : {256, 257}) {
    SCOPED_TRACE(count);
    // Empties the layer, or the second round would also draw the first round's 256 billboards.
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
  // At z = -30 it is 10 units behind the eye. The width of 100 set next makes sure that sheer size
  // doesn't bring it back.
  CBillboard behind(Desc(0.0f, 0.0f, -30.0f), 0, 1.0);
  behind.width = 100.0f;
  // Raw storage for four vertices of 32 bytes each.
  alignas(16) unsigned char vertices[4 * 32];
  EXPECT_EQ(behind.BuildVertices(vertices), 0);
  EXPECT_FALSE(behind.Draw());
  CBillboard ahead(Desc(0.0f, 0.0f, 0.0f), 0, 1.0);
  EXPECT_EQ(ahead.BuildVertices(vertices), 4);
}

// The linear fog factor is (40 - 20) / (40 - 0) = 0.5, stored in the specular alpha as 0x7F. The
// vertices are built and inspected directly, with no drawing.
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
  // On layer 6 the colour is multiplied by its alpha of 0x80, about one half: FF, 80 and 40 become
  // 80, 40 and 20, and the alpha stays.
  EXPECT_EQ(vertices[0].diffuse, 0x80804020u);

  CTriangle triangle(Desc(0.0f, 0.0f, 0.0f, colour), 2, 1.0);
  triangle.corners[1] = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  triangle.corners[2] = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  triangle.cornerColor[0] = triangle.cornerColor[1] = triangle.cornerColor[2] = 0x80FFFFFF;
  ASSERT_EQ(triangle.BuildVertices(vertices), 4);
  EXPECT_EQ(vertices[0].specular, 0x7F000000u);
  // 0x80 times 0x80 over 255 is about 0x40. The description's red, green and blue play no part, as
  // the white comes from the corners.
  EXPECT_EQ(vertices[0].diffuse, 0x40FFFFFFu) << "the corner alpha times the colour's alpha";
  // A triangle gives four vertices as well, which lets it share the quads' indices; the second
  // half collapses to nothing.
  EXPECT_EQ(std::memcmp(&vertices[3], &vertices[2], sizeof(SScreenVertex)), 0) << "the fourth repeats the third";

  C2DPlane plane(Desc(10.0f, 10.0f, 0.5f, colour), 2, 1.0);
  ASSERT_EQ(plane.BuildVertices(vertices), 4);
  // A 2D plane takes no fog and keeps its colour and an rhw of 1, although the fog is still on.
  EXPECT_EQ(vertices[0].specular, 0u);
  EXPECT_EQ(vertices[0].rhw, 1.0f);
  EXPECT_EQ(vertices[0].diffuse, colour);
}

// One corner pins down the orientation in each case. A quarter turn about y takes (-1, 0, 1) to
// (1, 0, 1), which lands at (2, 2, 4) after adding the position. Both upright cases turn the
// corner to (-1, 1, 0) and so to (0, 3, 3).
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
    // Puts the eye straight before the quad, so the direction to it has no x or y part and the
    // expected corner comes out even. The case is last, so the moved camera affects no other.
    if (c.faceCamera) {
      const D3DXVECTOR3 eye(1.0f, 2.0f, -20.0f), at(1.0f, 2.0f, 3.0f), up(0.0f, 1.0f, 0.0f);
      D3D_SetView(&eye, &at, &up);
    }
    SWorldVertex vertices[4];
    ASSERT_EQ(quad.BuildVertices(vertices), 4) << c.name;
    // The quarter turn is a rounded angle, hence a small tolerance and not equality.
    EXPECT_NEAR(vertices[0].x, c.firstCorner.x, 1e-5f) << c.name;
    EXPECT_NEAR(vertices[0].y, c.firstCorner.y, 1e-5f) << c.name;
    EXPECT_NEAR(vertices[0].z, c.firstCorner.z, 1e-5f) << c.name;
    EXPECT_EQ(vertices[3].u, 1.0f) << c.name;
    EXPECT_EQ(vertices[3].specular, 0u) << c.name;
  }
}


// A layer drawn in one pass without states of its own.
constexpr int kPlainLayer = 8;

struct render_state_t {
  D3DRENDERSTATETYPE state;
  uint32_t value;
};

// Adds source times its alpha to the target. The source part doesn't depend on the target, and
// depth and stencil stay untouched, so drawing in another order gives the same sums.
constexpr render_state_t kAdditive[] = {
    {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_ONE},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD}, {D3DRS_ZWRITEENABLE, 0},          {D3DRS_STENCILENABLE, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, 0},
};

// Its MakeScene, DrawBatched and DrawOneByOne hide those of the base class, so tests here always
// get the versions that work on kPlainLayer and take state changes.
class AdditiveBillboardBatch : public BillboardBatchDevice {
 protected:
  // The additive set goes in first, so each case lists only its differences and doesn't inherit
  // those of the case before. Separate alpha factors may linger, but they have no effect while
  // separate alpha blending is off.
  void SetStates(std::initializer_list<render_state_t> changes) {
    for (const render_state_t& entry : kAdditive) device_->SetRenderState(entry.state, entry.value);
    for (const render_state_t& entry : changes) device_->SetRenderState(entry.state, entry.value);
  }

  // Dim screen and world quads, each over many others, of three textures (one none) taken in
  // turn, some without the depth test.
  std::vector<CBillboard*> MakeScene(int count) {
    std::vector<CBillboard*> scene;
    for (int i = 0; i < count; ++i) {
      // The 9 x 5 grid starts over after 45 billboards, so 200 of them pile up. Channels stay
      // below 96 with an alpha of 0x60, so an untextured billboard adds at most about 36 to a
      // channel and the sum is slow to reach white.
      SBillboardDesc desc = Desc((i % 9 - 4.0f) * 0.9f, (i / 9 % 5 - 2.0f) * 0.9f, (i % 4) * 0.5f,
                                 0x60000000u | ((i * 37u % 96u) << 16) | ((i * 91u % 96u) << 8) | (i * 53u % 96u));
      desc.width = desc.height = 1.4f + (i % 3) * 0.3f;
      desc.rotation = 0.2f * static_cast<float>(i % 5);
      // Kind, texture and depth test cycle with lengths 5, 3 and 7. These share no factor, so
      // every combination turns up within 105 billboards.
      CBillboard* billboard = i % 5 == 2 ? new CPrimitive(desc, kPlainLayer, true, D3DXVECTOR3(0.0f, 0.0f, -1.0f), 10.0)
                                         : new CBillboard(desc, kPlainLayer, 10.0);
      D3DTexture* texture = i % 3 == 0 ? striped_ : (i % 3 == 1 ? checked_ : nullptr);
      if (texture != nullptr) texture->AddRef();
      billboard->texture = texture;
      billboard->depthTest = i % 7 != 3;
      scene.push_back(billboard);
    }
    return scene;
  }

  std::vector<uint32_t> DrawBatched(std::vector<CBillboard*> scene, std::initializer_list<render_state_t> changes) {
    for (CBillboard* billboard : scene) CVertexMgr::Add(billboard);
    UpdateEffects(0.0);
    Clear();
    device_->BeginScene();
    // Set before DrawEffects, because the blend, depth and stencil states in force decide how far
    // it may batch.
    SetStates(changes);
    DrawEffects(kPlainLayer, kEffectAllGroups);
    device_->EndScene();
    return test_support::OpaqueBackBufferPixels(device_);
  }

  // One indexed draw a billboard, in slot order, with its own texture, format and depth test.
  std::vector<uint32_t> DrawOneByOne(std::vector<CBillboard*> scene, std::initializer_list<render_state_t> changes) {
    // Takes over the pointers, so the scene is freed on return.
    std::vector<std::unique_ptr<CBillboard>> owned(scene.begin(), scene.end());
    // One quad's six indices serve each draw, as every billboard's vertices start at 0.
    uint16_t indices[6];
    WriteQuadIndices(indices, 1);
    Clear();
    device_->BeginScene();
    SetStates(changes);
    const SavedSamplerState wrapU = SaveAndSetSamplerState(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    const SavedSamplerState wrapV = SaveAndSetSamplerState(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3D_SetTransform(D3DTS_WORLD, &identity);
    for (const auto& billboard : owned) {
      // Sized for the largest vertex format, since screen and world quads differ.
      alignas(16) unsigned char vertices[kBillboardMaxVertices * kBillboardVertexBytes];
      const int count = billboard->BuildVertices(vertices);
      // Nothing to draw, as for a billboard behind the camera.
      if (count == 0) continue;
      device_->SetFVF(billboard->GetFVF());
      BindBillboardTexture(device_, billboard->texture);
      device_->SetRenderState(D3DRS_ZENABLE, billboard->depthTest ? 1u : 0u);
      // Four vertices make count / 2 = 2 triangles.
      device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 2, indices, D3DFMT_INDEX16, vertices,
                                      billboard->GetVertexSize());
    }
    RestoreSamplerState(wrapV);
    RestoreSamplerState(wrapU);
    device_->EndScene();
    return test_support::OpaqueBackBufferPixels(device_);
  }

  IDirect3DBaseTexture9* BoundTexture() {
    IDirect3DBaseTexture9* bound = nullptr;
    EXPECT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    // GetTexture adds a reference, which is given back at once. The pointer returned is good for
    // comparing, not for keeping.
    if (bound != nullptr) bound->Release();
    return bound;
  }
};

// Each case is drawn batched and singly and must match pixel for pixel. Where order doesn't
// matter, the calls equal the number of distinct states; otherwise they equal the number of runs
// of alike neighbours. The cases marked false each break one condition for reordering.
TEST_F(AdditiveBillboardBatch, OrderFreeBlendsDrawABatchPerTextureDepthTestAndFormatWithTheSamePixels) {
  struct Case {
    const char* name;
    std::initializer_list<render_state_t> changes;
    bool batchedByState;
  } cases[] = {
      {"added by source alpha", {}, true},
      {"added, alpha added apart",
       {{D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_SEPARATEALPHABLENDENABLE, 1},
        {D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_ONE},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD}},
       true},
      {"alpha blended", {{D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}}, false},
      {"depth written", {{D3DRS_ZWRITEENABLE, 1}}, false},
      {"stencil on", {{D3DRS_STENCILENABLE, 1}}, false},
      {"blending off", {{D3DRS_ALPHABLENDENABLE, 0}}, false},
      {"source reads the target", {{D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR}}, false},
      {"subtracted", {{D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT}}, false},
      {"alpha blended apart",
       {{D3DRS_SEPARATEALPHABLENDENABLE, 1},
        {D3DRS_SRCBLENDALPHA, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD}},
       false},
  };
  constexpr int kCount = 200;
  // What the slot order and the batch states alone ask for.
  std::set<std::tuple<const D3DTexture*, bool, uint32_t>> states;
  // Neighbours always differ in texture here, so each of the 200 billboards forms a run of its
  // own.
  uint32_t runs = 0;
  std::tuple<const D3DTexture*, bool, uint32_t> previous{};
  const D3DTexture* lastTexture = nullptr;
  for (CBillboard* billboard : MakeScene(kCount)) {
    const auto state = std::make_tuple(billboard->texture, billboard->depthTest, billboard->GetFVF());
    // The check for an empty set counts the first billboard even if it should equal the default
    // value of previous.
    runs += states.empty() || state != previous;
    states.insert(state);
    previous = state;
    lastTexture = billboard->texture;
    delete billboard;
  }
  // Three textures, two depth tests and two vertex formats give 3 * 2 * 2 = 12 states.
  ASSERT_EQ(states.size(), 12u);
  // The last index, 199, leaves a remainder of 1 when divided by 3, so it carries the checked
  // texture. Another count could end on a billboard without one and break the comparison below.
  ASSERT_NE(lastTexture, nullptr);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the billboards of the case before, which would otherwise be drawn again.
    effect_test::ResetEffectEngine();
    const uint32_t before = g_billboardDrawCalls;
    const std::vector<uint32_t> batched = DrawBatched(MakeScene(kCount), c.changes);
    EXPECT_EQ(g_billboardDrawCalls - before, c.batchedByState ? states.size() : runs);
    // Reordering may finish on another texture, so the batcher has to leave the one that drawing
    // in slot order would have left.
    EXPECT_EQ(BoundTexture(), lastTexture->texture.get()) << "the last billboard's texture stays bound";
    const std::vector<uint32_t> single = DrawOneByOne(MakeScene(kCount), c.changes);
    ASSERT_EQ(batched.size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_EQ(batched, single);
    if (c.batchedByState) {
      const std::set<uint32_t> shades(batched.begin(), batched.end());
      // A saturated picture would look alike whatever was drawn, so a wide range of shades is
      // asked for.
      EXPECT_GT(shades.size(), 100u) << "the billboards add up to many shades, not to white";
    }
  }
}

// Two textures take turns, so 512 billboards are 256 of each and need one call per texture. With
// 514 there are 257 of each, and both textures need a second call: 4 in all.
TEST_F(AdditiveBillboardBatch, ABatchOfOneStateStillHoldsAt256Quads) {
  for (auto [count, draws] : {std::pair{512, 2u}, std::pair{514, 4u}}) {
    SCOPED_TRACE(count);
    effect_test::ResetEffectEngine();
    for (int i = 0; i < count; ++i) {
      auto* billboard = new CBillboard(Desc((i % 16 - 8.0f), (i / 16 % 16 - 8.0f), 0.0f), kPlainLayer, 10.0);
      billboard->texture = i % 2 ? checked_ : striped_;
      billboard->texture->AddRef();
      CVertexMgr::Add(billboard);
    }
    UpdateEffects(0.0);
    const uint32_t before = g_billboardDrawCalls;
    device_->BeginScene();
    SetStates({});
    DrawEffects(kPlainLayer, kEffectAllGroups);
    device_->EndScene();
    EXPECT_EQ(g_billboardDrawCalls - before, draws);
  }
}

// The four billboards take slots 0 to 3 in the order they are added. Only the first goes through
// UpdateEffects, so DrawEffects has to give the other three their first update and cope with two
// of them ending during it.
TEST_F(AdditiveBillboardBatch, ABillboardNeverUpdatedIsStillUpdatedInSlotOrderAndRemovedWhenThatEndsIt) {
  using billboard_test::CountingBillboard;
  auto* drawn = new CountingBillboard(10.0, kPlainLayer);
  drawn->texture = striped_;
  striped_->AddRef();
  CVertexMgr::Add(drawn);
  UpdateEffects(0.0);
  // Added after the update: each is updated by 0 before it would be drawn.
  bool endedDeleted = false;
  // A life of zero ends it on its first update, and the flag reports that it was then deleted.
  auto* ended = new CountingBillboard(0.0, kPlainLayer, &endedDeleted);
  auto* late = new CountingBillboard(10.0, kPlainLayer);
  late->texture = checked_;
  checked_->AddRef();
  // Lives on the stack, so it must carry the keep flag: being deleted on finishing would be an
  // error.
  CountingBillboard kept(0.0, kPlainLayer);
  kept.flags |= kBillboardKeepOnFinish;
  CVertexMgr::Add(ended);
  CVertexMgr::Add(late);
  CVertexMgr::Add(&kept);

  const uint32_t before = g_billboardDrawCalls;
  device_->BeginScene();
  SetStates({});
  DrawEffects(kPlainLayer, kEffectAllGroups);
  device_->EndScene();
  // One call for the striped texture and one for the checked one.
  EXPECT_EQ(g_billboardDrawCalls - before, 2u) << "the ended billboards, of no texture, are not drawn";
  EXPECT_TRUE(endedDeleted);
  EXPECT_EQ(kept.builds, 0);
  // Finishing took it out of the layer but left it alive, with its update on record.
  EXPECT_EQ(kept.flags & (kBillboardRegistered | kBillboardUpdated), kBillboardUpdated);
  // Exactly one update, of zero length, came before it was drawn.
  EXPECT_EQ(late->steps, std::vector<double>{0.0});
  EXPECT_EQ(late->builds, 1);
  EXPECT_EQ(drawn->builds, 1);
  // The slots of the two ended billboards are free again, while the drawn ones keep 0 and 2.
  EXPECT_EQ(CVertexMgr::OfLayer(kPlainLayer)->FreeSlots(), (std::vector<int32_t>{1, 3}));
}

}  // namespace
