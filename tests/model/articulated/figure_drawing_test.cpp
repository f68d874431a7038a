// Figures drawn on the headless device and read back: anchored in the 3D scene and cut by what
// lies nearer, kept whole against figures drawn after them (the stencil), each blend mode over
// the scene, the blend-mode filter, pixel snapping of point-filtered cells and the two-pass
// alpha reference.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/articulated/stencil_preprocess.h"
#include "tests/model/articulated/figure_scene.h"

namespace {

using namespace articulated_test;
using articulated::CExternalTransformRenderPreprocess3D;
using articulated::SCameraState;

class FigureDrawingTest : public FigureSceneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartScene()); }

  // The figure of `parts` on an opaque white image, anchored at (x, y, z) with 64 figure
  // pixels to 64 screen pixels, in `color`.
  std::shared_ptr<articulated::CArticulated> Figure(const std::vector<FigurePart>& parts, float x, float y, float z,
                                                    uint32_t color = 0xFFFFFFFF) {
    WriteFigure(program_, parts, {}, OpaqueWhite);
    return Anchored(LoadFigure(), x, y, z, color);
  }
};

// The square stands on pixels 24-39; the scene's quad covers the columns left of 32 at depth 0.4.
TEST_F(FigureDrawingTest, AnchoredFigureIsCutWhereTheSceneIsNearer) {
  struct Case {
    const char* name;
    float z;
    uint32_t left_half;   // pixel (28, 32)
    uint32_t right_half;  // pixel (36, 32)
  } cases[] = {
      {"behind the scene", 50, kBlue, kRed},
      {"in front of the scene", 30, kRed, kRed},
      {"before the near plane", -10, kBlue, kBlack},
      {"beyond the far plane", 150, kBlue, kBlack},
  };
  for (const Case& c : cases) {
    const auto figure = Figure({{"body"}}, 0, 0, c.z, 0xFFFF0000);
    ASSERT_NE(figure, nullptr);
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    ASSERT_NO_FATAL_FAILURE(DrawDepthQuad(device_, 0, 0, 32, 64, 0.4f, 0xFF0000FF));
    DrawFigures({figure});
    ASSERT_NO_FATAL_FAILURE(EndFrame());
    EXPECT_EQ(Pixel(28, 32), c.left_half) << c.name;
    EXPECT_EQ(Pixel(36, 32), c.right_half) << c.name;
    EXPECT_EQ(Pixel(36, 20), kBlack) << c.name << ": above the figure";
    EXPECT_EQ(Pixel(24, 24), c.right_half == kBlack ? kBlue : c.left_half) << c.name << ": the figure's corner";
  }
}

// A perspective camera at (0, 0, -10) looking along z; a wall at z = 10 hides the left half of
// the screen. The figure stands at the middle, before or behind the wall.
TEST_F(FigureDrawingTest, FigureMeetsTheSceneAtItsAnchorsDepthInPerspective) {
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3D_SetPerspective(1.0f, 1.0f, 1.0f, 100.0f);
  D3D_UpdateScreenTransform();
  struct Vertex {
    float x, y, z;
    uint32_t color;
  };
  const Vertex wall[4] = {{-30, 30, 10, 0xFF0000FF}, {0, 30, 10, 0xFF0000FF}, {-30, -30, 10, 0xFF0000FF},
                          {0, -30, 10, 0xFF0000FF}};
  struct Case {
    const char* name;
    float z;
    uint32_t left_half;
  } cases[] = {
      {"before the wall", 8, kRed},
      {"behind the wall", 12, kBlue},
  };
  for (const Case& c : cases) {
    const auto figure = Figure({{"body"}}, 0, 0, c.z, 0xFFFF0000);
    ASSERT_NE(figure, nullptr);
    figure->SetWorldSize(32, 32);  // the square: 8 units, some 26 pixels
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wall, sizeof(Vertex)), D3D_OK);
    DrawFigures({figure});
    ASSERT_NO_FATAL_FAILURE(EndFrame());
    EXPECT_EQ(Pixel(27, 32), c.left_half) << c.name;
    EXPECT_EQ(Pixel(37, 32), kRed) << c.name;
    EXPECT_EQ(Pixel(37, 10), kBlack) << c.name << ": above the figure";
  }
}

