// Transformed vertices: Direct3D's pixel centres and depth range, lights and materials with
// Direct3D's formulas, skinning with world matrices, the user clip plane.
#include <algorithm>
#include <array>
#include <cmath>

#include "tests/platform/gfx_pipeline_fixture.h"

namespace {

using namespace gfx_pipeline;

struct ColorVertex {  // XYZ | DIFFUSE
  float x, y, z;
  D3DCOLOR color;
};

struct NormalVertex {  // XYZ | NORMAL
  float x, y, z;
  float nx, ny, nz;
};

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m = Identity();
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

class GfxPipelineTransforms : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateDevice());
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }

  // A quad facing the camera at view depth `z`, over clip-space x and y in [-1, 1].
  uint32_t LitQuad(float z = 1.0f, int x = kWidth / 2, int y = kHeight / 2) {
    UsePerspective();
    const NormalVertex quad[4] = {{-z, z, z, 0, 0, -1},
                                  {z, z, z, 0, 0, -1},
                                  {-z, -z, z, 0, 0, -1},
                                  {z, -z, z, 0, 0, -1}};
    return DrawAndRead([&] {
      device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(NormalVertex)),
                D3D_OK);
    }, x, y);
  }

  // A perspective projection that keeps x/z and y/z and maps depth into [0, 1].
  void UsePerspective() {
    D3DMATRIX p{};
    p._11 = p._22 = 1.0f;
    p._33 = 1.0f;
    p._34 = 1.0f;
    p._43 = -0.5f;
    ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, &p), D3D_OK);
  }

  void WhiteMaterial() {
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    material.Specular = {1, 1, 1, 1};
    material.Power = 10.0f;
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
  }

  static D3DLIGHT9 Directional(D3DCOLORVALUE diffuse) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = diffuse;
    light.Direction = {0, 0, 1};
    return light;
  }
};

// Transformed vertices land where Direct3D's viewport puts them: clip-space -1 on the centre of
// the first pixel, +1 on the top row.
TEST_F(GfxPipelineTransforms, ViewportMapsClipSpaceOntoDirect3DPixelCentres) {
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  // Screen x 0.25 to 8.25 and y 0.25 to 8.25 cover pixel centres 1-8.
  const float l = 0.25f / 8.0f - 1.0f;
  const float r = 8.25f / 8.0f - 1.0f;
  const float t = 1.0f - 0.25f / 8.0f;
  const float b = 1.0f - 8.25f / 8.0f;
  const ColorVertex quad[4] = {{l, t, 0.5f, 0xFFFF0000},
                               {r, t, 0.5f, 0xFFFF0000},
                               {l, b, 0.5f, 0xFFFF0000},
                               {r, b, 0.5f, 0xFFFF0000}};
  DrawAndRead([&] {
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)), D3D_OK);
  });
  const std::vector<uint32_t> pixels = ReadPixels();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 1 && x <= 8 && y >= 1 && y <= 8;
      EXPECT_EQ(pixels[y * kWidth + x], inside ? 0xFFFF0000u : kBlack) << x << "," << y;
    }
  }
}

TEST_F(GfxPipelineTransforms, ViewportDepthRangeScalesClipDepth) {
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  const D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.5f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  const ColorVertex quad[4] = {{-1, 1, 0.5f, 0xFFFF0000},
                               {1, 1, 0.5f, 0xFFFF0000},
                               {-1, -1, 0.5f, 0xFFFF0000},
                               {1, -1, 0.5f, 0xFFFF0000}};
  auto drawAt = [&](float clearZ) {
    ClearAll(kBlack, clearZ);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return ReadPixels().at(20);
  };
  // Depth 0.5 in clip space becomes 0.75 in the buffer.
  EXPECT_EQ(drawAt(0.7f), kBlack);
  EXPECT_EQ(drawAt(0.8f), 0xFFFF0000u);
}

