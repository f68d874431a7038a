// The camera record a draw pass hands on holds the caller's three matrices, not copies of them,
// and the record's three words; every call makes a record of its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "camp/draw/raw_camera.h"

namespace {

TEST(CampRawCameraTest, HoldsTheMatricesItIsGivenAndTheRecordsWords) {
  D3DXMATRIX world, view, projection;
  D3DXMatrixIdentity(&world);
  D3DXMatrixTranslation(&view, 1.0f, 2.0f, 3.0f);
  D3DXMatrixScaling(&projection, 2.0f, 2.0f, 1.0f);
  const std::array<uint32_t, 3> words{0x01u, 0xfffffffeu, 0x80000000u};

  std::shared_ptr<velkor::camp::raw_camera_view_t> camera =
      velkor::camp::make_raw_camera(&world, &view, &projection, words);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->matrices[0], &world);
  EXPECT_EQ(camera->matrices[1], &view);
  EXPECT_EQ(camera->matrices[2], &projection);
  EXPECT_EQ(camera->words, words);
  view._41 = 9.0f;
  EXPECT_EQ(camera->matrices[1]->_41, 9.0f) << "the caller's matrix, not a copy";

  std::shared_ptr<velkor::camp::raw_camera_view_t> other =
      velkor::camp::make_raw_camera(nullptr, nullptr, nullptr, {0u, 0u, 0u});
  EXPECT_NE(other, camera);
  EXPECT_EQ(other->matrices[0], nullptr);
  EXPECT_EQ(camera->words, words) << "a second record leaves the first as it was";
}

}  // namespace