// Figures are placed with the camera given to the preprocess; the ground limit follows the
// device layer's camera, so a move of that camera alone has figures on the ground measure again.
TEST_F(FigureDrawingTest, GroundDepthFollowsTheDeviceCameraWhenOnlyItMoves) {
  auto look_from = [](float height) {
    const D3DXVECTOR3 eye(0, height, -10), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    D3D_UpdateScreenTransform();
  };
  look_from(10);
  const SCameraState placing = SCameraState::Capture();
  WriteFigure(program_, {{"body", "square", 0, -8}}, {}, OpaqueWhite);
  auto standing = [&] {
    const auto figure = Anchored(LoadFigure(), 0, 0, 0);
    if (figure) {
      figure->SetWorldSize(1, 1);
      figure->SetGroundHeight(0.0f);
    }
    return figure;
  };
  auto draw = [&](const std::shared_ptr<articulated::CArticulated>& figure) {
    CExternalTransformRenderPreprocess3D preprocess(placing, 0);
    figure->Draw(preprocess, {});
    return figure->Pose().States()[0].vertices[2].z;  // a lower corner, below the ground
  };
  const auto figure = standing();
  ASSERT_NE(figure, nullptr);
  ASSERT_NO_FATAL_FAILURE(BeginFrame());
  const float before = draw(figure);
  look_from(30);
  const float after = draw(figure);
  const auto fresh = standing();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(after, draw(fresh));
  EXPECT_NE(after, before);
  ASSERT_NO_FATAL_FAILURE(EndFrame());
}

// The near figure covers columns 20-35, the far one 28-43: where they overlap the near one stays
// whole whichever is drawn first, although colours are drawn without the depth test.
TEST_F(FigureDrawingTest, FigureDrawnAfterANearerOneDoesNotShowThroughIt) {
  WriteFigure(program_, {{"body"}}, {}, OpaqueWhite);
  for (const bool near_first : {true, false}) {
    const auto near_figure = Anchored(LoadFigure(), -4, 0, 30, 0xFFFF0000);
    const auto far_figure = Anchored(LoadFigure(), 4, 0, 60, 0xFF00FF00);
    ASSERT_TRUE(near_figure && far_figure);
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    DrawFigures(near_first ? std::vector{near_figure, far_figure} : std::vector{far_figure, near_figure});
    ASSERT_NO_FATAL_FAILURE(EndFrame());
    EXPECT_EQ(Pixel(22, 32), kRed) << near_first;
    EXPECT_EQ(Pixel(32, 32), kRed) << near_first;
    EXPECT_EQ(Pixel(42, 32), kGreen) << near_first;
  }
}

// A red image whose left half is opaque and right half transparent, over a grey scene.
TEST_F(FigureDrawingTest, EachBlendModeMixesWithTheScene) {
  struct Case {
    const char* blend;
    uint32_t opaque;       // pixel (28, 32)
    uint32_t transparent;  // pixel (36, 32)
  } cases[] = {
      {"mix", 0xFF0000, 0x808080},
      {"add", 0xFF8080, 0x808080},
      {"sub", 0x008080, 0x808080},
      // Multiplied texels fade towards white where transparent, leaving the scene as it is.
      {"mul", 0x800000, 0x808080},
  };
  for (const Case& c : cases) {
    WriteFigure(program_, {{"body", "square", 0, 0, c.blend}}, {},
                [](uint32_t x, uint32_t) { return x < 8 ? 0xFFFF0000u : 0x00FF0000u; });
    const auto figure = Anchored(LoadFigure(), 0, 0, 50);
    ASSERT_NE(figure, nullptr);
    ASSERT_NO_FATAL_FAILURE(BeginFrame(0xFF808080));
    DrawFigures({figure});
    ASSERT_NO_FATAL_FAILURE(EndFrame());
    EXPECT_EQ(Pixel(28, 32), c.opaque) << c.blend;
    EXPECT_EQ(Pixel(36, 32), c.transparent) << c.blend;
  }
}

