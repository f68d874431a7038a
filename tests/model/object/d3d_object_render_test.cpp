// Drawing a whole model on a real device: each material of a two-material cube draws its own
// faces in its own colour (ambient taken from diffuse), placed by the frame's combined matrix.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "model/object/bounding_box_mesh.h"
#include "platform/image/image.h"
#include "tests/model/object/model_object_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using model_test::AddContainer;
using model_test::MakeCubeMesh;
using model_test::Material;
using model_test::NewObject;
using test_support::BackBufferPixel;

// Draws and measures small models and reads the outcome back from pixels, texture slots and box
// corners. The drawing test goes from BuildCube, whose Update fills the combined matrix, through
// SetCamera to Render. The box tests write the combined matrix themselves, so the expected corners
// follow from a plain shift, with a device and without one. The texture test loads PNG files it
// has written itself. Colours are opaque 32-bit ARGB, so a pixel can be compared as one number.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBackground = 0xFF000040;

class ModelRender : public test_support::HeadlessDeviceTest {
 protected:
  // A cube turned 45 degrees about y: its -z side (red) and one x side (green) face the camera.
  void BuildCube() {
    object = NewObject();
    object->rootFrame = model_test::NewFrame("root");
    D3DXMatrixRotationY(&object->rootFrame->TransformationMatrix, static_cast<float>(M_PI / 4));
    AllocateHierarchy hooks(object.get());
    const ComPtr<ID3DXMesh> cube = MakeCubeMesh(device_, D3DFVF_XYZ | D3DFVF_NORMAL);
    mesh = AddContainer(hooks, object->rootFrame, "cube", cube.get(), {Material(kRed), Material(kGreen)});
    // Carries the turn from the root's own matrix into its combined matrix, which places the mesh;
    // no time has to pass for that.
    object->Update(0.0);
  }

  void SetCamera() {
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    // Four units across 64 pixels make 16 pixels a unit; the depth range from -10 to 10 encloses a
    // cube at the origin.
    D3DXMatrixOrthoLH(&projection, 4.0f, 4.0f, -10.0f, 10.0f);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_LIGHTING, 1);
    // White ambient light, with no other light set up here, leaves a face with its material's
    // ambient colour, so the pixels match kRed and kGreen exactly.
    device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    device_->SetRenderState(D3DRS_ZENABLE, 1);
  }

  model_test::ObjectPtr object;
  D3DMesh* mesh = nullptr;
};

TEST_F(ModelRender, EachMaterialDrawsItsOwnFacesInItsColour) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  BuildCube();
  SetCamera();
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(object->Render(), S_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // The cube spans about 1.41 units either side of the centre: 22 of the 32 pixels.
  const std::set<uint32_t> sides{BackBufferPixel(device_, 22, 32), BackBufferPixel(device_, 42, 32)};
  // Compared as a set, since it does not matter which colour is on the left.
  EXPECT_EQ(sides, (std::set<uint32_t>{kRed, kGreen}));
  // 30 pixels from the centre, beyond the 22 the cube takes sideways and the 16 it takes upwards.
  EXPECT_EQ(BackBufferPixel(device_, 2, 32), kBackground);
  EXPECT_EQ(BackBufferPixel(device_, 32, 2), kBackground);
}

TEST_F(ModelRender, TheBoxOfTheMeshesIsPlacedByTheWorldOfEachContainer) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
  BuildCube();
  // Replaces the turned matrix, so x from -1 to 1 becomes 9 to 11 while y and z stay.
  D3DXMatrixTranslation(&object->rootFrame->combined, 10, 0, 0);
  // An inverted box, so the first corner replaces both ends.
  D3DXVECTOR3 min(1e9f, 1e9f, 1e9f), max(-1e9f, -1e9f, -1e9f);
  EXPECT_EQ(ComputeBoundingBoxMesh(object->rootFrame, &min, &max), S_OK);
  // Only the two corners are moved.
  EXPECT_EQ(min, D3DXVECTOR3(9, -1, -1));
  EXPECT_EQ(max, D3DXVECTOR3(11, 1, 1));
}

std::string SolidPng(uint32_t colour) {
  const uint32_t pixels[4] = {colour, colour, colour, colour};
  std::vector<uint8_t> file;
  std::string error;
  // A row is 8 bytes, two pixels of four. EXPECT is used because ASSERT returns without a value,
  // which this function may not do.
  EXPECT_TRUE(platform::image::EncodePng({2, 2, 8, reinterpret_cast<const uint8_t*>(pixels)}, false, file, error));
  return std::string(file.begin(), file.end());
}

TEST_F(ModelRender, TexturesLoadBesideTheModelWithTheirNamesAndSpecialFlags) {
  test_support::TempFolder program;
  program.write("mesh/obj/wall.png", SolidPng(kRed));
  program.write("mesh/obj/@glow.png", SolidPng(kGreen));
  SetProgramFolder(program.path().wstring());
  ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
  auto object = NewObject();
  // Textures are looked up beside this path, so no model file has to be loaded.
  object->sourcePath = "mesh\\obj\\box.x";
  object->rootFrame = model_test::NewFrame("root");
  AllocateHierarchy hooks(object.get());
  const ComPtr<ID3DXMesh> cube = MakeCubeMesh(device_, D3DFVF_XYZ);
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  // wall#stone.png loads wall.png and names its material stone; the @ stays in the file name and
  // sets the special flag; the name with a parent step leaves its slot empty.
  const D3DMesh* textured =
      AddContainer(hooks, object->rootFrame, "cube", cube.get(),
                   {Material(kRed, "wall#stone.png"), Material(kGreen, "@glow.png"), Material(kRed, "..\\wall.png")});
  testing::internal::GetCapturedStderr();
  ASSERT_NE(textured, nullptr);
  ASSERT_NE(textured->textures[0], nullptr);
  EXPECT_EQ(textured->textures[0]->imageWidth, 2u);
  EXPECT_EQ(textured->materialNames[0], "stone");
  EXPECT_EQ(textured->specialTextureFlags[0], 0u);
  ASSERT_NE(textured->textures[1], nullptr);
  EXPECT_EQ(textured->specialTextureFlags[1], 1u);
  EXPECT_EQ(textured->textures[2], nullptr);
  object.reset();
  SetProgramFolder(L"");
}

TEST(ModelBoundsWithoutDevice, TheUntransformedBoxIsUsedWithAWarning) {
  auto object = NewObject();
  object->rootFrame = model_test::NewFrame("root");
  AllocateHierarchy hooks(object.get());
  const ComPtr<ID3DXMesh> cube = MakeCubeMesh(nullptr, D3DFVF_XYZ);
  AddContainer(hooks, object->rootFrame, "cube", cube.get(), {Material(kRed), Material(kGreen)});
  // This shift must not show in the result: without a device the box stays at -1 to 1.
  D3DXMatrixTranslation(&object->rootFrame->combined, 10, 0, 0);
  D3DXVECTOR3 min(0, 0, 0), max(0, 0, 0);
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ComputeBoundingBoxMesh(object->rootFrame, &min, &max), S_OK);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("ComputeBoundingBoxMesh: warning."));
  EXPECT_EQ(min, D3DXVECTOR3(-1, -1, -1));
  EXPECT_EQ(max, D3DXVECTOR3(1, 1, 1));
}

}  // namespace
