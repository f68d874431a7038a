// Where a figure lands on the screen: world placement and the figure matrix (scale, rotation
// about a pivot, flip) told by the bounds of its normal parts, the blend-mode filter, the depth
// range outside which a figure is neither drawn nor measured, and the ground depth limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "tests/model/articulated/figure_scene.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using namespace articulated_test;
using articulated::SFigureBounds;

// Passed below as world size, pivot or ground height to mean that none is set, and once as a
// depth. NaN is unequal to itself, so a plain comparison would see a change each time.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class FigureBoundsTest : public ::testing::Test {
 protected:
  // WriteFigure writes into program_ and LoadFigure takes no path, so the program folder must
  // point there before a test builds a figure.
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
  }
  void TearDown() override { SetProgramFolder(L""); }

  std::shared_ptr<articulated::CArticulated> Figure(const std::vector<FigurePart>& parts) {
    WriteFigure(program_, parts);
    return LoadFigure();
  }

  test_support::TempFolder program_;
};

// Bounds are compared as text: six decimals can hide smaller rounding differences, and a failed
// test shows both rectangles whole.
std::string Text(const SFigureBounds& b) {
  return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ", " + std::to_string(b.right) + ", " +
         std::to_string(b.bottom) + ")";
}

TEST_F(FigureBoundsTest, PlacementScaleRotationAndFlipMoveTheBounds) {
  struct Case {
    const char* name;
    FigurePart part;
    // When false, SetWorldPosition is not called and the figure lies about the screen's origin
    // instead of a projected anchor.
    bool anchored;
    float anchor[3];
    // 64 gives scale 1. The pair 128 and 32 gives 2 and 0.5, so the square spans 32 ± 16 by 32 ± 4
    // pixels around the screen's middle.
    float world_size[2];
    float rotation;
    // A factor of the vertical scale, or NaN to turn about the middle of the figure's own height.
    float pivot;
    bool flip;
    // Edges are vertex positions cut to whole pixels, plus a half. For the wide cell, 32 by 8, the
    // anchor falls at (32.25, 32.25) and e is 0.5: x runs from 27.75 to 35.75, giving 27.5 and
    // 35.5, and y from 15.75 to 47.75, giving 15.5 and 47.5. The quarter unit in the anchor keeps
    // the turned corners off whole pixels, where a tiny rounding error in the sine or cosine could
    // change the cut value.
    SFigureBounds expected;
  } cases[] = {
      // The 16 x 16 square is centred on its position; 64 world units span 64 pixels.
      {"on the screen at the origin", {"body"}, false, {}, {64, 64}, 0, 0, false, {-7.5f, -7.5f, 8.5f, 8.5f}},
      {"anchored", {"body"}, true, {0, 0, 50}, {64, 64}, 0, 0, false, {24.5f, 24.5f, 40.5f, 40.5f}},
      {"world size scales each axis", {"body"}, true, {0, 0, 50}, {128, 32}, 0, 0, false, {16.5f, 28.5f, 48.5f, 36.5f}},
      {"offset part", {"body", "square", 4}, true, {0, 0, 50}, {64, 64}, 0, 0, false, {28.5f, 24.5f, 44.5f, 40.5f}},
      {"offset part flipped", {"body", "square", 4}, true, {0, 0, 50}, {64, 64}, 0, 0, true,
       {20.5f, 24.5f, 36.5f, 40.5f}},
      // Quarter turns about (0, -scale y x pivot): x' = -(y + e), y' = x - e.
      {"quarter turn about the pivot factor", {"body", "wide"}, true, {0.25f, -0.25f, 50}, {64, 64},
       std::numbers::pi_v<float> / 2, 0.5f, false, {27.5f, 15.5f, 35.5f, 47.5f}},
      // The tall cell standing on the anchor turns about the middle of its height (16 above).
      {"quarter turn about the centre", {"body", "tall", 0, 16}, true, {0.25f, -0.25f, 50}, {64, 64},
       std::numbers::pi_v<float> / 2, kNaN, false, {16.5f, 12.5f, 48.5f, 20.5f}},
  };
  for (const Case& c : cases) {
    const auto figure = Figure({c.part});
    ASSERT_NE(figure, nullptr) << c.name;
    if (c.anchored) figure->SetWorldPosition(c.anchor[0], c.anchor[1], c.anchor[2]);
    figure->SetWorldSize(c.world_size[0], c.world_size[1]);
    figure->SetRotation(c.rotation);
    figure->SetRotationPivot(c.pivot);
    figure->SetFlip(c.flip);
    const articulated::SCameraState camera = OrthoCamera();
    const SFigureBounds b = figure->GetBounds(&camera, {});
    EXPECT_EQ(Text(b), Text(c.expected)) << c.name;
  }
}

