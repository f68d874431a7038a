// The shadow-map targets: a one-channel float render target and a D16 depth surface of the same
// size, named for the log, released with the object.
#include <gtest/gtest.h>

#include <memory>

#include "device/graphics/resources/d3d_surface.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_shadow.h"
#include "tests/support/headless_device.h"

namespace field_test {
namespace {

using ShadowPtr = std::unique_ptr<SFieldShadow, void (*)(SFieldShadow*)>;

ShadowPtr MakeShadow() {
  return ShadowPtr(new SFieldShadow, [](SFieldShadow* shadow) { shadow->Destroy(); });
}

class FieldShadowTargets : public test_support::HeadlessDeviceTest {};

TEST_F(FieldShadowTargets, AreAHalfFloatMapAndAD16DepthOfOneSize) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 240));
  ShadowPtr shadow = MakeShadow();
  EXPECT_FLOAT_EQ(shadow->strength, 0.7f);
  EXPECT_FLOAT_EQ(shadow->bias, 0.01f);

  ASSERT_EQ(shadow->CreateTargets(512, 512), D3D_OK);
  ASSERT_NE(shadow->texture, nullptr);
  EXPECT_EQ(shadow->texture->format, D3DFMT_R16F);
  EXPECT_EQ(shadow->texture->imageWidth, 512u);
  EXPECT_STREQ(shadow->texture->NameForLog(), "SHADOWMAP");
  ASSERT_NE(shadow->depth, nullptr);
  EXPECT_EQ(shadow->depth->format, D3DFMT_D16);
  EXPECT_EQ(shadow->depth->width, 512u);
  EXPECT_EQ(shadow->depth->height, 512u);
  EXPECT_EQ(*shadow->depth->name, "SHADOWDEPTH");

  // Made again at another size, the old pair is released first.
  ASSERT_EQ(shadow->CreateTargets(256, 256), D3D_OK);
  EXPECT_EQ(shadow->texture->imageWidth, 256u);
  EXPECT_EQ(shadow->depth->width, 256u);
}

TEST_F(FieldShadowTargets, FailWithoutADevice) {
  ShadowPtr shadow = MakeShadow();
  EXPECT_TRUE(FAILED(shadow->CreateTargets(256, 256)));
  EXPECT_EQ(shadow->texture, nullptr);
  EXPECT_EQ(shadow->depth, nullptr);
}

}  // namespace
}  // namespace field_test
