#pragma once
// Small figures for the placement and drawing tests: one pack of parts standing on their own,
// each showing a cell of one cell map at a position, and an orthographic camera on which world
// point (x, y, z) lies at screen pixel (32 + x, 32 - y) and depth z / 100.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/articulated/articulated.h"
#include "model/articulated/camera_state.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace articulated_test {

// Back-buffer pixels as FigureSceneTest::Pixel reads them.
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kBlue = 0x0000FF;

inline uint32_t OpaqueWhite(uint32_t, uint32_t) { return 0xFFFFFFFF; }

struct FigurePart {
  std::string name;
  std::string cell = "square";
  float x = 0.0f;  // POSX
  float y = 0.0f;  // POSY (up)
  std::string blend = "";  // alphaBlendType, none when empty
  std::string type = "normal";
};

// The pack "figure" with the animation "stand" showing `parts`, for a cell map named "cells".
std::string FigurePackXml(const std::vector<FigurePart>& parts);

// Settings of the cell map itself ("overrideTexSettings", "wrapMode", "filterMode" elements).
struct CellMapSettings {
  std::string elements;
};

// Writes the project "fig\fig.sspj" (below articulated\ of `program`) of `parts` with one cell
// map: "square" (16 x 16 at 0, 0), "wide" (32 x 8 at 0, 16) and "tall" (8 x 32 at 0, 24) on a
// 32 x 64 image, written when `pixel` is given (x, y -> 0xAARRGGBB).
void WriteFigure(const test_support::TempFolder& program, const std::vector<FigurePart>& parts,
                 const CellMapSettings& settings = {},
                 const std::function<uint32_t(uint32_t, uint32_t)>& pixel = nullptr);

// The figure of the project written last, playing "stand"; null (with a test failure) when it
// does not load.
std::shared_ptr<articulated::CArticulated> LoadFigure();

// `figure` (when there is one) anchored at (x, y, z), with 64 figure pixels to 64 screen
// pixels, in `color`.
std::shared_ptr<articulated::CArticulated> Anchored(std::shared_ptr<articulated::CArticulated> figure, float x, float y,
                                                    float z, uint32_t color = 0xFFFFFFFF);

// The orthographic 64 x 64 camera, as a captured state (no device needed).
articulated::SCameraState OrthoCamera();

// The same camera set through the device layer (its cached transforms and the device).
void UseOrthoCamera();

// Fills pixels [x0, x1) x [y0, y1) with `color` at depth z, writing depth (LESSEQUAL).
void DrawDepthQuad(IDirect3DDevice9Ex* device, int x0, int y0, int x1, int y1, float z, uint32_t color);

// A headless 64 x 64 device, the program folder and the orthographic camera.
class FigureSceneTest : public test_support::HeadlessDeviceTest {
 protected:
  void TearDown() override;

  // Call with ASSERT_NO_FATAL_FAILURE.
  void StartScene(D3DFORMAT depth_format = D3DFMT_D24S8);
  // Begins a scene cleared to `color`, depth 1 and stencil 0 (when there is one).
  void BeginFrame(uint32_t color = 0xFF000000);
  void EndFrame();
  // Draws `figures` in order through one preprocess of the device's camera.
  void DrawFigures(const std::vector<std::shared_ptr<articulated::CArticulated>>& figures, int alpha_reference = 0,
                   articulated::BlendModeFilter filter = {});
  uint32_t Pixel(int x, int y);

  test_support::TempFolder program_;
  bool stencil_ = false;
};

}  // namespace articulated_test