TEST_F(FigureBoundsTest, OnlyNormalPartsPassingTheFilterAreMeasured) {
  // As the cases show, 1 lets the mix part through and 2 the add part; 3 matches neither.
  const std::vector<int> add{2};
  const std::vector<int> sub{3};
  const std::vector<int> mix_and_add{1, 2};
  const std::vector<FigurePart> mix_and_add_parts{{"a", "square", -20, 0, "mix"}, {"b", "square", 20, 0, "add"}};
  struct Case {
    const char* name;
    std::vector<FigurePart> parts;
    // Empty means no filter. The two squares cover columns 4 to 20 and 44 to 60, so the left edge
    // tells whether the first part was counted.
    std::vector<int> filter;
    SFigureBounds expected;
  } cases[] = {
      {"every part", mix_and_add_parts, {}, {4.5f, 24.5f, 60.5f, 40.5f}},
      {"additive only", mix_and_add_parts, add, {44.5f, 24.5f, 60.5f, 40.5f}},
      {"both named", mix_and_add_parts, mix_and_add, {4.5f, 24.5f, 60.5f, 40.5f}},
      // Nothing measured: the truncated screen position.
      {"none passes", mix_and_add_parts, sub, {32.5f, 32.5f, 32.5f, 32.5f}},
      {"null part", {{"a", "square", -20, 0, "", "null"}, {"b", "square", 20}}, {}, {44.5f, 24.5f, 60.5f, 40.5f}},
      {"text part", {{"a", "square", -20, 0, "", "text"}}, {}, {32.5f, 32.5f, 32.5f, 32.5f}},
      {"instance part", {{"a", "square", -20, 0, "", "instance"}}, {}, {32.5f, 32.5f, 32.5f, 32.5f}},
  };
  for (const Case& c : cases) {
    const auto figure = Figure(c.parts);
    ASSERT_NE(figure, nullptr) << c.name;
    figure->SetWorldPosition(0, 0, 50);
    figure->SetWorldSize(64, 64);
    const articulated::SCameraState camera = OrthoCamera();
    EXPECT_EQ(Text(figure->GetBounds(&camera, c.filter)), Text(c.expected)) << c.name;
  }
}

// Placed at (0, 0, 50) first, so that the screen position is (32, 32); then moved.
TEST_F(FigureBoundsTest, FigureOutsideTheDepthRangeIsNotMeasured) {
  articulated::SCameraState perspective = OrthoCamera();
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  // Both matrices and their product are replaced; combined would otherwise still hold the
  // orthographic camera. With the eye at z = -10, the planes at 1 and 100 lie at world z = -9 and
  // 90.
  D3DXMatrixLookAtLH(&perspective.view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&perspective.projection, 1.0f, 1.0f, 1.0f, 100.0f);
  D3DXMatrixMultiply(&perspective.combined, &perspective.view, &perspective.projection);
  const articulated::SCameraState ortho = OrthoCamera();
  struct Case {
    const char* name;
    const articulated::SCameraState* camera;
    float z;
    bool measured;
  } cases[] = {
      {"middle", &ortho, 50, true},
      {"on the near plane", &ortho, 0, true},
      {"on the far plane", &ortho, 100, true},
      {"before the near plane", &ortho, -10, false},
      {"beyond the far plane", &ortho, 150, false},
      {"no number", &ortho, kNaN, false},
      {"in front of the eye", &perspective, 10, true},
      {"behind the eye", &perspective, -20, false},
  };
  for (const Case& c : cases) {
    const auto figure = Figure({{"body"}});
    ASSERT_NE(figure, nullptr);
    figure->SetWorldSize(64, 64);
    figure->SetWorldPosition(0, 0, 50);
    // Called for the screen position it leaves in the figure, not for its result; the cases out of
    // range return that position after the move.
    figure->GetBounds(&ortho, {});
    figure->SetWorldPosition(0, 0, c.z);
    const SFigureBounds b = figure->GetBounds(c.camera, {});
    if (c.measured) {
      EXPECT_GT(b.right - b.left, 1.0f) << c.name << " " << Text(b);
    } else {
      // Whole 32s, without the half that measured edges carry, show that the vertices weren't
      // measured at all.
      EXPECT_EQ(Text(b), Text({32, 32, 32, 32})) << c.name;
    }
  }
}