TEST_F(GfxPipelineTransforms, LightsFollowDirect3DsFormulas) {
  WhiteMaterial();
  // Point and spot lights sit on the axis, 10 units from the quad plane at z = 1; every corner
  // of the quad lies at distance sqrt(102), so the lit colour is the same over the quad.
  const float d = std::sqrt(102.0f);
  const float cosine = 10.0f / d;  // between the normal and the light, and off the spot axis
  struct Case {
    const char* name;
    D3DLIGHT9 light;
    float expected;  // of every channel
  };
  D3DLIGHT9 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {1, 1, 1, 1};
  point.Position = {0, 0, -9};
  point.Range = 100.0f;
  point.Attenuation1 = 0.1f;
  D3DLIGHT9 outOfRange = point;
  outOfRange.Range = 10.0f;
  D3DLIGHT9 spot = point;
  spot.Type = D3DLIGHT_SPOT;
  spot.Direction = {0, 0, 1};
  spot.Attenuation0 = 1.0f;
  spot.Attenuation1 = 0.0f;
  spot.Theta = 10.0f * 3.14159265f / 180.0f;
  spot.Phi = 30.0f * 3.14159265f / 180.0f;
  spot.Falloff = 2.0f;
  const float cosTheta = std::cos(5.0f * 3.14159265f / 180.0f);
  const float cosPhi = std::cos(15.0f * 3.14159265f / 180.0f);
  const float spotFactor = std::pow((cosine - cosPhi) / (cosTheta - cosPhi), 2.0f);
  D3DLIGHT9 outsideCone = spot;
  outsideCone.Phi = 14.0f * 3.14159265f / 180.0f;
  outsideCone.Theta = 2.0f * 3.14159265f / 180.0f;
  const Case cases[] = {
      {"directional", Directional({0.5f, 0.5f, 0.5f, 1}), 0.5f},
      {"point, 1 / (0.1 d)", point, cosine / (0.1f * d)},
      {"point beyond its range", outOfRange, 0.0f},
      {"spot between the cones", spot, cosine * spotFactor},
      {"spot outside the outer cone", outsideCone, 0.0f},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(device_->SetLight(0, &c.light), D3D_OK) << c.name;
    ASSERT_EQ(device_->LightEnable(0, 1), D3D_OK);
    const uint32_t pixel = LitQuad();
    const auto v = static_cast<uint32_t>(std::lround(c.expected * 255.0f));
    EXPECT_TRUE(Near(pixel, 0xFF000000 | v << 16 | v << 8 | v)) << c.name << ": " << std::hex
                                                                 << pixel;
  }
}

// Direct3D 9's attenuation of a point or spot light at distance d from the vertex, with rho
// the cosine between the spot axis and the direction from the light to the vertex.
float Direct3DAttenuation(const D3DLIGHT9& light, float d, float rho) {
  if (d > light.Range) return 0.0f;
  float attenuation = 1.0f / (light.Attenuation0 + light.Attenuation1 * d + light.Attenuation2 * d * d);
  if (light.Type == D3DLIGHT_SPOT) {
    const float inner = std::cos(light.Theta / 2.0f);
    const float outer = std::cos(light.Phi / 2.0f);
    if (rho <= outer) return 0.0f;
    if (rho <= inner) attenuation *= std::pow((rho - outer) / (inner - outer), light.Falloff);
  }
  return attenuation;
}

