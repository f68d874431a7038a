/*
 * Builds small figure projects as XML and PNG files, loads them and draws them on a headless
 * device. Data runs from a list of parts through WriteFigure into the program folder, through
 * LoadFigure and Anchored into a placed figure, and through DrawFigures into the back buffer that
 * Pixel reads. StartScene has to come first in a drawing test, because it creates the device, sets
 * the global program folder that loading depends on and installs the camera. Each frame is then
 * drawn between BeginFrame and EndFrame.
 */
#include "tests/model/articulated/figure_scene.h"

#include "model/articulated/stencil_preprocess.h"
#include "platform/image/image.h"
#include "tests/model/articulated/articulated_xml.h"
#include "tests/support/back_buffer_pixels.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace articulated_test {

namespace {

constexpr int kScreen = 64;
constexpr float kFar = 100.0f;

// std::to_string writes six decimals, so 0.5 becomes 0.500000 and anything finer is lost.
std::string Number(float value) { return std::to_string(value); }

// All keys sit at frame 0 without interpolation, which gives a still pose. The HIDE key of 0 is
// required, since a part stays hidden until its first HIDE key.
std::string PartAnime(const FigurePart& part) {
  return PartAnimeXml(part.name, AttributeXml("CELL", KeyXml(0, part.cell, "none")) +
                                     AttributeXml("HIDE", KeyXml(0, "0", "none")) +
                                     AttributeXml("POSX", KeyXml(0, Number(part.x), "none")) +
                                     AttributeXml("POSY", KeyXml(0, Number(part.y), "none")));
}

// Swaps the type that PartXml writes for the part's own. This relies on PartXml writing exactly
// that element: if it were absent, find would return npos and replace would throw. The parent
// index of -1 makes the part stand alone.
std::string PartOfType(const FigurePart& part, int index) {
  const std::string blend = part.blend.empty() ? "" : Element("alphaBlendType", part.blend);
  std::string xml = PartXml(part.name, index, -1, blend);
  const std::string normal = Element("type", "normal");
  xml.replace(xml.find(normal), normal.size(), Element("type", part.type));
  return xml;
}

}  // namespace

std::string FigurePackXml(const std::vector<FigurePart>& parts) {
  std::string part_list;
  std::string part_animes;
  for (size_t i = 0; i < parts.size(); ++i) {
    part_list += PartOfType(parts[i], static_cast<int>(i));
    part_animes += PartAnime(parts[i]);
  }
  return PackXml("figure", part_list, {"cells.ssce"}, AnimeXml("stand", part_animes));
}

void WriteFigure(const test_support::TempFolder& program, const std::vector<FigurePart>& parts,
                 const CellMapSettings& settings, const std::function<uint32_t(uint32_t, uint32_t)>& pixel) {
  program.write("articulated/fig/fig.sspj", ProjectXml({"cells.ssce"}, {"figure.ssae"}));
  std::string cells =
      CellMapXml("cells", "cells.png", {{"square", 0, 0, 16, 16}, {"wide", 0, 16, 32, 8}, {"tall", 0, 24, 8, 32}});
  const std::string root = "<SpriteStudioCellMap>";
  // The settings go in right behind the opening root tag and so become its first children.
  // CellMapXml's text therefore has to begin with exactly this tag, with nothing in front of it.
  cells.insert(root.size(), settings.elements);
  program.write("articulated/fig/cells.ssce", cells);
  program.write("articulated/fig/figure.ssae", FigurePackXml(parts));
  if (!pixel) return;
  constexpr uint32_t kWidth = 32;
  constexpr uint32_t kHeight = 64;
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = pixel(x, y);
  }
  std::vector<uint8_t> file;
  std::string error;
  // Each row takes 32 * 4 = 128 bytes. On a little-endian machine a 0xAARRGGBB value lies in
  // memory as blue, green, red, alpha.
  ASSERT_TRUE(platform::image::EncodePng(
      {kWidth, kHeight, kWidth * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, true, file, error))
      << error;
  program.write("articulated/fig/cells.png", std::string(file.begin(), file.end()));
}