TEST_F(FigureBoundsTest, NewWorldWidthAloneWidensThePlacedFigure) {
  const auto figure = Figure({{"body"}});
  ASSERT_NE(figure, nullptr);
  figure->SetWorldPosition(0, 0, 50);
  figure->SetWorldSize(64, 64);
  const articulated::SCameraState camera = OrthoCamera();
  EXPECT_EQ(Text(figure->GetBounds(&camera, {})), Text({24.5f, 24.5f, 40.5f, 40.5f}));
  // Position and camera are unchanged, so the new width alone must cause a new placement: scale 2
  // widens the square from 32 ± 8 to 32 ± 16, while the height stays.
  figure->SetWorldSize(128, 64);
  EXPECT_EQ(Text(figure->GetBounds(&camera, {})), Text({16.5f, 24.5f, 48.5f, 40.5f}));
}

// Placement is compared with NaN equal to NaN, so a turning figure of an unset world size is
// placed once, not again and again while it measures its own height.
TEST_F(FigureBoundsTest, TurningFigureOfNoWorldSizeIsPlacedOnce) {
  const auto figure = Figure({{"body"}});
  ASSERT_NE(figure, nullptr);
  figure->SetWorldPosition(0, 0, 50);
  figure->SetWorldSize(kNaN, kNaN);
  figure->SetRotation(0.5f);
  figure->SetRotationPivot(kNaN);
  const articulated::SCameraState camera = OrthoCamera();
  // Vertices of no number truncate to the smallest integer.
  constexpr float kSmallest = -2147483648.0f + 0.5f;
  // At this size floats lie at least 128 apart, so the half in kSmallest is lost and the text
  // shows the whole number.
  EXPECT_EQ(Text(figure->GetBounds(&camera, {})), Text({kSmallest, kSmallest, kSmallest, kSmallest}));
}

TEST_F(FigureBoundsTest, HiddenFigureAnswersItsScreenPositionUnplaced) {
  const auto figure = Figure({{"body"}});
  ASSERT_NE(figure, nullptr);
  figure->SetWorldPosition(0, 0, 50);
  figure->SetWorldSize(64, 64);
  // Hidden before the first GetBounds, so no screen position has been worked out yet and the
  // answer is zeros, not 32.
  figure->SetVisible(false);
  const articulated::SCameraState camera = OrthoCamera();
  EXPECT_EQ(Text(figure->GetBounds(&camera, {})), Text({0, 0, 0, 0}));
  figure->SetVisible(true);
  EXPECT_EQ(Text(figure->GetBounds(&camera, {})), Text({24.5f, 24.5f, 40.5f, 40.5f}));
}

// The device layer's camera, as a started game has it, without a device.
class CameraOnlyApplication {
 public:
  // Swaps the global application for its own during the object's lifetime. saved_ is filled before
  // the body overwrites the global.
  CameraOnlyApplication(const D3DXVECTOR3& eye, const articulated::SCameraState& camera)
      : app_(std::make_unique<D3DApplication>()), saved_(g_D3DApplication) {
    g_D3DApplication = app_.get();
    const D3DXVECTOR3 up(0, 1, 0);
    app_->eye = eye;
    app_->up = up;
    app_->view = camera.view;
    app_->projection = camera.projection;
    app_->viewport = camera.viewport;
    D3D_UpdateScreenTransform();
  }
  // Members are destroyed after this body, so the global stops pointing at app_ before app_ is
  // freed.
  ~CameraOnlyApplication() { g_D3DApplication = saved_; }
  CameraOnlyApplication(const CameraOnlyApplication&) = delete;
  CameraOnlyApplication& operator=(const CameraOnlyApplication&) = delete;

