// The software cursor on a headless device: the frame draws the current cell at the mouse minus
// the hot spot, animations step and wrap, shape 4 applies at once, and a broken set falls back.
#include "app/overlay/cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/overlay/cursor_cells.h"
#include "app/overlay/cursor_set.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "app/startup/frame_wiring.h"
#include "device/graphics/resources/d3d_texture.h"
#include "platform/image/image.h"
#include "platform/win/cursor.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kSize = 64;
constexpr int kCell = 8;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFFFF00, kMagenta = 0xFFFF00FF;

// The cursor image: 4 columns of frames, 3 rows of shapes. Row 0 is clear (shape 0 hides),
// row 1 animates red, green, blue, white; row 2 is yellow with magenta frames it must not show.
std::string CursorImagePng() {
  const uint32_t rows[3][4] = {{0, 0, 0, 0}, {kRed, kGreen, kBlue, kWhite}, {kYellow, kMagenta, kMagenta, kMagenta}};
  std::vector<uint32_t> pixels(4 * kCell * 3 * kCell);
  for (int y = 0; y < 3 * kCell; ++y)
    for (int x = 0; x < 4 * kCell; ++x) pixels[y * 4 * kCell + x] = rows[y / kCell][x / kCell];
  const platform::image::BgraView view{4 * kCell, 3 * kCell, 4 * 4 * kCell,
                                       reinterpret_cast<const uint8_t*>(pixels.data())};
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng(view, true, png, error)) << error;
  return std::string(png.begin(), png.end());
}

void PutInt32(std::string& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

std::string Record(const char* image) {
  std::string bytes(kCursorRecordSize, '\0');
  std::memcpy(bytes.data() + 64, image, std::strlen(image));
  PutInt32(bytes, 96, kCell);
  PutInt32(bytes, 100, kCell);
  PutInt32(bytes, 104 + 1 * 8, 2);  // shape 1: hot spot (2, 3), 4 frames of 100 ms
  PutInt32(bytes, 108 + 1 * 8, 3);
  PutInt32(bytes, 232 + 1 * 8, 4);
  PutInt32(bytes, 236 + 1 * 8, 100);
  PutInt32(bytes, 232 + 2 * 8, 1);  // shape 2: one frame
  PutInt32(bytes, 236 + 2 * 8, 100);
  return bytes;
}

class CursorTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    SetProgramFolder(program_.path().wstring() + L"/");
    LinkFrameServices();
    program_.write("bmp/cur.png", CursorImagePng());
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kSize, kSize));
    isWindowed = 0;  // fullscreen on adapter 0: the mouse is in screen (= client) coordinates
    dialogBoxMode = 0;
    platform::win::SetCursorPos(20, 30);
  }
  void TearDown() override {
    ReleaseCursor();
    CursorTable().clear();
    CursorImage = 2;
    requestedCursorShape = 0;
    isWindowed = 1;
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }
  void UseSets(const std::string& file, int set) {
    program_.write("data/mainCursor.dat", file);
    LoadCursorSet();
    CursorImage = set;
  }

  // Black, the software cursor, and the back buffer read back (alpha forced opaque).
  std::vector<uint32_t> DrawCursorOnly() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->BeginScene();
    DrawSoftwareCursor();
    device_->EndScene();
    return ReadBackBuffer();
  }
  std::vector<uint32_t> ReadBackBuffer() {
    return test_support::OpaqueBackBufferPixels(device_);
  }
  // Every pixel of the cell at (left, top) is `inside`, the ring around it black.
  static void ExpectCellAt(const std::vector<uint32_t>& pixels, int left, int top, uint32_t inside) {
    ASSERT_EQ(pixels.size(), size_t{kSize * kSize});
    int failures = 0;
    for (int y = top - 1; y <= top + kCell && failures < 4; ++y) {
      for (int x = left - 1; x <= left + kCell && failures < 4; ++x) {
        const bool in = x >= left && x < left + kCell && y >= top && y < top + kCell;
        const uint32_t expected = in ? inside : kBlack;
        if (pixels[y * kSize + x] != expected) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels[y * kSize + x]
                        << ", expected " << expected;
          ++failures;
        }
      }
    }
  }

  test_support::TempFolder program_;
};

