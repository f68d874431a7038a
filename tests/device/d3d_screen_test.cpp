// Screen-space helpers of the Direct3D application: colour fills read back pixel by pixel, and
// the cached camera, transforms and screen transform.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "platform/win/window_object.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

// Each test gets its own 64 x 48 device, but g_Depth2D is a global that outlives the test, so it
// is set to zero both before and after the body.
class D3DScreenTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal assertion inside CreateDevice only returns from CreateDevice; the wrapper makes
    // SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    g_Depth2D = 0.0f;
  }
  void TearDown() override {
    g_Depth2D = 0.0f;
    HeadlessDeviceTest::TearDown();
  }

  std::vector<uint32_t> ReadPixels() {
    return test_support::BackBufferPixels(device_);
  }

  // Builds a black image with the half-open box [x0, x1) x [y0, y1) in the given colour. Equal
  // corners give an all-black image, which is how tests say "nothing was drawn". The box is not
  // clipped here, so callers must keep it inside 64 x 48.
  static std::vector<uint32_t> Expected(D3DCOLOR color, int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> image(kWidth * kHeight, kBlack);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) image[y * kWidth + x] = color;
    }
    return image;
  }

  void ClearBlack(float z = 1.0f) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, z, 0), D3D_OK);
  }

};

TEST_F(D3DScreenTest, ColorFillWithoutRectangleCoversTheWholeBackBuffer) {
  ClearBlack();
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(D3D_ColorFill(nullptr, kBlue), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(ReadPixels(), Expected(kBlue, 0, 0, kWidth, kHeight));
}

TEST_F(D3DScreenTest, ColorFillRectanglesCoverExactlyTheirPixels) {
  // Direct3D 9 puts pixel centres at whole coordinates, and a centre on the left or top edge
  // counts as inside. So 9.5 to 19.5 covers columns 10 to 19, and 10.0 to 20.0 covers the same
  // ones. The third rectangle is cut to the buffer, columns 0 to 63 and rows 40 to 47; the fourth
  // has no width and draws nothing.
  struct Case {
    float rect[4];
    int x0, y0, x1, y1;
  } cases[] = {
      {{9.5f, 4.5f, 19.5f, 8.5f}, 10, 5, 20, 9},
      {{10.0f, 4.0f, 20.0f, 8.0f}, 10, 4, 20, 8},
      {{-10.0f, 40.0f, 100.0f, 100.0f}, 0, 40, kWidth, kHeight},
      {{30.0f, 30.0f, 30.0f, 40.0f}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ClearBlack();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(D3D_ColorFill(c.rect, kBlue), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(ReadPixels(), Expected(kBlue, c.x0, c.y0, c.x1, c.y1))
        << c.rect[0] << "," << c.rect[1];
  }
  ClearBlack();
  // The integer variant has an exclusive right and bottom edge too: columns 3 to 12 and rows 7 to
  // 16 turn blue.
  const platform::win::RECT rect{3, 7, 13, 17};
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(D3D_ColorFillRect(&rect, kBlue), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(ReadPixels(), Expected(kBlue, 3, 7, 13, 17));
}

TEST_F(D3DScreenTest, ColorFillDrawsAtTheCurrent2DDepth) {
  ClearBlack(0.5f);
  // The depth buffer holds 0.5, so a fill at 0.75 lies behind it and is rejected, while the later
  // one at 0.25 lies in front and covers everything.
  g_Depth2D = 0.75f;
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(D3D_ColorFill(nullptr, kBlue), D3D_OK);
  EXPECT_EQ(ReadPixels(), Expected(kBlue, 0, 0, 0, 0));  // behind the cleared depth
  g_Depth2D = 0.25f;
  ASSERT_EQ(D3D_ColorFill(nullptr, kBlue), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(ReadPixels(), Expected(kBlue, 0, 0, kWidth, kHeight));
}

TEST_F(D3DScreenTest, ColorFillOutsideASceneFailsWithALogLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(D3D_ColorFill(nullptr, kBlue), D3DERR_INVALIDCALL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("D3D_ColorFill: D3DERR_INVALIDCALL"),
            std::string::npos);
}

TEST_F(D3DScreenTest, TransformsAreCachedOnlyForWorldViewAndProjection) {
  // One matrix is reused with a different _41 for each call, so a value that landed in the wrong
  // cached field, or a cache that kept only the pointer, would show up as a wrong number.
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._41 = 5.0f;
  D3D_SetTransform(D3DTS_WORLD, &m);
  m._41 = 6.0f;
  D3D_SetTransform(D3DTS_VIEW, &m);
  m._41 = 7.0f;
  D3D_SetTransform(D3DTS_PROJECTION, &m);
  m._41 = 8.0f;
  D3D_SetTransform(D3DTS_TEXTURE0, &m);
  D3DApplication& app = *g_D3DApplication;
  EXPECT_EQ(app.world._41, 5.0f);
  EXPECT_EQ(app.view._41, 6.0f);
  EXPECT_EQ(app.projection._41, 7.0f);
  // The texture transform is looked up on the device, which must receive it even though it matches
  // none of the three cached matrices checked above.
  D3DMATRIX onDevice{};
  ASSERT_EQ(device_->GetTransform(D3DTS_TEXTURE0, &onDevice), D3D_OK);
  EXPECT_EQ(onDevice._41, 8.0f);
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &onDevice), D3D_OK);
  EXPECT_EQ(onDevice._41, 5.0f);

  const D3DVIEWPORT9 viewport{4, 2, 40, 30, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  EXPECT_EQ(app.viewport.X, 4u);
  D3DVIEWPORT9 onDeviceViewport{};
  ASSERT_EQ(device_->GetViewport(&onDeviceViewport), D3D_OK);
  EXPECT_EQ(onDeviceViewport.Width, 40u);
}

TEST_F(D3DScreenTest, PerspectiveWithUnitWIsKeptAsBuilt) {
  ASSERT_EQ(D3D_SetPerspective(0.8f, 4.0f / 3.0f, 1.0f, 1000.0f), D3D_OK);
  D3DXMATRIX built;
  D3DXMatrixPerspectiveFovLH(&built, 0.8f, 4.0f / 3.0f, 1.0f, 1000.0f);
  D3DApplication& app = *g_D3DApplication;
  // The comparison is bit for bit, so even a rescale by a factor that rounds differently would
  // fail. Cache and device must both hold exactly what D3DX builds.
  EXPECT_EQ(std::memcmp(&app.projection, &built, sizeof built), 0);
  EXPECT_EQ(app.fovY, 0.8f);
  EXPECT_EQ(app.zFar, 1000.0f);
  D3DMATRIX onDevice{};
  ASSERT_EQ(device_->GetTransform(D3DTS_PROJECTION, &onDevice), D3D_OK);
  EXPECT_EQ(std::memcmp(&onDevice, &built, sizeof built), 0);
}

TEST_F(D3DScreenTest, ScreenTransformMapsTheLookAtPointToTheViewportCentre) {
  const D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  // A 90 degree vertical field of view gives _22 = 1 and, with aspect 4/3, _11 = 0.75. The
  // expected unitScale is therefore 0.75 * 64 / 2 = 24.
  ASSERT_EQ(D3D_SetPerspective(3.14159265f / 2.0f, 4.0f / 3.0f, 1.0f, 100.0f), D3D_OK);
  const D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f);
  const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
  D3D_UpdateScreenTransform();
  D3DApplication& app = *g_D3DApplication;

  EXPECT_FLOAT_EQ(app.lookDir.z, 1.0f);
  EXPECT_NEAR(app.unitScale, app.projection._11 * kWidth / 2.0f, 1e-4f);
  ASSERT_TRUE(app.hasScreenToWorld);

  // Multiplies a row vector by the matrix and divides by w, the Direct3D convention in which the
  // translation sits in the fourth row.
  auto transform = [](const D3DXMATRIX& m, float x, float y, float z) {
    const float w = x * m._14 + y * m._24 + z * m._34 + m._44;
    return D3DXVECTOR3((x * m._11 + y * m._21 + z * m._31 + m._41) / w,
                       (x * m._12 + y * m._22 + z * m._32 + m._42) / w,
                       (x * m._13 + y * m._23 + z * m._33 + m._43) / w);
  };
  const D3DXVECTOR3 centre = transform(app.worldToScreen, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(centre.x, kWidth / 2.0f, 1e-4f);
  EXPECT_NEAR(centre.y, kHeight / 2.0f, 1e-4f);
  // Up in the world is up on the screen (smaller y), right is right.
  const D3DXVECTOR3 upRight = transform(app.worldToScreen, 1.0f, 1.0f, 0.0f);
  // The point (1, 1, 0) is 10 units from the eye, so it lands near x = 32 + 0.075 * 32 = 34.4 and
  // y = 24 - 0.1 * 24 = 21.6.
  EXPECT_GT(upRight.x, centre.x);
  EXPECT_LT(upRight.y, centre.y);
  // The projected z is passed back along with x and y, because the inverse needs the depth to
  // recover a single world point. The tolerance is wider here since two transforms add up their
  // rounding.
  const D3DXVECTOR3 back = transform(app.screenToWorld, upRight.x, upRight.y, upRight.z);
  EXPECT_NEAR(back.x, 1.0f, 1e-3f);
  EXPECT_NEAR(back.y, 1.0f, 1e-3f);
  EXPECT_NEAR(back.z, 0.0f, 1e-3f);
}

}  // namespace