TEST_F(GfxPipelineTransforms, PointAndSpotAttenuationTermsRangeAndFalloff) {
  WhiteMaterial();
  // The light 10 units in front of the quad's plane; every vertex at distance sqrt(102), at
  // the same angle to the normal and to the spot axis.
  const float d = std::sqrt(102.0f);
  const float cosine = 10.0f / d;
  D3DLIGHT9 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {1, 1, 1, 1};
  point.Position = {0, 0, -9};
  point.Range = 100.0f;
  auto pointWith = [&](float a0, float a1, float a2, float range = 100.0f) {
    D3DLIGHT9 light = point;
    light.Attenuation0 = a0;
    light.Attenuation1 = a1;
    light.Attenuation2 = a2;
    light.Range = range;
    return light;
  };
  auto spotWith = [&](float thetaDegrees, float phiDegrees, float falloff) {
    D3DLIGHT9 light = pointWith(1, 0, 0);
    light.Type = D3DLIGHT_SPOT;
    light.Direction = {0, 0, 1};
    light.Theta = thetaDegrees * 3.14159265f / 180.0f;
    light.Phi = phiDegrees * 3.14159265f / 180.0f;
    light.Falloff = falloff;
    return light;
  };
  struct Case {
    const char* name;
    D3DLIGHT9 light;
  };
  const Case cases[] = {
      {"constant only", pointWith(2, 0, 0)},
      {"quadratic only", pointWith(0, 0, 0.015f)},
      {"constant, linear and quadratic", pointWith(1, 0.05f, 0.01f)},
      {"just inside the range", pointWith(0, 0.2f, 0, d + 0.05f)},
      {"just beyond the range", pointWith(0, 0.2f, 0, d - 0.05f)},
      {"spot, falloff 1", spotWith(10, 30, 1)},
      {"spot, falloff 0.5", spotWith(10, 30, 0.5f)},
      {"spot, falloff 3", spotWith(10, 30, 3)},
      {"spot, inside the inner cone", spotWith(20, 40, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(device_->SetLight(0, &c.light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, 1), D3D_OK);
    const float expected = std::min(1.0f, cosine * Direct3DAttenuation(c.light, d, cosine));
    const auto v = static_cast<uint32_t>(std::lround(expected * 255.0f));
    const uint32_t pixel = LitQuad();
    EXPECT_TRUE(Near(pixel, 0xFF000000 | v << 16 | v << 8 | v)) << std::hex << pixel << " expected " << v;
  }
}

TEST_F(GfxPipelineTransforms, NormalizeNormalsUndoesAScaledWorld) {
  WhiteMaterial();
  const D3DLIGHT9 light = Directional({0.3f, 0.3f, 0.3f, 1});
  ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(device_->LightEnable(0, 1), D3D_OK);
  // The world halves everything; the quad is twice as large, so it covers the same pixels.
  D3DMATRIX half = Identity();
  half._11 = half._22 = half._33 = 0.5f;
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &half), D3D_OK);
  UsePerspective();
  const NormalVertex quad[4] = {{-2, 2, 2, 0, 0, -1}, {2, 2, 2, 0, 0, -1}, {-2, -2, 2, 0, 0, -1}, {2, -2, 2, 0, 0, -1}};
  auto draw = [&] {
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(NormalVertex)), D3D_OK);
  };
  // Normals go through the inverse transpose of the world-view matrix: a scale of 0.5 makes
  // them twice as long, and the light twice as strong, until they are normalised.
  for (bool normalize : {false, true}) {
    SCOPED_TRACE(normalize ? "NORMALIZENORMALS on" : "NORMALIZENORMALS off");
    ASSERT_EQ(device_->SetRenderState(D3DRS_NORMALIZENORMALS, normalize ? 1 : 0), D3D_OK);
    const float length = normalize ? 1.0f : 1.0f / 0.5f;
    const auto v = static_cast<uint32_t>(std::lround(0.3f * length * 255.0f));
    const uint32_t pixel = DrawAndRead(draw);
    EXPECT_TRUE(Near(pixel, 0xFF000000 | v << 16 | v << 8 | v)) << std::hex << pixel << " expected " << v;
  }
}

TEST_F(GfxPipelineTransforms, LightColoursAreNotClampedButTheSumIs) {
  WhiteMaterial();
  const D3DLIGHT9 bright = Directional({1.5f, 1.0f, 0.25f, 1});
  ASSERT_EQ(device_->SetLight(0, &bright), D3D_OK);
  const D3DLIGHT9 negative = Directional({-0.75f, 0.0f, 0.5f, 1});
  ASSERT_EQ(device_->SetLight(1, &negative), D3D_OK);
  ASSERT_EQ(device_->LightEnable(0, 1), D3D_OK);
  EXPECT_TRUE(Near(LitQuad(), 0xFFFFFF40)) << std::hex << LitQuad();
  ASSERT_EQ(device_->LightEnable(1, 1), D3D_OK);
  // 1.5 - 0.75 = 0.75: the negative light darkens a channel the first one overfilled.
  const uint32_t both = LitQuad();
  EXPECT_TRUE(Near(both, 0xFFBFFFBF)) << std::hex << both;
}