TEST_F(FigureDrawingTest, FilterOfAddDrawsOnlyTheAdditiveParts) {
  const auto figure =
      Figure({{"mixed", "square", -12, 0, "mix"}, {"added", "square", 12, 0, "add"}}, 0, 0, 50, 0xFFFF0000);
  ASSERT_NE(figure, nullptr);
  const std::vector<int> add{articulated::kPartBlendAdd};
  ASSERT_NO_FATAL_FAILURE(BeginFrame(0xFF000080));
  DrawFigures({figure}, 0, add);
  // A figure drawn over the same place afterwards finds the additive part's depth written.
  ASSERT_NO_FATAL_FAILURE(DrawDepthQuad(device_, 0, 0, 64, 64, 0.6f, 0xFF00FF00));
  ASSERT_NO_FATAL_FAILURE(EndFrame());
  EXPECT_EQ(Pixel(20, 32), kGreen) << "the mixed part is not drawn";
  EXPECT_EQ(Pixel(44, 32), 0xFF0080u) << "the added part";
}

// The square's left edge falls at x = 24.3: point filtering snaps it to the pixel centre 23.5.
TEST_F(FigureDrawingTest, PointFilteredCellsSnapToPixelCentres) {
  struct Case {
    const char* name;
    std::string settings;
    uint32_t first_column;  // pixel 24
    uint32_t past_the_edge;  // pixel 40
  } cases[] = {
      {"point filtered", "", kRed, kBlack},
      {"own linear filter",
       "<overrideTexSettings>true</overrideTexSettings><filterMode>linear</filterMode><wrapMode>clamp</wrapMode>",
       kBlack, kRed},
      {"own nearest filter",
       "<overrideTexSettings>true</overrideTexSettings><filterMode>nearest</filterMode>", kRed, kBlack},
  };
  for (const Case& c : cases) {
    WriteFigure(program_, {{"body"}}, {c.settings}, OpaqueWhite);
    const auto figure = Anchored(LoadFigure(), 0.3f, 0, 50, 0xFFFF0000);
    ASSERT_NE(figure, nullptr);
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    DrawFigures({figure});
    ASSERT_NO_FATAL_FAILURE(EndFrame());
    EXPECT_EQ(Pixel(24, 32), c.first_column) << c.name;
    EXPECT_EQ(Pixel(40, 32), c.past_the_edge) << c.name;
  }
}

// The image is opaque on the left and a quarter opaque on the right; the scene's alpha test
// compares at or above the reference. A green quad behind the figure is drawn afterwards with
// the depth test.
TEST_F(FigureDrawingTest, TwoPassAlphaReferenceWritesDepthOnlyForTexelsAtOrAboveIt) {
  struct Case {
    int reference;
    uint32_t right_half;
  } cases[] = {
      {128, kGreen},
      {0, 0x400000},
  };
  for (const Case& c : cases) {
    WriteFigure(program_, {{"body"}}, {}, [](uint32_t x, uint32_t) { return x < 8 ? 0xFFFF0000u : 0x40FF0000u; });
    const auto figure = Anchored(LoadFigure(), 0, 0, 50);
    ASSERT_NE(figure, nullptr);
    ASSERT_NO_FATAL_FAILURE(BeginFrame());
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    DrawFigures({figure}, c.reference);
    EXPECT_EQ(Render(D3DRS_ALPHAFUNC), D3DCMP_GREATEREQUAL) << c.reference;
    ASSERT_NO_FATAL_FAILURE(DrawDepthQuad(device_, 0, 0, 64, 64, 0.6f, 0xFF00FF00));
    ASSERT_NO_FATAL_FAILURE(EndFrame());
    EXPECT_EQ(Pixel(28, 32), kRed) << c.reference;
    EXPECT_EQ(Pixel(36, 32), c.right_half) << c.reference;
  }
}

TEST_F(FigureDrawingTest, BoundsWithoutACameraPlaceWithTheDevicesCamera) {
  const auto figure = Figure({{"body"}}, 0, 0, 50);
  ASSERT_NE(figure, nullptr);
  const articulated::SFigureBounds b = figure->GetBounds(nullptr, {});
  EXPECT_EQ(b.left, 24.5f);
  EXPECT_EQ(b.top, 24.5f);
  EXPECT_EQ(b.right, 40.5f);
  EXPECT_EQ(b.bottom, 40.5f);
}

}  // namespace