TEST_F(CursorTest, TheFrameDrawsTheCellAtTheMouseMinusTheHotSpot) {
  UseSets(Record("cur"), 0);
  SetCursorType(1);
  RunFrame(false);  // a repaint frame: no time passes, the cursor is applied and drawn
  ASSERT_NE(SoftwareCursorTexture(), nullptr);
  ExpectCellAt(ReadBackBuffer(), 20 - 2, 30 - 3, kRed);

  dialogBoxMode = 1;  // dialogs hide it
  ExpectCellAt(DrawCursorOnly(), 18, 27, kBlack);
  dialogBoxMode = 0;
  platform::win::SetCursorPos(-1, 30);  // off the left edge: not drawn
  ExpectCellAt(DrawCursorOnly(), 18, 27, kBlack);
}

TEST_F(CursorTest, FourFramesOfATenthOfASecondStepAndWrap) {
  UseSets(Record("cur"), 0);
  SetCursorType(1);
  const struct {
    double dt;
    uint32_t colour;
  } steps[] = {{0.05, kRed}, {0.06, kGreen}, {0.1, kBlue}, {0.1, kWhite}, {0.05, kWhite}, {0.05, kRed}};
  double clock = 0.0;
  for (const auto& step : steps) {
    clock += step.dt;
    SCOPED_TRACE(clock);
    EXPECT_TRUE(UpdateCursor(step.dt));
    ExpectCellAt(DrawCursorOnly(), 18, 27, step.colour);
  }
}

TEST_F(CursorTest, AOneFrameShapeNeverLeavesItsFirstCell) {
  UseSets(Record("cur"), 0);
  SetCursorType(2);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(UpdateCursor(0.25));
    ExpectCellAt(DrawCursorOnly(), 20, 30, kYellow);  // shape 2's hot spot is (0, 0)
  }
}

TEST_F(CursorTest, ShapeFourAppliesAtOnceWithoutChangingTheRequest) {
  UseSets(Record("cur"), 0);
  SetCursorType(1);
  EXPECT_EQ(SoftwareCursorTexture(), nullptr);  // a request waits for the frame
  SetCursorType(4);
  EXPECT_EQ(requestedCursorShape, 1);
  ASSERT_NE(SoftwareCursorTexture(), nullptr);
  ExpectCellAt(DrawCursorOnly(), 18, 27, kRed);

  // Shape 0 and a released cursor (shape 4) draw row 0, which is clear.
  SetCursorType(0);
  EXPECT_TRUE(UpdateCursor(0.0));
  ExpectCellAt(DrawCursorOnly(), 20, 30, kBlack);
  ReleaseCursor();
  EXPECT_EQ(requestedCursorShape, 4);
  EXPECT_EQ(SoftwareCursorTexture(), nullptr);
  EXPECT_TRUE(UpdateCursor(0.0));
  ASSERT_NE(SoftwareCursorTexture(), nullptr);
  ExpectCellAt(DrawCursorOnly(), 20, 30, kBlack);
}

TEST_F(CursorTest, AMissingImageFallsBackToSetZero) {
  UseSets(Record("*") + Record("missing"), 1);
  SetCursorType(1);
  EXPECT_FALSE(UpdateCursor(0.0));
  EXPECT_EQ(CursorImage, 0);
  EXPECT_EQ(SoftwareCursorTexture(), nullptr);
  // Set 0 is the system cursor: usable, nothing for the frame to draw.
  EXPECT_TRUE(UpdateCursor(0.0));
  EXPECT_FALSE(CursorImageSetActive());
  EXPECT_EQ(SoftwareCursorTexture(), nullptr);
}

TEST_F(CursorTest, ACellOutsideTheImageReleasesTheCursor) {
  UseSets(Record("cur"), 0);
  SetCursorType(3);  // row 3 of an image three rows high
  EXPECT_FALSE(UpdateCursor(0.0));
  EXPECT_EQ(SoftwareCursorTexture(), nullptr);
  EXPECT_EQ(requestedCursorShape, 4);
  EXPECT_EQ(CursorImage, 0);
}

}  // namespace
