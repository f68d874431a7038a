// Screenshots on a headless device: the content rectangle of the back buffer saved under
// "ss" with the local date and time as its name, a counter for a second shot in the same
// second, and a caller's name given the format's extension.
#include "app/overlay/screenshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/settings/settings.h"
#include "app/window/content_rect.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/path_resolution.h"
#include "platform/image/image.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

// A 16:9 picture 320 wide is 180 rows high, so the 200 rows leave a band of 10 above it and 10
// below.
constexpr int kWidth = 320, kHeight = 200;  // content rectangle (0, 10) - (320, 190)
// 2024-03-05 06:07:08 UTC in 100 ns units since 1601.
constexpr uint64_t kShotTime = 133540924280000000ull;

std::string Native(const std::wstring& path) {
  return platform::fs::resolve_path(platform::codepage::wide_to_utf8(path)).path;
}

class ScreenshotTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    // A fatal failure inside CreateDevice returns only from CreateDevice; this wrapper is what
    // stops SetUp before it paints through a missing device.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    ComputeContentRect(kWidth, kHeight);
    folder_ = GetResourcePathW(0, L"ss");
    // Files left by an earlier test would push the counter up, and the first shot would lose its
    // plain dated name.
    std::filesystem::remove_all(Native(folder_));
    clock_.set_file_time(kShotTime);
    // With a zero offset local time equals UTC, so kShotTime shows up in the name as 060708.
    clock_.set_local_offset(true, 0);
    CaptureFormat = 3;
    PaintBackBuffer();
  }
  void TearDown() override {
    CaptureFormat = 3;
    HeadlessDeviceTest::TearDown();
  }

  // Bands outside the content rectangle and blocks inside it, at its edges too.
  void PaintBackBuffer() {
    // Later fills paint over earlier ones, and right and bottom edges are exclusive: the last fill
    // is the single pixel (100, 60). A crop one row too high would pick up the red band, one row
    // too low the white one.
    const struct {
      D3DRECT rect;
      D3DCOLOR colour;
    } fills[] = {{{0, 0, kWidth, kHeight}, 0xFF102030},   {{0, 0, kWidth, 10}, 0xFFFF0000},
                 {{0, 190, kWidth, kHeight}, 0xFFFFFFFF}, {{0, 10, 40, 30}, 0xFF00FF00},
                 {{300, 170, 320, 190}, 0xFF0000FF},      {{100, 60, 101, 61}, 0xFFFFFF00}};
    for (const auto& fill : fills) device_->Clear(1, &fill.rect, D3DCLEAR_TARGET, fill.colour, 1.0f, 0);
  }
  std::vector<uint32_t> BackBuffer() {
    return test_support::BackBufferPixels(device_);
  }
  // The file decodes to the content rectangle of the back buffer, pixel for pixel.
  void ExpectFileShowsTheContent(const std::wstring& path) {
    std::ifstream in(Native(path), std::ios::binary);
    ASSERT_TRUE(in) << Native(path);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::image::Image image;
    std::string error;
    ASSERT_TRUE(platform::image::DecodeImage(bytes, image, error)) << error;
    // The loop below reads 320 by 180 pixels, so a file of another size has to stop here.
    ASSERT_EQ(image.info.width, 320u);
    ASSERT_EQ(image.info.height, 180u);
    const std::vector<uint32_t> screen = BackBuffer();
    const auto* decoded = reinterpret_cast<const uint32_t*>(image.levels[0].bytes.data());
    int failures = 0;
    // Four mismatches are enough to show a shift; a wrong picture could otherwise report up to
    // 57600.
    for (int y = 0; y < 180 && failures < 4; ++y) {
      for (int x = 0; x < 320 && failures < 4; ++x) {
        // Row y of the file is row y + 10 of the buffer: file pixel (100, 50) is checked against
        // index 60 * 320 + 100 = 19300. Alpha is forced to opaque on both sides, so only the
        // colour counts.
        const uint32_t want = screen[(y + 10) * kWidth + x] | 0xFF000000;
        const uint32_t got = decoded[y * image.levels[0].pitch / 4 + x] | 0xFF000000;
        if (want != got) {
          ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << got << ", expected " << want;
          ++failures;
        }
      }
    }
  }

  // scoped_ is given the address of clock_, so clock_ must stay declared first: it is then built
  // earlier and destroyed later.
  platform::clock::ManualSource clock_;
  platform::clock::ScopedSource scoped_{&clock_};
  std::wstring folder_;
};

TEST_F(ScreenshotTest, ADatedFileInSsHoldsTheContentRectangle) {
  std::wstring path;
  ASSERT_TRUE(SaveScreenshot(path));
  EXPECT_EQ(path, folder_ + L"\\240305_060708.png");
  ExpectFileShowsTheContent(path);
}

TEST_F(ScreenshotTest, ASecondShotInTheSameSecondCarriesACounter) {
  std::wstring first, second, third;
  ASSERT_TRUE(SaveScreenshot(first));
  ASSERT_TRUE(SaveScreenshot(second));
  ASSERT_TRUE(SaveScreenshot(third));
  EXPECT_EQ(second, folder_ + L"\\240305_060708(1).png");
  EXPECT_EQ(third, folder_ + L"\\240305_060708(2).png");
  // A new second gives a new dated name, so the counter is dropped rather than carried on to (3).
  clock_.advance(1.0);
  std::wstring later;
  ASSERT_TRUE(SaveScreenshot(later));
  EXPECT_EQ(later, folder_ + L"\\240305_060709.png");
}

TEST_F(ScreenshotTest, AGivenNameGetsTheFormatsExtensionOnlyWhenItHasNone) {
  CaptureFormat = 0;
  // SetUp removed the whole folder, so the save also has to create "named".
  const std::wstring base = folder_ + L"\\named\\shot";
  std::wstring path = base;
  ASSERT_TRUE(SaveScreenshot(path));
  EXPECT_EQ(path, base);  // the caller's own text is left as it was
  ExpectFileShowsTheContent(base + L".bmp");

  // The format decides the bytes even under a foreign extension: the file still decodes as a
  // picture.
  std::wstring withExtension = base + L".dat";
  ASSERT_TRUE(SaveScreenshot(withExtension));
  ExpectFileShowsTheContent(base + L".dat");
}

TEST_F(ScreenshotTest, ExtensionsFollowTheCaptureFormatAndAnUnknownFormatFails) {
  const struct {
    int format;
    const wchar_t* extension;
  } cases[] = {{0, L".bmp"}, {1, L".jpg"}, {2, L"."}, {3, L".png"}, {4, L".dds"}, {5, L"."}, {6, L".dib"}, {-1, L"."}};
  for (const auto& c : cases) EXPECT_STREQ(ScreenshotExtension(c.format), c.extension) << c.format;

  // Format 2 has only the bare dot as its extension; the save fails and leaves the empty path
  // empty.
  CaptureFormat = 2;
  std::wstring path;
  EXPECT_FALSE(SaveScreenshot(path));
  EXPECT_TRUE(path.empty());
}

}  // namespace
