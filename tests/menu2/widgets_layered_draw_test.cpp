// With a stencil buffer and two groups on screen, the menu in front masks the menu behind it
// within its own pixels, even where it is translucent.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "menu2/widgets.h"
#include "tests/support/saved_variables.h"
#include "tests/support/headless_device.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// A widget that fills a rectangle with one colour.
class SolidWidget : public menu2::CWidget {
 public:
  SolidWidget(IDirect3DDevice9Ex* device, float left, float right, uint32_t colour)
      : CWidget(kOrigin), device_(device), left_(left), right_(right), colour_(colour) {}
  void Draw(int) override {
    struct Vertex {
      float x, y, z, rhw;
      uint32_t colour;
    };
    const Vertex quad[4] = {{left_, 0, 0.5f, 1, colour_},
                            {right_, 0, 0.5f, 1, colour_},
                            {left_, kHeight, 0.5f, 1, colour_},
                            {right_, kHeight, 0.5f, 1, colour_}};
    device_->SetTexture(0, nullptr);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  }
  menu2::SInputResult Input(const menu2::SInputEvent&, menu2::SInputResult r) override { return r; }

 private:
  static constexpr float kOrigin[2] = {0, 0};
  IDirect3DDevice9Ex* device_;
  float left_, right_;
  uint32_t colour_;
};

class LayeredDrawTest : public test_support::HeadlessDeviceTest {
 protected:
  // The widgets probe the device's stencil once per process; these tests probe theirs and put
  // the probe back for the other tests.
  const test_support::SavedVariables saved_probe{&menu2::CWidgets::GetInstance().stencil_probe};

  std::vector<uint32_t> DrawFrame(D3DFORMAT depth) {
    EXPECT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight, depth));
    menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
    widgets.stencil_probe = 0;
    auto back = std::make_shared<SolidWidget>(device_, 0, kWidth, 0xFFFF0000u);  // opaque red
    auto front = std::make_shared<SolidWidget>(device_, 0, kWidth / 2, 0x40000000u);  // faint black
    widgets.NewGroup(front.get());
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF0000FFu, 1.0f, 0);
    device_->BeginScene();
    widgets.Draw();
    device_->EndScene();
    widgets.AdvanceDrawSerial();
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    ComPtr<IDirect3DSurface9> surface;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits == nullptr) return {};
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&pixels[static_cast<size_t>(y) * kWidth],
                  static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    }
    surface->UnlockRect();
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * kWidth + x]; }
};

TEST_F(LayeredDrawTest, FrontGroupMasksTheGroupBehindWhereItHasPixels) {
  const std::vector<uint32_t> pixels = DrawFrame(D3DFMT_D24S8);
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(menu2::CWidgets::GetInstance().stencil_probe, 1);
  EXPECT_EQ(menu2::CWidgets::GetInstance().stencil_max, 255);
  // Left half: the background shows through the faint front menu, with no red from behind.
  EXPECT_EQ(At(pixels, 8, 16) & 0xFF0000u, 0u);
  EXPECT_NE(At(pixels, 8, 16) & 0xFFu, 0u);
  // Right half: the menu behind.
  EXPECT_EQ(At(pixels, 48, 16), 0xFF0000u);
}

}  // namespace

namespace {

TEST_F(LayeredDrawTest, WithoutStencilTheGroupBehindShowsThroughTheTranslucentFront) {
  const std::vector<uint32_t> pixels = DrawFrame(D3DFMT_D16);
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(menu2::CWidgets::GetInstance().stencil_probe, -1);
  EXPECT_NE(At(pixels, 8, 16) & 0xFF0000u, 0u);  // red under the faint front menu
  EXPECT_EQ(At(pixels, 8, 16) & 0xFFu, 0u);
  EXPECT_EQ(At(pixels, 48, 16), 0xFF0000u);
}

}  // namespace
