/*
 * Prepares the global state the widget tests depend on and puts pictures and records where the
 * program looks for them. SetUp points the program folder at the temporary one and turns the image
 * cache off, so a picture from one test does not serve another. TearDown drops the table and
 * cached images before the base class ends the device.
 */
#include "tests/widget/widget_fixture.h"

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "platform/image/image.h"
#include "tests/support/back_buffer_pixels.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"

namespace widget_test {

std::string EncodePngPixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> file;
  std::string error;
  // Rows are packed without padding, hence a stride of width * 4 bytes.
  EXPECT_TRUE(platform::image::EncodePng(
      {width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, true, file,
      error))
      << error;
  return std::string(file.begin(), file.end());
}

void WidgetDeviceTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  SetProgramFolder(program_.path().wstring());
  ClearImageCache();
  SetImageCacheEnabled(false);
  g_TextureMipLevels = 1;
  velkor::fld_table<velkor::imageinf_t>().unload();
}

void WidgetDeviceTest::TearDown() {
  velkor::fld_table<velkor::imageinf_t>().unload();
  ClearImageCache();
  SetImageCacheEnabled(true);
  SetProgramFolder(L"");
  HeadlessDeviceTest::TearDown();
}

void WidgetDeviceTest::WriteImages(const std::vector<velkor::imageinf_t>& records) {
  // Unloading first makes the next lookup read the records written here.
  velkor::fld_table<velkor::imageinf_t>().unload();
  program_.write("data/btImage.dat", FldFile(records));
}

void WidgetDeviceTest::WriteFile(const std::string& relative, const std::string& bytes) {
  program_.write(relative, bytes);
}

uint32_t WidgetDeviceTest::Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }

}  // namespace widget_test