std::shared_ptr<articulated::CArticulated> LoadFigure() {
  // The log is captured so that it appears only as the explanation of a failed load.
  testing::internal::CaptureStderr();
  std::shared_ptr<articulated::CArticulated> figure = articulated::CArticulated::Create("fig\\fig.sspj");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(figure, nullptr) << log;
  if (figure) figure->Update(0.0);
  return figure;
}

// Passes null through, so the result of LoadFigure can be handed in directly. It changes and
// returns the same figure, not a copy.
std::shared_ptr<articulated::CArticulated> Anchored(std::shared_ptr<articulated::CArticulated> figure, float x, float y,
                                                    float z, uint32_t color) {
  if (!figure) return figure;
  figure->SetWorldPosition(x, y, z);
  figure->SetWorldSize(64, 64);
  figure->SetColor(color);
  return figure;
}

// A view volume 64 units wide on 64 pixels makes one unit one pixel: x = 10 is 10 / 32 of the half
// width and lands at pixel 42. The view matrix stays as SCameraState sets it up.
articulated::SCameraState OrthoCamera() {
  articulated::SCameraState camera;
  camera.viewport = {0, 0, kScreen, kScreen, 0.0f, 1.0f};
  D3DXMatrixOrthoLH(&camera.projection, kScreen, kScreen, 0.0f, kFar);
  D3DXMatrixMultiply(&camera.combined, &camera.view, &camera.projection);
  return camera;
}

void UseOrthoCamera() {
  const articulated::SCameraState camera = OrthoCamera();
  D3D_SetViewport(&camera.viewport);
  D3D_SetTransform(D3DTS_VIEW, &camera.view);
  D3D_SetTransform(D3DTS_PROJECTION, &camera.projection);
  D3D_UpdateScreenTransform();
}

void DrawDepthQuad(IDirect3DDevice9Ex* device, int x0, int y0, int x1, int y1, float z, uint32_t color) {
  struct Vertex {
    float x, y, z, rhw;
    uint32_t color;
  };
  // Direct3D 9 puts pixel centres at whole coordinates, so the corners move by half a pixel. For
  // x0 = 0 and x1 = 2 the edges lie at -0.5 and 1.5 and cover exactly pixels 0 and 1.
  auto corner = [&](int x, int y) { return Vertex{x - 0.5f, y - 0.5f, z, 1.0f, color}; };
  const Vertex strip[4] = {corner(x0, y0), corner(x1, y0), corner(x0, y1), corner(x1, y1)};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->SetTexture(0, nullptr);
  // These states are set on the device directly and remain set after the call.
  device->SetRenderState(D3DRS_ZENABLE, 1);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(Vertex)), D3D_OK);
}

void FigureSceneTest::StartScene(D3DFORMAT depth_format) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(kScreen, kScreen, depth_format));
  // Remembered for BeginFrame, because Clear fails when asked to clear a stencil that the depth
  // format doesn't have.
  stencil_ = depth_format == D3DFMT_D24S8 || depth_format == D3DFMT_D24X4S4;
  SetProgramFolder(program_.path().wstring());
  loggingEnabled = 1;
  UseOrthoCamera();
}

void FigureSceneTest::TearDown() {
  SetProgramFolder(L"");
  HeadlessDeviceTest::TearDown();
}

void FigureSceneTest::BeginFrame(uint32_t color) {
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const uint32_t flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (stencil_ ? D3DCLEAR_STENCIL : 0);
  ASSERT_EQ(device_->Clear(0, nullptr, flags, color, 1.0f, 0), D3D_OK);
}

void FigureSceneTest::DrawFigures(const std::vector<std::shared_ptr<articulated::CArticulated>>& figures,
                                  int alpha_reference, articulated::BlendModeFilter filter) {
  // The camera is captured anew on each call, so a change of camera shows from the next
  // DrawFigures on. The figures are dereferenced unchecked and must not be null.
  articulated::CExternalTransformRenderPreprocess3D preprocess(articulated::SCameraState::Capture(), alpha_reference);
  for (const std::shared_ptr<articulated::CArticulated>& figure : figures) figure->Draw(preprocess, filter);
}

void FigureSceneTest::EndFrame() { ASSERT_EQ(device_->EndScene(), D3D_OK); }

// Drops the alpha byte, so 0xFFFF0000 compares equal to kRed.
uint32_t FigureSceneTest::Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y) & 0xFFFFFF; }

}  // namespace articulated_test
