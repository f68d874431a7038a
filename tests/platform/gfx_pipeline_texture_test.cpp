// Textured stages: point and linear filtering with every address mode, mip level choice,
// texture arguments, coordinate sets and transforms, projected and perspective-correct
// coordinates of pre-transformed vertices.
#include <bit>
#include <initializer_list>

#include "tests/platform/gfx_pipeline_fixture.h"

namespace {

using namespace gfx_pipeline;

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

class GfxPipelineTextures : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateDevice());
  }

  // A texture one row high whose levels hold `texels` (level 0 first, each half the last).
  ComPtr<IDirect3DTexture9> Row(std::initializer_list<std::initializer_list<D3DCOLOR>> levels) {
    ComPtr<IDirect3DTexture9> texture;
    const auto width = static_cast<uint32_t>(levels.begin()->size());
    EXPECT_EQ(device_->CreateTexture(width, 1, static_cast<uint32_t>(levels.size()), 0,
                                     D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(), nullptr),
              D3D_OK);
    if (!texture) return texture;
    uint32_t level = 0;
    for (const auto& texels : levels) {
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
      if (!locked.pBits) return nullptr;
      auto* row = static_cast<uint32_t*>(locked.pBits);
      for (D3DCOLOR c : texels) *row++ = c;
      EXPECT_EQ(texture->UnlockRect(level), D3D_OK);
      ++level;
    }
    return texture;
  }

  // A full-target quad whose u runs from 0 to `uRight` (v from 0 to 1).
  HRESULT Quad(float uRight, D3DCOLOR diffuse = 0xFFFFFFFF) {
    const float r = kWidth - 0.5f, b = kHeight - 0.5f;
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, diffuse, 0, 0, 0},
                                  {r, -0.5f, 0.5f, 1, diffuse, 0, uRight, 0},
                                  {-0.5f, b, 0.5f, 1, diffuse, 0, 0, 1},
                                  {r, b, 0.5f, 1, diffuse, 0, uRight, 1}};
    device_->SetFVF(kScreenFvf);
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  }

  uint32_t Sample(float uRight, int x) {
    return DrawAndRead([&] { ASSERT_EQ(Quad(uRight), D3D_OK); }, x, 4);
  }

  void Sampler(D3DSAMPLERSTATETYPE type, uint32_t value) {
    ASSERT_EQ(device_->SetSamplerState(0, type, value), D3D_OK);
  }
};

TEST_F(GfxPipelineTextures, AddressModesDecideTexelsOutsideTheTexture) {
  ComPtr<IDirect3DTexture9> texture = Row({{kRed, kGreen}});
  ASSERT_TRUE(texture);
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  Sampler(D3DSAMP_BORDERCOLOR, kBlue);
  struct Case {
    uint32_t address;
    D3DCOLOR at9, at12;  // u 1.1875 and 1.5625
  } cases[] = {
      {D3DTADDRESS_WRAP, kRed, kGreen},
      {D3DTADDRESS_MIRROR, kGreen, kRed},
      {D3DTADDRESS_CLAMP, kGreen, kGreen},
      {D3DTADDRESS_BORDER, kBlue, kBlue},
  };
  for (const Case& c : cases) {
    Sampler(D3DSAMP_ADDRESSU, c.address);
    EXPECT_EQ(Sample(2.0f, 9), c.at9) << c.address;
    EXPECT_EQ(Sample(2.0f, 12), c.at12) << c.address;
  }
  // Inside the texture every mode samples the texels themselves, centre on centre.
  EXPECT_EQ(Sample(1.0f, 3), kRed);
  EXPECT_EQ(Sample(1.0f, 12), kGreen);
}