TEST_F(GfxPipelineTransforms, AmbientEmissiveAndColourSourcesAddUp) {
  D3DMATERIAL9 material{};
  material.Diffuse = {0.5f, 0.5f, 0.5f, 1};
  material.Ambient = {1, 0.5f, 0, 1};
  material.Emissive = {0, 0, 0.25f, 1};
  ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_AMBIENT, 0x00808080), D3D_OK);
  // No light: emissive plus material ambient times the global ambient.
  uint32_t pixel = LitQuad();
  EXPECT_TRUE(Near(pixel, 0xFF804040)) << std::hex << pixel;

  // The diffuse material taken from the vertex colour.
  struct Vertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR color;
  };
  const Vertex quad[4] = {{-1, 1, 1, 0, 0, -1, 0xFF00FF00},
                          {1, 1, 1, 0, 0, -1, 0xFF00FF00},
                          {-1, -1, 1, 0, 0, -1, 0xFF00FF00},
                          {1, -1, 1, 0, 0, -1, 0xFF00FF00}};
  ASSERT_EQ(device_->SetRenderState(D3DRS_AMBIENT, 0), D3D_OK);
  const D3DLIGHT9 light = Directional({1, 1, 1, 1});
  ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(device_->LightEnable(0, 1), D3D_OK);
  auto draw = [&] {
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  };
  pixel = DrawAndRead(draw);
  EXPECT_TRUE(Near(pixel, 0xFF00FF40)) << std::hex << pixel;  // COLOR1 diffuse by default
  ASSERT_EQ(device_->SetRenderState(D3DRS_COLORVERTEX, 0), D3D_OK);
  pixel = DrawAndRead(draw);
  EXPECT_TRUE(Near(pixel, 0xFF8080C0)) << std::hex << pixel;  // the material's 0.5 grey
}

TEST_F(GfxPipelineTransforms, SpecularUsesTheHalfVectorAndLocalViewer) {
  WhiteMaterial();
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Specular = {0.5f, 0.5f, 0.5f, 1};
  light.Direction = {0, 0, 1};
  ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(device_->LightEnable(0, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_LOCALVIEWER, 0), D3D_OK);
  // Looking straight down the light: the half vector is the normal.
  uint32_t pixel = LitQuad();
  EXPECT_TRUE(Near(pixel, 0xFF808080)) << std::hex << pixel;
  // A local viewer sees the corners (at (+-1, +-1, 1)) off the highlight.
  ASSERT_EQ(device_->SetRenderState(D3DRS_LOCALVIEWER, 1), D3D_OK);
  const float h = 1.57735f / std::sqrt(0.33333f + 0.33333f + 1.57735f * 1.57735f);
  const auto v = static_cast<uint32_t>(std::lround(0.5f * std::pow(h, 10.0f) * 255.0f));
  pixel = LitQuad(1.0f, 0, 0);
  EXPECT_TRUE(Near(pixel, 0xFF000000 | v << 16 | v << 8 | v, 2)) << std::hex << pixel;
  ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 0), D3D_OK);
  EXPECT_EQ(LitQuad(), kBlack);
}

