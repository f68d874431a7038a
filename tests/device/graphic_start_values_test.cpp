/*
 * Checks the shared start values of the drawing code against literal numbers: mirror matrices,
 * default light, shadow quad, face-up threshold and camp layout. The tests need no device, since
 * each getter hands out a ready value. They compare floats with exact equality, because the values
 * are constants rather than results with rounding noise.
 */
#include "device/graphics/drawing/graphic_start_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace velkor::graphic;

TEST(GraphicStartValues, MirrorMatricesFlipOneAxis) {
  const D3DXMATRIXA16& x = *mirror_x_matrix();
  const D3DXMATRIXA16& y = *mirror_y_matrix();
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const float identity = row == column ? 1.0f : 0.0f;
      // Only the diagonal entry of the mirrored axis is -1; the other fifteen must match the
      // identity, so a stray translation or scale shows too.
      EXPECT_EQ(x.m[row][column], row == 0 && column == 0 ? -1.0f : identity);
      EXPECT_EQ(y.m[row][column], row == 1 && column == 1 ? -1.0f : identity);
    }
  }
  EXPECT_EQ(mirror_x_matrix().get(), mirror_x_matrix().get()) << "one shared matrix";
}

TEST(GraphicStartValues, DefaultLightPointsUpWithoutColour) {
  const D3DLIGHT9& light = *default_light();
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Direction.x, 0.0f);
  EXPECT_EQ(light.Direction.y, 1.0f);
  EXPECT_EQ(light.Direction.z, 0.0f);
  EXPECT_EQ(light.Diffuse.r + light.Diffuse.a + light.Specular.g + light.Ambient.b, 0.0f);
  EXPECT_EQ(light.Range + light.Falloff + light.Attenuation0 + light.Theta + light.Phi, 0.0f);
}

TEST(GraphicStartValues, ShadowQuadVertexOrder) {
  const float expected[4][5] = {
      {-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}, {-0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 1, 1}};
  const auto& quad = shadow_quad();
  for (int at = 0; at < 4; ++at) {
    EXPECT_EQ(quad[at].x, expected[at][0]) << at;
    EXPECT_EQ(quad[at].y, 0.0f);
    // The quad lies flat in the plane y = 0, so the second column of the table is z, not y.
    EXPECT_EQ(quad[at].z, expected[at][1]) << at;
    EXPECT_EQ(quad[at].colour, 0u);
    EXPECT_EQ(quad[at].u, expected[at][2]) << at;
    EXPECT_EQ(quad[at].v, expected[at][3]) << at;
  }
  // Four vertices of 24 bytes: 12 for the position, 4 for the colour and 8 for u and v.
  EXPECT_EQ(sizeof quad, 96u);
}

TEST(GraphicStartValues, FaceUpThresholdIsJustBelowZero) {
  const float threshold = face_up_threshold();
  std::uint32_t bits;
  // The float nearest to pi/2 is slightly above it, so its cosine is a tiny negative number and
  // not zero. Comparing the bits pins that exact value.
  std::memcpy(&bits, &threshold, sizeof bits);
  EXPECT_EQ(bits, 0xB33BBD2Eu) << "cosf(1.57079637f) = -4.371139e-08";
}

TEST(GraphicStartValues, CampLayoutRoundsHalfToEven) {
  const camp_layout_t& layout = camp_layout();
  EXPECT_EQ(layout.screen_width, 1280);
  EXPECT_EQ(layout.screen_height, 720);
  EXPECT_EQ(layout.status_viewer_margin, 24);
  EXPECT_EQ(layout.status_viewer_x, 926);
  EXPECT_EQ(layout.balloon_box_width, 896);
  EXPECT_EQ(layout.balloon_box_x, 192);
  EXPECT_EQ(layout.balloon_box_y, 560) << "559.8";
  EXPECT_EQ(layout.caption_line_step, 20) << "20.4";
  EXPECT_EQ(std::string(kColorBlendCorners[0]) + kColorBlendCorners[1] + kColorBlendCorners[2] +
                kColorBlendCorners[3],
            "LTRTLBRB");
}

}  // namespace
