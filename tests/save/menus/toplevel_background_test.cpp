// The overlay's background on a real device: the last frame, copied at half size, comes back as
// five faint linear draws over black (the second to fifth d = 1.875 pixels apart), and every
// device state the drawing changes is put back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/win/message_box.h"
#include "save/menus/message_box.h"
#include "save/menus/toplevel_process.h"
#include "tests/save/menus/toplevel_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

namespace save = velkor::save;

constexpr int kWidth = 64;
constexpr int kHeight = 32;
// A white stripe on black, its edges on even columns so that the half-size copy keeps them sharp.
constexpr int kStripeLeft = 24;
constexpr int kStripeRight = 40;

class ToplevelBackground : public toplevel_test::ToplevelTestOn<test_support::HeadlessDeviceTest> {
 protected:
  void SetUp() override {
    ToplevelTestOn::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
  }

  void PaintStripe() {
    ComPtr<IDirect3DSurface9> back_buffer;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.put()), D3D_OK);
    ASSERT_EQ(device_->ColorFill(back_buffer.get(), nullptr, 0xFF000000u), D3D_OK);
    const platform::win::RECT stripe{kStripeLeft, 0, kStripeRight, kHeight};
    ASSERT_EQ(device_->ColorFill(back_buffer.get(), &stripe, 0xFFFFFFFFu), D3D_OK);
  }

  void DrawOverlay() {
    ASSERT_NE(Overlay(), nullptr);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_TRUE(Overlay()->draw());
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
};

// One channel of the back buffer as Direct3D draws the overlay: each pass samples the
// half-size stripe linearly (wrapping) where its quad covers the pixel centre and blends at
// alpha 32/255 over what lies there, rounded to 8 bits.
std::vector<int> ExpectedChannel() {
  constexpr int kTexels = kWidth / 2;
  auto texel = [](int i) {
    i = ((i % kTexels) + kTexels) % kTexels;
    return i >= kStripeLeft / 2 && i < kStripeRight / 2 ? 1.0 : 0.0;
  };
  const double d = 1.875;
  const double passes[5][2] = {{0.5, 0.5}, {0.5, 0.5 + d}, {0.5, 0.5 - d}, {0.5 + d, 0.5}, {0.5 - d, 0.5}};
  const double alpha = 32.0 / 255.0;
  std::vector<int> channel(size_t{kWidth} * kHeight, 0);
  for (const auto& pass : passes) {
    const double x0 = pass[0];
    const double y0 = pass[1];
    for (int y = 0; y < kHeight; ++y) {
      // The quad spans [-1 + offset, 2 * size - 1 + offset) at twice the plane's size.
      if (y < y0 - 1 || y >= 2 * (kHeight / 2) - 1 + y0) continue;
      for (int x = 0; x < kWidth; ++x) {
        if (x < x0 - 1 || x >= 2 * (kWidth / 2) - 1 + x0) continue;
        const double at = (x - x0) / 2;  // from the first texel's centre
        const double first = std::floor(at);
        const double weight = at - first;
        const double sample = texel(static_cast<int>(first)) * (1 - weight) + texel(static_cast<int>(first) + 1) * weight;
        int& value = channel[size_t(y) * kWidth + x];
        value = static_cast<int>(std::lround(sample * 255 * alpha + value * (1 - alpha)));
      }
    }
  }
  return channel;
}

TEST_F(ToplevelBackground, SharpEdgeOfTheLastFrameBecomesTheFivePassGradient) {
  ASSERT_NO_FATAL_FAILURE(PaintStripe());
  save::PushMessageBox(false, "question", nullptr, platform::win::MB_YESNO, nullptr);
  // Whatever is drawn after the copy must not reach the still.
  ComPtr<IDirect3DSurface9> back_buffer;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.put()), D3D_OK);
  ASSERT_EQ(device_->ColorFill(back_buffer.get(), nullptr, 0xFF00FF00u), D3D_OK);
  ASSERT_NO_FATAL_FAILURE(DrawOverlay());

  const std::vector<int> expected = ExpectedChannel();
  const std::vector<uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
  ASSERT_EQ(pixels.size(), expected.size());
  int failures = 0;
  for (size_t i = 0; i < pixels.size() && failures < 8; ++i) {
    const auto v = static_cast<uint32_t>(expected[i]);
    const uint32_t want = 0xFF000000u | v << 16 | v << 8 | v;
    if (pixels[i] != want) {
      ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") is " << std::hex << pixels[i]
                    << ", expected " << want;
      ++failures;
    }
  }
  // The edge is a gradient, not a step: the middle row rises through several values.
  const int row = kHeight / 2;
  std::vector<int> rising;
  for (int x = kStripeLeft - 4; x <= kStripeLeft + 4; ++x) {
    if (rising.empty() || expected[size_t(row) * kWidth + x] != rising.back()) rising.push_back(expected[size_t(row) * kWidth + x]);
  }
  EXPECT_GE(rising.size(), 5u);
}

TEST_F(ToplevelBackground, DrawingPutsBackEveryStateItSets) {
  save::PushMessageBox(false, "question", nullptr, platform::win::MB_OK, nullptr);
  struct {
    D3DRENDERSTATETYPE state;
    uint32_t value;
  } const renders[] = {
      {D3DRS_LIGHTING, 1},        {D3DRS_ALPHAREF, 0x40},          {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_FOGENABLE, 1},       {D3DRS_CULLMODE, D3DCULL_NONE},
      {D3DRS_SPECULARENABLE, 1},  {D3DRS_STENCILENABLE, 1},        {D3DRS_ZENABLE, 0},
      {D3DRS_ZWRITEENABLE, 1},    {D3DRS_ZFUNC, D3DCMP_LESS},      {D3DRS_SEPARATEALPHABLENDENABLE, 1},
      {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_ALPHATESTENABLE, 1},     {D3DRS_ALPHAFUNC, D3DCMP_EQUAL},
  };
  for (const auto& r : renders) ASSERT_EQ(device_->SetRenderState(r.state, r.value), D3D_OK);
  struct {
    D3DSAMPLERSTATETYPE type;
    uint32_t value;
  } const samplers[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                        {D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR},
                        {D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
                        {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}};
  for (const auto& s : samplers) ASSERT_EQ(device_->SetSamplerState(0, s.type, s.value), D3D_OK);
  struct {
    D3DTEXTURESTAGESTATETYPE type;
    uint32_t value;
  } const stages[] = {{D3DTSS_COLOROP, D3DTOP_ADD},         {D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
                      {D3DTSS_COLORARG1, D3DTA_DIFFUSE},    {D3DTSS_ALPHAARG1, D3DTA_CURRENT},
                      {D3DTSS_COLORARG2, D3DTA_TEXTURE},    {D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
                      {D3DTSS_TEXCOORDINDEX, 1},            {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2}};
  for (const auto& s : stages) ASSERT_EQ(device_->SetTextureStageState(0, s.type, s.value), D3D_OK);

  ASSERT_NO_FATAL_FAILURE(DrawOverlay());
  for (const auto& r : renders) EXPECT_EQ(Render(r.state), r.value) << "render state " << r.state;
  for (const auto& s : samplers) EXPECT_EQ(Sampler(0, s.type), s.value) << "sampler state " << s.type;
  for (const auto& s : stages) EXPECT_EQ(Stage(0, s.type), s.value) << "stage state " << s.type;
}

}  // namespace