TEST_F(GfxPipelineTransforms, SkinningBlendsTwoWorldMatrices) {
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  struct Vertex {  // XYZB1 | DIFFUSE
    float x, y, z, weight;
    D3DCOLOR color;
  };
  // A thin quad around x = 0; matrix 0 moves it left by 0.5, matrix 1 right by 0.5.
  auto quad = [](float weight) {
    const D3DCOLOR c = 0xFFFF0000;
    return std::array<Vertex, 4>{Vertex{-0.1f, 1, 0.5f, weight, c}, Vertex{0.1f, 1, 0.5f, weight, c},
                                 Vertex{-0.1f, -1, 0.5f, weight, c},
                                 Vertex{0.1f, -1, 0.5f, weight, c}};
  };
  const D3DMATRIX left = Translation(-0.5f, 0, 0);
  const D3DMATRIX right = Translation(0.5f, 0, 0);
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(0), &left), D3D_OK);
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(1), &right), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS), D3D_OK);
  auto drawnColumn = [&](float weight) {
    const auto vertices = quad(weight);
    DrawAndRead([&] {
      device_->SetFVF(D3DFVF_XYZB1 | D3DFVF_DIFFUSE);
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), sizeof(Vertex)),
                D3D_OK);
    });
    const std::vector<uint32_t> pixels = ReadPixels();
    for (int x = 0; x < kWidth; ++x) {
      if (pixels[8 * kWidth + x] != kBlack) return x;
    }
    return -1;
  };
  EXPECT_EQ(drawnColumn(1.0f), 4);    // matrix 0 alone: x = -0.6 .. -0.4
  EXPECT_EQ(drawnColumn(0.0f), 12);   // matrix 1 alone: x = 0.4 .. 0.6
  EXPECT_EQ(drawnColumn(0.5f), 8);    // halfway: back at the centre
  // Blending off: world matrix 0 alone, whatever the weights say.
  ASSERT_EQ(device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE), D3D_OK);
  EXPECT_EQ(drawnColumn(0.0f), 4);
}

TEST_F(GfxPipelineTransforms, IndexedSkinningPicksMatricesByIndex) {
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  struct Vertex {  // XYZB2 | LASTBETA_UBYTE4 | DIFFUSE: one weight and the indices
    float x, y, z, weight;
    uint8_t indices[4];
    D3DCOLOR color;
  };
  const D3DMATRIX left = Translation(-0.5f, 0, 0);
  const D3DMATRIX right = Translation(0.5f, 0, 0);
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(7), &left), D3D_OK);
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(200), &right), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1), D3D_OK);
  const D3DCOLOR c = 0xFFFF0000;
  const Vertex quad[4] = {{-0.1f, 1, 0.5f, 0.0f, {7, 200, 0, 0}, c},
                          {0.1f, 1, 0.5f, 0.0f, {7, 200, 0, 0}, c},
                          {-0.1f, -1, 0.5f, 0.0f, {7, 200, 0, 0}, c},
                          {0.1f, -1, 0.5f, 0.0f, {7, 200, 0, 0}, c}};
  DrawAndRead([&] {
    device_->SetFVF(D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  });
  const std::vector<uint32_t> pixels = ReadPixels();
  EXPECT_EQ(pixels[8 * kWidth + 12], c);  // weight 0 on matrix 7, the rest on matrix 200
  EXPECT_EQ(pixels[8 * kWidth + 8], kBlack);
}

TEST_F(GfxPipelineTransforms, ClipPlaneZeroCutsInWorldSpace) {
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  const ColorVertex quad[4] = {{-1, 1, 0.5f, 0xFFFF0000},
                               {1, 1, 0.5f, 0xFFFF0000},
                               {-1, -1, 0.5f, 0xFFFF0000},
                               {1, -1, 0.5f, 0xFFFF0000}};
  // Keeps world x >= 0.5 (screen column 12 on); the world matrix moves the quad by 0.25, which
  // an object-space plane would see as x >= 0.75 (column 14).
  const float plane[4] = {1, 0, 0, -0.5f};
  ASSERT_EQ(device_->SetClipPlane(0, plane), D3D_OK);
  float back[4] = {};
  ASSERT_EQ(device_->GetClipPlane(0, back), D3D_OK);
  EXPECT_EQ(back[3], -0.5f);
  const D3DMATRIX world = Translation(0.25f, 0, 0);
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), D3D_OK);
  auto draw = [&] {
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)), D3D_OK);
  };
  EXPECT_EQ(DrawAndRead(draw, 4, 8), 0xFFFF0000u);  // off: drawn
  ASSERT_EQ(device_->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0), D3D_OK);
  DrawAndRead(draw);
  const std::vector<uint32_t> pixels = ReadPixels();
  EXPECT_EQ(pixels[8 * kWidth + 11], kBlack);
  EXPECT_EQ(pixels[8 * kWidth + 12], 0xFFFF0000u);
  EXPECT_EQ(pixels[8 * kWidth + 13], 0xFFFF0000u);
}

}  // namespace
