/*
 * Gives text tests a small device, font descriptions, image files made in memory and a way to look
 * at the drawn pixels. A test makes a font with MakeFont, draws inside the callable it hands to
 * Frame, and counts bright pixels of the result with Lit. SetUp changes process-wide settings,
 * namely the program folder and the image cache switch, and TearDown puts them back, so both must
 * run around each test.
 */
#pragma once
// A headless device for drawing text and balloons: GDI+ started, a temporary program folder for
// images, and the back buffer read back after a scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/text/d3d_font.h"
#include "device/text/gdiplus_layer.h"
#include "device/graphics/resources/image_cache.h"
#include "platform/image/image.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace text_test {

inline D3DFont::SDescription Gothic(int32_t height, uint8_t charset, uint32_t flags = 0) {
  D3DFont::SDescription d{};
  d.logFont.lfHeight = height;
  d.logFont.lfWeight = 400;
  d.logFont.lfCharSet = charset;
  d.logFont.lfQuality = ANTIALIASED_QUALITY;
  // Copies at most one byte less than the field holds. The description was zeroed above, so the
  // last byte stays a terminator.
  std::strncpy(d.logFont.lfFaceName, "ＭＳ ゴシック", sizeof d.logFont.lfFaceName - 1);
  d.flags = flags;
  return d;
}

// A PNG of `columns` x `rows` square cells of `cell` pixels, cell i filled with colours[i].
inline std::string CellsPng(int columns, int rows, int cell, const std::vector<uint32_t>& colours) {
  const int width = columns * cell;
  const int height = rows * cell;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // Integer division finds the cell. With 2 columns and cells of 4 pixels, pixel (5, 6) lies in
  // cell (6 / 4) * 2 + 5 / 4 = 3. The colours list needs columns * rows entries.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] = colours[(y / cell) * columns + x / cell];
  std::vector<uint8_t> file;
  std::string error;
  // The pixels are packed without padding, hence a row length of width * 4 bytes.
  EXPECT_TRUE(platform::image::EncodePng(
      {static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(width * 4),
       reinterpret_cast<const uint8_t*>(pixels.data())},
      true, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

class TextDrawTest : public test_support::HeadlessDeviceTest {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 160;
  // Optional, so that it can start after the device exists and end before the device goes.
  std::optional<test_support::FreshRasteriser> rasteriser_;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    rasteriser_.emplace();
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
  }
  void TearDown() override {
    // Fonts go first, while the device is still there; the base class takes its turn last.
    DestroyAllFonts();
    rasteriser_.reset();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Tests don't free the font: TearDown destroys them together. The result stays null if creation
  // sets nothing.
  D3DFont* MakeFont(const D3DFont::SDescription& d) {
    D3DFont* font = nullptr;
    EXPECT_EQ(CreateD3DFont(&d, &font, 0), S_OK);
    return font;
  }

  // Clears to black, runs `draw` inside a scene with alpha blending, and reads the frame back.
  template <class Draw>
  std::vector<uint32_t> Frame(Draw draw) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0),
              D3D_OK);
    // These states are set for each frame and left in place afterwards.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);

    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    ComPtr<IDirect3DSurface9> surface;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // A failed lock gives an empty vector, which must not be passed on to Lit.
    if (!locked.pBits) return {};
    // Copied row by row because the surface's pitch may be larger than kWidth * 4.
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * kWidth],
                  static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    surface->UnlockRect();
    // Drops the top byte so that comparisons see colour alone.
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
  }

  // Pixels in [left, right) x [top, bottom) whose largest channel passes `threshold`.
  static int Lit(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom,
                 int threshold = 96) {
    int lit = 0;
    // The rectangle is clipped to the frame, so it may reach outside it. The pixels must be a full
    // kWidth x kHeight frame.
    for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
      for (int x = std::max(left, 0); x < std::min(right, kWidth); ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * kWidth + x];
        const int channel = std::max({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
        // The threshold itself does not count: at 96, 0x606060 is dark and 0x006100 is lit.
        lit += channel > threshold;
      }
    return lit;
  }

  test_support::TempFolder program_;
};

}  // namespace text_test
