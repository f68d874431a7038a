// The shared value objects: copy-on-write matrices, the default camera and its matrices, the
// default filter, and the pitched row copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "device/graphics/drawing/graphic_camera.h"
#include "device/graphics/drawing/graphic_copy_rows.h"
#include "device/graphics/drawing/graphic_defaults.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "tests/support/headless_device.h"

namespace {

using namespace velkor::graphic;

// Compares exactly, without a tolerance: the identity is made of constants, and even a small
// change to the shared matrix has to be noticed.
bool IsIdentity(const D3DXMATRIX& m) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (m(row, column) != (row == column ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

class GraphicWorldTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16)); }
};

}  // namespace

TEST(GraphicMatrix, TranslationByZeroSharesTheIdentityAndACopyIsMadeBeforeAChange) {
  matrix_handle_t matrix = translation_matrix(0.0f, 0.0f);
  EXPECT_EQ(matrix.get(), identity_matrix().get());
  // The handle shares the identity with other users, so it needs a copy of its own before a write.
  // Without this step the 7 below would land in the shared identity.
  make_matrix_unique(matrix);
  ASSERT_NE(matrix.get(), identity_matrix().get());
  matrix->_41 = 7.0f;
  EXPECT_TRUE(IsIdentity(*identity_matrix()));
  // D3DXMATRIXA16 promises 16-byte alignment, and the private copy has to keep that promise too.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(matrix.get()) % 16, 0u);

  // A private matrix stays where it is.
  D3DXMATRIXA16* before = matrix.get();
  // A handle with no other owner needs no second copy, so pointers to its matrix stay good.
  make_matrix_unique(matrix);
  EXPECT_EQ(matrix.get(), before);

  const matrix_handle_t moved = translation_matrix(3.0f, -4.0f);
  EXPECT_EQ(moved->_41, 3.0f);
  EXPECT_EQ(moved->_42, -4.0f);
  EXPECT_EQ(moved->_43, 0.0f);
}

TEST_F(GraphicWorldTest, WorldGuardPutsTheWorldTransformAndItsCachedCopyBack) {
  const matrix_handle_t start = translation_matrix(5.0f, 6.0f);
  // Sets the transform on the device and the copy in the application; the guard has to keep the
  // two in step.
  set_world_matrix(start);
  {
    world_matrix_guard_t guard;
    set_world_matrix(translation_matrix(-1.0f, 2.0f));
    // Shows that the change really took place, so the checks after the scope test a restore and
    // not a call without effect.
    EXPECT_EQ(g_D3DApplication->world._41, -1.0f);
  }
  D3DXMATRIX world;
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &world), D3D_OK);
  EXPECT_EQ(world._41, 5.0f);
  EXPECT_EQ(world._42, 6.0f);
  EXPECT_EQ(g_D3DApplication->world._41, 5.0f);
  EXPECT_EQ(g_D3DApplication->world._42, 6.0f);
}