TEST_F(GfxPipelineTextures, LinearFilteringMixesNeighboursAsTheAddressModeSays) {
  ComPtr<IDirect3DTexture9> texture = Row({{kRed, kGreen}});
  ASSERT_TRUE(texture);
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  Sampler(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  Sampler(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  Sampler(D3DSAMP_BORDERCOLOR, kBlue);
  // Pixel 0 samples u = 1/32: 0.4375 of the way from the texel left of the edge to texel 0.
  struct Case {
    uint32_t address;
    D3DCOLOR expected;
  } cases[] = {
      {D3DTADDRESS_WRAP, 0xFF8F7000},
      {D3DTADDRESS_CLAMP, kRed},
      {D3DTADDRESS_MIRROR, kRed},
      {D3DTADDRESS_BORDER, 0xFF8F0070},
  };
  for (const Case& c : cases) {
    Sampler(D3DSAMP_ADDRESSU, c.address);
    const uint32_t pixel = Sample(1.0f, 0);
    EXPECT_TRUE(Near(pixel, c.expected)) << c.address << ": " << std::hex << pixel;
  }
  // Pixel 7 (u = 15/32) lies between texel 0 and 1 the same way; anisotropic filters alike.
  Sampler(D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  Sampler(D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  Sampler(D3DSAMP_MAXANISOTROPY, 4);
  const uint32_t pixel = Sample(1.0f, 7);
  EXPECT_TRUE(Near(pixel, 0xFF8F7000, 2)) << std::hex << pixel;
}

TEST_F(GfxPipelineTextures, MipLevelLimitAndBiasChooseTheLevel) {
  ComPtr<IDirect3DTexture9> texture = Row({{kRed, kGreen}, {kBlue}});
  ASSERT_TRUE(texture);
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  Sampler(D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  EXPECT_EQ(Sample(1.0f, 3), kRed);  // magnified: level 0
  Sampler(D3DSAMP_MAXMIPLEVEL, 1);
  EXPECT_EQ(Sample(1.0f, 3), kBlue);
  Sampler(D3DSAMP_MAXMIPLEVEL, 0);
  Sampler(D3DSAMP_MIPMAPLODBIAS, std::bit_cast<uint32_t>(8.0f));
  EXPECT_EQ(Sample(1.0f, 3), kBlue);
}

TEST_F(GfxPipelineTextures, TextureArgumentsUseTheTexelAndItsAlpha) {
  ComPtr<IDirect3DTexture9> texture = Row({{0x40FF8000, 0x40FF8000}});
  ASSERT_TRUE(texture);
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  uint32_t pixel = DrawAndRead([&] { ASSERT_EQ(Quad(1.0f, 0xFF8080FF), D3D_OK); });
  EXPECT_TRUE(Near(pixel, 0xFF804000)) << std::hex << pixel;  // modulated by the diffuse
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
  pixel = DrawAndRead([&] { ASSERT_EQ(Quad(1.0f, 0xFF0000FF), D3D_OK); });
  EXPECT_TRUE(Near(pixel, 0xFF4020BF)) << std::hex << pixel;  // .25 texel + .75 diffuse
  // The texture's alpha reaches the alpha test: 0x40 fails GREATER 0x80.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
  EXPECT_EQ(DrawAndRead([&] { ASSERT_EQ(Quad(1.0f), D3D_OK); }), kBlack);
  // Unbound again: the stage passes the diffuse colour on.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0), D3D_OK);
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  ComPtr<IDirect3DBaseTexture9> bound;
  ASSERT_EQ(device_->GetTexture(0, bound.put()), D3D_OK);
  EXPECT_FALSE(bound);
}

TEST_F(GfxPipelineTextures, CoordinateIndexTransformAndProjectionPickTheCoordinates) {
  ComPtr<IDirect3DTexture9> texture = Row({{kRed, kGreen}});
  ASSERT_TRUE(texture);
  struct Vertex {  // XYZRHW | TEX2 with a three-component second set
    float x, y, z, rhw;
    float u0, v0;
    float u1, v1, q1;
  };
  const float r = kWidth - 0.5f, b = kHeight - 0.5f;
  // Set 0: u 0..1. Set 1: (u q, v q, q) with q = 2 and u 0..1, so 0..2 unless projected.
  const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0, 0, 0, 2},
                          {r, -0.5f, 0.5f, 1, 1, 0, 2, 0, 2},
                          {-0.5f, b, 0.5f, 1, 0, 1, 0, 2, 2},
                          {r, b, 0.5f, 1, 1, 1, 2, 2, 2}};
  auto draw = [&](int x) {
    return DrawAndRead([&] {
      device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1));
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    }, x, 4);
  };
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  EXPECT_EQ(draw(9), kGreen);  // set 0, u = 0.59
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1), D3D_OK);
  EXPECT_EQ(draw(9), kRed);  // set 1, u = 1.19 wraps to 0.19
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                          D3DTTFF_COUNT3 | D3DTTFF_PROJECTED),
            D3D_OK);
  EXPECT_EQ(draw(9), kGreen);  // divided by q
}

TEST_F(GfxPipelineTextures, TextureTransformMovesTransformedCoordinates) {
  ComPtr<IDirect3DTexture9> texture = Row({{kRed, kGreen}});
  ASSERT_TRUE(texture);
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  struct Vertex {  // XYZ | TEX1
    float x, y, z, u, v;
  };
  const Vertex quad[4] = {
      {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
  auto draw = [&] {
    return DrawAndRead([&] {
      device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    }, 3, 4);
  };
  ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);
  EXPECT_EQ(draw(), kRed);
  // Two-component coordinates are translated by the third row.
  D3DMATRIX shift{};
  shift._11 = shift._22 = shift._33 = shift._44 = 1.0f;
  shift._31 = 0.5f;
  ASSERT_EQ(device_->SetTransform(D3DTS_TEXTURE0, &shift), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2), D3D_OK);
  EXPECT_EQ(draw(), kGreen);
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
            D3D_OK);
  EXPECT_EQ(draw(), kRed);
}

// 1/rhw is the vertex's w: coordinates interpolate with perspective across the quad.
TEST_F(GfxPipelineTextures, ReciprocalWGivesPerspectiveCorrectCoordinates) {
  ComPtr<IDirect3DTexture9> texture = Row({{kRed, kGreen}});
  ASSERT_TRUE(texture);
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  const float r = kWidth - 0.5f, b = kHeight - 0.5f;
  const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0, 0},
                                {r, -0.5f, 0.5f, 0.25f, 0xFFFFFFFF, 0, 1, 0},
                                {-0.5f, b, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0, 1},
                                {r, b, 0.5f, 0.25f, 0xFFFFFFFF, 0, 1, 1}};
  // At pixel 10 an affine u is 0.66 (green); with perspective it is 0.32 (red).
  const uint32_t pixel = DrawAndRead([&] {
    device_->SetFVF(kScreenFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)),
              D3D_OK);
  }, 10, 4);
  EXPECT_EQ(pixel, kRed);
}

TEST_F(GfxPipelineTextures, CameraSpacePositionGeneratesCoordinates) {
  ComPtr<IDirect3DTexture9> texture = Row({{kRed, kGreen}});
  ASSERT_TRUE(texture);
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  struct Vertex {  // XYZ only: the coordinates come from the view-space position
    float x, y, z;
  };
  const Vertex quad[4] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
  ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION),
            D3D_OK);
  DrawAndRead([&] {
    device_->SetFVF(D3DFVF_XYZ);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  });
  const std::vector<uint32_t> pixels = ReadPixels();
  EXPECT_EQ(pixels[4 * kWidth + 3], kRed);     // x = -0.625 wraps to 0.375
  EXPECT_EQ(pixels[4 * kWidth + 13], kGreen);  // x = 0.625
}

}  // namespace