 private:
  std::unique_ptr<D3DApplication> app_;
  D3DApplication* saved_;
};

// Keeps the viewport of OrthoCamera. The eye must not lie straight above or below the origin, or
// the up vector would be parallel to the view direction and the view matrix undefined.
articulated::SCameraState LookingAt(const D3DXVECTOR3& eye) {
  articulated::SCameraState camera = OrthoCamera();
  const D3DXVECTOR3 at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&camera.projection, 1.0f, 1.0f, 1.0f, 100.0f);
  D3DXMatrixMultiply(&camera.combined, &camera.view, &camera.projection);
  return camera;
}

// The depth of the ground (y = 0) seen at the screen point (x, y).
float GroundDepthAt(const articulated::SCameraState& camera, float x, float y) {
  const D3DXVECTOR3 near_point(x, y, 0.0f), far_point(x, y, 1.0f);
  D3DXVECTOR3 a, b;
  // Depth 0 and 1 are the near and far planes, so a and b are the world points at the two ends of
  // the line of sight through the screen point.
  D3DXVec3Unproject(&a, &near_point, &camera.viewport, &camera.projection, &camera.view, nullptr);
  D3DXVec3Unproject(&b, &far_point, &camera.viewport, &camera.projection, &camera.view, nullptr);
  const D3DXPLANE ground(0, 1, 0, 0);
  D3DXVECTOR3 hit, screen;
  EXPECT_NE(D3DXPlaneIntersectLine(&hit, &ground, &a, &b), nullptr);
  // Projected back, the hit's z is a depth on the same scale as the z of the figure's placed
  // vertices.
  D3DXVec3Project(&screen, &hit, &camera.viewport, &camera.projection, &camera.view, nullptr);
  return screen.z;
}

// A part reaching 8 units below its anchor on the ground: with a ground height, its lower
// corners lie no deeper than the ground they cover, when the camera looks down on it.
TEST_F(FigureBoundsTest, GroundHeightKeepsPartsBelowTheGroundInFrontOfIt) {
  struct Case {
    const char* name;
    D3DXVECTOR3 eye;
    float ground;
    bool limited;
  } cases[] = {
      {"looking down", {0, 10, -10}, 0.0f, true},
      {"no ground height", {0, 10, -10}, kNaN, false},
      {"looking up", {0, -10, -10}, 0.0f, false},
  };
  for (const Case& c : cases) {
    const articulated::SCameraState camera = LookingAt(c.eye);
    // The ground limit follows the device layer's camera, not the one passed to GetBounds, so both
    // are given the same one. Declared before the figure, it also outlives it.
    CameraOnlyApplication app(c.eye, camera);
    const auto figure = Figure({{"body", "square", 0, -8}});
    ASSERT_NE(figure, nullptr);
    figure->SetWorldPosition(0, 0, 0);
    figure->SetWorldSize(1, 1);
    figure->SetGroundHeight(c.ground);
    figure->GetBounds(&camera, {});
    const auto& vertices = figure->Pose().States()[0].vertices;
    // Taken as a number now, since the calls below place the figure anew.
    const float plane_top = vertices[0].z;
    // The same figure without a ground limit gives the depths to compare with.
    figure->SetGroundHeight(kNaN);
    figure->GetBounds(&camera, {});
    const auto card = figure->Pose().States()[0].vertices;
    EXPECT_EQ(plane_top, card[0].z) << c.name << ": the top corners stand above the ground";
    figure->SetGroundHeight(c.ground);
    figure->GetBounds(&camera, {});
    for (int corner : {2, 3}) {
      const auto& v = figure->Pose().States()[0].vertices[static_cast<size_t>(corner)];
      if (c.limited) {
        EXPECT_LT(v.z, card[static_cast<size_t>(corner)].z) << c.name;
        EXPECT_NEAR(v.z, GroundDepthAt(camera, v.x, v.y), 1e-5f) << c.name;
      } else {
        // Without a limit both placements do the same calculation, so the depths match exactly.
        EXPECT_EQ(v.z, card[static_cast<size_t>(corner)].z) << c.name;
      }
    }
  }
}

}  // namespace