TEST(GraphicCamera, DefaultCameraLooksAtTheOriginFromTheReferencePoint) {
  const raw_camera_t& camera = *default_camera();
  EXPECT_EQ(camera.yaw, 0.0f);
  EXPECT_FLOAT_EQ(camera.pitch, D3DX_PI / 4);
  // The eye at (0, 100, -100) is 100 up and 100 back from the origin, so the distance is 100 *
  // sqrt(2), about 141.42, and the pitch is 45 degrees. eye() turns these back into a position,
  // with a small rounding error.
  EXPECT_FLOAT_EQ(camera.distance, 100.0f * std::sqrt(2.0f));
  const D3DXVECTOR3 eye = camera.eye();
  EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
  EXPECT_NEAR(eye.y, 100.0f, 1e-3f);
  EXPECT_NEAR(eye.z, -100.0f, 1e-3f);

  // A camera on its own target has no direction: it looks straight down.
  const raw_camera_t degenerate =
      raw_camera_t::looking_from(D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  // With eye and target equal there is no vector to take an angle from, so the pitch is a fixed
  // pi/2 and the distance stays 0.
  EXPECT_FLOAT_EQ(degenerate.pitch, D3DX_PI / 2);
  EXPECT_EQ(degenerate.distance, 0.0f);
}

TEST(GraphicCamera, DefaultMatricesComeFromTheDefaultCameraAndProjection) {
  D3DXMATRIX view;
  const D3DXVECTOR3 eye = default_camera()->eye();
  const D3DXVECTOR3 target(0.0f, 0.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &target, &up_vector());
  EXPECT_EQ(*default_view_matrix(), view);
  // Repeated calls return the same shared object.
  EXPECT_EQ(default_view_matrix().get(), default_view_matrix().get());

  const D3DXMATRIX& projection = *default_projection_matrix();
  EXPECT_EQ(projection._34, 1.0f);
  D3DXMATRIX built;
  D3DXMatrixPerspectiveFovLH(&built, D3DX_PI / 4, 1.0f, 1.0f, 2000.0f);
  // The reference is scaled so that its _34 is 1, like the default projection. With these
  // arguments _11 is the cotangent of pi/8, about 2.414, and _43 is -2000/1999.
  EXPECT_FLOAT_EQ(projection._11, built._11 / built._34);
  EXPECT_FLOAT_EQ(projection._43, built._43 / built._34);
}

TEST(GraphicDefaults, FilterIsPointOnlyAtAContentScaleOfExactlyOne) {
  EXPECT_EQ(filter_for_content_scale(1.0), D3DTEXF_POINT);
  EXPECT_EQ(filter_for_content_scale(1.5), D3DTEXF_LINEAR);
  EXPECT_EQ(filter_for_content_scale(0.75), D3DTEXF_LINEAR);
  // The next double above 1.0 already gives linear, so the comparison is exact and has no
  // tolerance.
  EXPECT_EQ(filter_for_content_scale(std::nextafter(1.0, 2.0)), D3DTEXF_LINEAR);

  // The first answer stays whatever the scale does later.
  const D3DTEXTUREFILTERTYPE first = default_filter();
  settings_links_t links;
  // The scale is chosen to give the opposite answer: 2.0 if the first was point, 1.0 if it was
  // linear. A filter worked out again would therefore differ, whichever value an earlier test
  // left.
  links.content_scale = [first] { return first == D3DTEXF_POINT ? 2.0 : 1.0; };
  set_settings_links(links);
  EXPECT_EQ(default_filter(), first);
  set_settings_links({});
}

TEST(GraphicDefaults, MaterialIsWhiteDiffuseAndAmbientOnly) {
  const D3DMATERIAL9& material = *default_material();
  EXPECT_EQ(material.Diffuse.r, 1.0f);
  EXPECT_EQ(material.Ambient.a, 1.0f);
  EXPECT_EQ(material.Specular.g, 0.0f);
  EXPECT_EQ(material.Emissive.a, 0.0f);
  EXPECT_EQ(material.Power, 0.0f);
}

// One layout of source and destination rows, all sizes in bytes; `what` names the case in a
// failure message.
struct CopyRowsCase {
  const char* what;
  size_t destPitch, srcPitch, rowBytes;
};

using GraphicDefaultViewport = test_support::HeadlessDeviceTest;

TEST_F(GraphicDefaultViewport, CoversTheBackBufferOfTheDeviceInUse) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
  EXPECT_EQ(velkor::graphic::default_viewport()->Width, 16u);
  // Ends the first device by hand, so that the next CreateDevice starts a second one within the
  // same test.
  HeadlessDeviceTest::TearDown();
  ASSERT_NO_FATAL_FAILURE(CreateDevice(40, 24));
  // A viewport kept from the first device would still say 16. Width and height differ, so swapping
  // them would show as well.
  EXPECT_EQ(velkor::graphic::default_viewport()->Width, 40u);
  EXPECT_EQ(velkor::graphic::default_viewport()->Height, 24u);
}

TEST(GraphicCopyRows, EachRowGetsWhatFitsAndZerosForTheRest) {
  const CopyRowsCase cases[] = {
      {"equal pitches", 8, 8, 8},
      {"wider rows apart", 12, 10, 8},
      {"source rows shorter than the row", 8, 5, 8},
      {"destination rows shorter than asked", 6, 8, 8},
  };
  for (const CopyRowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    constexpr size_t kRows = 3;
    std::vector<uint8_t> src(kRows * c.srcPitch);
    // The longest source has 30 bytes, so the values run from 1 to 30 and can be mistaken neither
    // for the zero fill nor for the 0xEE background.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i + 1);
    // One spare byte past the end shows any write beyond the image.
    std::vector<uint8_t> dest(kRows * c.destPitch + 1, 0xEE);
    copy_rows(dest.data(), src.data(), kRows, c.destPitch, c.srcPitch, c.rowBytes);
    // The smallest of the three sizes limits the copy: 8, 8, 5 and 6 bytes for the four cases.
    const size_t copied = std::min({c.rowBytes, c.destPitch, c.srcPitch});
    for (size_t row = 0; row < kRows; ++row) {
      for (size_t x = 0; x < c.destPitch; ++x) {
        const uint8_t got = dest[row * c.destPitch + x];
        if (x < copied) {
          EXPECT_EQ(got, src[row * c.srcPitch + x]) << row << "," << x;
        } else if (x < c.rowBytes) {
          // Only the third case gets here: bytes 5 to 7 of each row have no source and must be
          // cleared.
          EXPECT_EQ(got, 0) << row << "," << x;
        } else {
          // Bytes between the end of a row and the next pitch belong to the caller. In the second
          // case these are bytes 8 to 11.
          EXPECT_EQ(got, 0xEE) << row << "," << x;
        }
      }
    }
    EXPECT_EQ(dest.back(), 0xEE);
  }
}

TEST(GraphicCopyRows, SameImageOrNoRowsIsLeftAlone) {
  std::vector<uint8_t> image = {1, 2, 3, 4};
  // The source pitch of 1 is shorter than the row, so a copy that ran would zero the second byte
  // of each row. The unchanged image shows that equal pointers end the call early.
  copy_rows(image.data(), image.data(), 2, 2, 1, 2);
  EXPECT_EQ(image, (std::vector<uint8_t>{1, 2, 3, 4}));
  std::vector<uint8_t> other = {9, 9, 9, 9};
  copy_rows(other.data(), image.data(), 0, 2, 2, 2);
  EXPECT_EQ(other, (std::vector<uint8_t>{9, 9, 9, 9}));
}
