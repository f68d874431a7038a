#pragma once
// Shared pieces of the widget tests: draw contexts, a headless device with a program folder,
// image tables and PNG pictures written by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/graphics/drawing/graphic_matrix.h"
#include "scene/node/draw.h"
#include "tests/support/fld_file.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/fld_table_records.h"

namespace widget_test {

using test_support::FldFile;

// A root context with this matrix (the identity when empty), snapping and opacity.
inline velkor::draw::bone_t Context(velkor::graphic::matrix_handle_t matrix = nullptr,
                                    bool snap = true, double alpha = 1.0) {
  if (!matrix) matrix = velkor::graphic::identity_matrix();
  return velkor::draw::bone_t(matrix, 1, 1, -1, 1, snap, alpha);
}

inline velkor::graphic::matrix_handle_t Matrix(const D3DXMATRIX& m) {
  return std::make_shared<D3DXMATRIXA16>(m);
}

std::string EncodePngPixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);

// A picture of `width` x `height` pixels, each given by `pixel(x, y)` as 0xAARRGGBB.
template <class Pixel>
std::string Png(uint32_t width, uint32_t height, Pixel pixel);

inline velkor::imageinf_t Image(int32_t id, const char* name, float left, float top, float right,
                                float bottom, float anchor_x, float anchor_y) {
  velkor::imageinf_t record;
  std::memset(&record, 0, sizeof record);
  record.id = id;
  record.anchor_x = anchor_x;
  record.anchor_y = anchor_y;
  record.left = left;
  record.top = top;
  record.right = right;
  record.bottom = bottom;
  std::strncpy(record.name, name, sizeof record.name);
  return record;
}

// A device of 64 x 64 pixels over a temporary program folder; the image table is dropped
// before and after each test.
class WidgetDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteImages(const std::vector<velkor::imageinf_t>& records);
  void WriteFile(const std::string& relative, const std::string& bytes);

  // Clears to opaque black, runs `draw` inside a scene.
  template <class Draw>
  void DrawScene(Draw draw) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  uint32_t Pixel(int x, int y);

  test_support::TempFolder program_;
};

template <class Pixel>
std::string Png(uint32_t width, uint32_t height, Pixel pixel) {
  std::vector<uint32_t> pixels(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) pixels[size_t{y} * width + x] = pixel(x, y);
  }
  return EncodePngPixels(width, height, pixels);
}


}  // namespace widget_test
