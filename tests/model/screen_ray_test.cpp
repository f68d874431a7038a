// The picking ray through a screen pixel of the device layer's current camera.
#include <gtest/gtest.h>

#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "model/screen_ray.h"

namespace {

// Puts its own application into the global that ScreenPointToRay reads. The old pointer goes back
// in TearDown, which runs before the members are destroyed, so the global never points at a
// deleted application.
class ScreenPointToRayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_D3DApplication;
    app_ = std::make_unique<D3DApplication>();
    app_->present.BackBufferWidth = 640;
    app_->present.BackBufferHeight = 480;
    D3DXMatrixIdentity(&app_->world);
    const D3DXVECTOR3 eye(3, 4, -10), at(1, 0, 2), up(0, 1, 0);
    D3DXMatrixLookAtLH(&app_->view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&app_->projection, D3DX_PI / 4, 640.0f / 480.0f, 1.0f, 100.0f);
    g_D3DApplication = app_.get();
  }
  void TearDown() override { g_D3DApplication = saved_; }

  // Where a point of the ray lands on a screen of this size.
  D3DXVECTOR3 Project(const D3DXVECTOR3& point, uint32_t width, uint32_t height) const {
    const D3DVIEWPORT9 viewport{0, 0, width, height, 0.0f, 1.0f};
    D3DXVECTOR3 screen;
    return *D3DXVec3Project(&screen, &point, &viewport, &app_->projection, &app_->view,
                            &app_->world);
  }

  D3DApplication* saved_ = nullptr;
  std::unique_ptr<D3DApplication> app_;
};

TEST_F(ScreenPointToRayTest, RaysStartAtTheEyeAndPassThroughTheirPixel) {
  // The world doubles and then moves by (5, -1, 3), so its inverse takes the eye (3, 4, -10) to
  // ((3 - 5) / 2, (4 + 1) / 2, (-10 - 3) / 2).
  app_->world = D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, -1, 3, 1);
  const struct {
    int x, y;
  } pixels[] = {{0, 0}, {640, 0}, {0, 480}, {640, 480}, {320, 240}, {100, 400}, {-50, 700}};
  for (const auto& p : pixels) {
    D3DXVECTOR3 origin, direction;
    ASSERT_TRUE(ScreenPointToRay(&origin, &direction, p.x, p.y, nullptr));
    // In the world's space, the eye is at (-1, 2.5, -6.5).
    EXPECT_NEAR(origin.x, -1.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 2.5f, 1e-5f);
    EXPECT_NEAR(origin.z, -6.5f, 1e-5f);
    // Any point ahead of the eye on the ray falls on the same pixel, so the factor 3 is arbitrary
    // and the direction need not have unit length.
    const D3DXVECTOR3 screen = Project(origin + direction * 3.0f, 640, 480);
    EXPECT_NEAR(screen.x, static_cast<float>(p.x), 1e-3f) << p.x << " " << p.y;
    EXPECT_NEAR(screen.y, static_cast<float>(p.y), 1e-3f) << p.x << " " << p.y;
  }
}

TEST_F(ScreenPointToRayTest, TheCentreRayIsTheThirdRowOfTheInverseUnscaled) {
  D3DXVECTOR3 origin, direction;
  ASSERT_TRUE(ScreenPointToRay(&origin, &direction, 320, 240, nullptr));
  D3DXMATRIX inverse;
  ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &app_->view), nullptr);
  // At the centre the x and y offsets are zero, which leaves (0, 0, 1) in view space, and the
  // inverse turns that into its third row. The world is the identity here, so inverting the view
  // alone is enough. The comparison is exact, so even a rounding step such as a normalisation
  // could break it.
  EXPECT_EQ(direction, D3DXVECTOR3(inverse._31, inverse._32, inverse._33));
  EXPECT_EQ(origin, D3DXVECTOR3(inverse._41, inverse._42, inverse._43));
}

TEST_F(ScreenPointToRayTest, OnlyTheRectangleSizeCountsAndPixelsStayScreenRelative) {
  // Same size as the back buffer but shifted by (100, 50). Subtracting the corner from the pixel
  // would change the ray.
  const platform::win::RECT moved{100, 50, 100 + 640, 50 + 480};
  const platform::win::RECT half{0, 0, 320, 240};
  D3DXVECTOR3 origin, direction, movedOrigin, movedDirection, halfOrigin, halfDirection;
  ASSERT_TRUE(ScreenPointToRay(&origin, &direction, 160, 120, nullptr));
  ASSERT_TRUE(ScreenPointToRay(&movedOrigin, &movedDirection, 160, 120, &moved));
  EXPECT_EQ(movedDirection, direction);
  EXPECT_EQ(movedOrigin, origin);
  // (160, 120) of a 320 x 240 rectangle is its centre.
  ASSERT_TRUE(ScreenPointToRay(&halfOrigin, &halfDirection, 160, 120, &half));
  const D3DXVECTOR3 screen = Project(halfOrigin + halfDirection, 320, 240);
  EXPECT_NEAR(screen.x, 160.0f, 1e-3f);
  EXPECT_NEAR(screen.y, 120.0f, 1e-3f);
  // Without a rectangle (160, 120) is a quarter of the way across 640 x 480, so the same pixel
  // gives another ray.
  EXPECT_NE(halfDirection, direction);
}

TEST_F(ScreenPointToRayTest, NoApplicationOrASingularCameraLeavesTheOutputs) {
  // A zero row makes the determinant zero, so the camera has no inverse even though an application
  // is present.
  app_->world = D3DXMATRIX(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);  // flattens Y
  D3DXVECTOR3 origin(7, 7, 7), direction(8, 8, 8);
  EXPECT_FALSE(ScreenPointToRay(&origin, &direction, 1, 2, nullptr));
  g_D3DApplication = nullptr;
  EXPECT_FALSE(ScreenPointToRay(&origin, &direction, 1, 2, nullptr));
  // Checked after both failures, so neither may write even a partial result.
  EXPECT_EQ(origin, D3DXVECTOR3(7, 7, 7));
  EXPECT_EQ(direction, D3DXVECTOR3(8, 8, 8));
}

}  // namespace
