// Render states seen in pixels: blending factors and operations, alpha test, fog in every mode,
// stencil functions and operations, scissor rectangle, fill modes, flat shading, and the
// program cache staying put when states repeat.
#include <bit>

#include "tests/platform/gfx_pipeline_fixture.h"

namespace {

using namespace gfx_pipeline;

// Each test gets a newly created device, so render states begin at their Direct3D defaults and
// nothing set in one test reaches another. Inside a test they persist between cases, so a loop
// must set again whatever the previous case changed.
class GfxPipelineRenderStates : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    // A fatal assertion inside CreateDevice only returns from that call. The wrapper makes SetUp
    // stop too, and googletest then skips the test body instead of running it without a device.
    ASSERT_NO_FATAL_FAILURE(CreateDevice());
  }
  // The assertion ends only this helper, so after a refused state the test is marked failed but
  // its remaining steps still run. The streamed state number tells which call it was.
  void Set(D3DRENDERSTATETYPE state, uint32_t value) {
    ASSERT_EQ(device_->SetRenderState(state, value), D3D_OK) << state;
  }
  // Direct3D 9 takes float-valued states as the raw bits of the float in an integer. 1.0f must
  // arrive as 0x3F800000; a plain numeric conversion would pass 1, which is read back as a tiny
  // denormal.
  void SetFloat(D3DRENDERSTATETYPE state, float value) { Set(state, std::bit_cast<uint32_t>(value)); }
};

// Each result is source * source factor, combined by the operation with destination * destination
// factor, clamped per channel. For SRCALPHA/INVSRCALPHA red is .251 * 255 + .749 * 128 = 160, or
// 0xA0. SUBTRACT takes destination from source, so blue 0 - 0xC0 clamps to 0, while REVSUBTRACT
// swaps the operands and leaves only blue.
TEST_F(GfxPipelineRenderStates, BlendFactorsAndOperationsMixSourceAndDestination) {
  constexpr D3DCOLOR kBackground = 0xFF8040C0;  // r .502, g .251, b .753
  constexpr D3DCOLOR kSource = 0x40FF8000;      // a .251, r 1, g .502, b 0
  // BOTHINVSRCALPHA as source factor overrides the destination factor too, so the ZERO listed in
  // that row has no effect. Red is .749 * 255 + .251 * 128 = 223, or 0xDF.
  struct Case {
    uint32_t source, destination, op;
    D3DCOLOR expected;
  } cases[] = {
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFFFFC0C0},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0xFF7F4000},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0xFF0000C0},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, 0xFF804000},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xFFFF80C0},
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 0xFF802000},
      {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 0xFF0020C0},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFF802000},
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFF7F6000},
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xFFA05090},
      {D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFFBF6000},
      // The back buffer has no alpha bits: its alpha reads as one.
      {D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD, 0xFFFF8000},
      {D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFF000000},  // min(a, 1 - 1)
      {D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, D3DBLENDOP_ADD, 0xFFE06090},
      {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFFDF7030},
  };
  Set(D3DRS_ALPHABLENDENABLE, 1);
  // The constant differs per channel, so a factor taken from the wrong channel shows. Green is
  // .502 * 128 + .498 * 64 = 96, which is 0x60 in the BLENDFACTOR row.
  Set(D3DRS_BLENDFACTOR, 0x00C08040);  // r .753, g .502, b .251
  for (const Case& c : cases) {
    Set(D3DRS_SRCBLEND, c.source);
    Set(D3DRS_DESTBLEND, c.destination);
    Set(D3DRS_BLENDOP, c.op);
    const uint32_t pixel = DrawAndRead([&] { ASSERT_EQ(ScreenQuad(kSource), D3D_OK); }, 3, 3,
                                       kBackground);
    EXPECT_TRUE(Near(pixel, c.expected)) << c.source << "/" << c.destination << "/" << c.op
                                         << ": " << std::hex << pixel;
  }
}

// Colour must follow ONE/ONE with the default ADD: 0x20 + 0x10 = 0x30. If the alpha settings
// reached the colour channels, MIN would give 0x10 and the ZERO factors would give 0.
TEST_F(GfxPipelineRenderStates, SeparateAlphaBlendLeavesColourToTheColourFactors) {
  Set(D3DRS_ALPHABLENDENABLE, 1);
  Set(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Set(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Set(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  Set(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
  Set(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
  Set(D3DRS_BLENDOPALPHA, D3DBLENDOP_MIN);
  const uint32_t pixel =
      DrawAndRead([&] { ASSERT_EQ(ScreenQuad(0x80202020), D3D_OK); }, 3, 3, 0xFF101010);
  EXPECT_TRUE(Near(pixel, 0xFF303030)) << std::hex << pixel;
}

// The fragment's alpha is the left operand and the reference the right one: with LESS, 0x7F < 0x80
// draws and 0x80 does not. Most rows sit on the reference or one step beside it, where a swapped
// or off-by-one comparison changes the result.
TEST_F(GfxPipelineRenderStates, AlphaTestComparesWithTheReference) {
  Set(D3DRS_ALPHATESTENABLE, 1);
  Set(D3DRS_ALPHAREF, 0x80);
  struct Case {
    uint32_t func, alpha;
    bool drawn;
  } cases[] = {
      {D3DCMP_NEVER, 0x80, false},        {D3DCMP_LESS, 0x7F, true},
      {D3DCMP_LESS, 0x80, false},         {D3DCMP_EQUAL, 0x80, true},
      {D3DCMP_EQUAL, 0x81, false},        {D3DCMP_LESSEQUAL, 0x80, true},
      {D3DCMP_LESSEQUAL, 0x81, false},    {D3DCMP_GREATER, 0x81, true},
      {D3DCMP_GREATER, 0x80, false},      {D3DCMP_NOTEQUAL, 0x7F, true},
      {D3DCMP_NOTEQUAL, 0x80, false},     {D3DCMP_GREATEREQUAL, 0x80, true},
      {D3DCMP_GREATEREQUAL, 0x7F, false}, {D3DCMP_ALWAYS, 0x00, true},
  };
  for (const Case& c : cases) {
    Set(D3DRS_ALPHAFUNC, c.func);
    const uint32_t pixel =
        DrawAndRead([&] { ASSERT_EQ(ScreenQuad(c.alpha << 24 | 0x00FF00), D3D_OK); });
    // A rejected fragment leaves the cleared black. Blending is off, so the source alpha does not
    // scale the green and the comparison can be exact.
    EXPECT_EQ(pixel, c.drawn ? 0xFF00FF00u : kBlack) << c.func << " " << c.alpha;
  }
}

// The result is factor * red + (1 - factor) * blue, so the red and blue channels show the two
// shares separately. With z as the fog distance, linear gives (1 - 0.25) / (1 - 0), exp gives
// e^-0.5 and exp2 gives e^-(0.5 * 0.5).
TEST_F(GfxPipelineRenderStates, FogBlendsTowardsTheFogColour) {
  constexpr D3DCOLOR kRed = 0xFFFF0000;
  Set(D3DRS_FOGENABLE, 1);
  Set(D3DRS_FOGCOLOR, 0x000000FF);
  SetFloat(D3DRS_FOGSTART, 0.0f);
  SetFloat(D3DRS_FOGEND, 1.0f);
  SetFloat(D3DRS_FOGDENSITY, 1.0f);
  // The table rows carry specular alpha 0xFF, a vertex factor of one. Using it by mistake would
  // leave pure red and fail. In the last row 0x40 / 255 gives .251.
  struct Case {
    const char* name;
    uint32_t table;
    D3DCOLOR specular;  // its alpha is the vertex fog factor of pre-transformed vertices
    float z;
    float factor;  // share of the drawn colour
  } cases[] = {
      {"table linear", D3DFOG_LINEAR, 0xFF000000, 0.25f, 0.75f},
      {"table exp", D3DFOG_EXP, 0xFF000000, 0.5f, 0.6065f},
      {"table exp2", D3DFOG_EXP2, 0xFF000000, 0.5f, 0.7788f},
      {"vertex from specular alpha", D3DFOG_NONE, 0x40000000, 0.5f, 0.251f},
  };
  for (const Case& c : cases) {
    Set(D3DRS_FOGTABLEMODE, c.table);
    const uint32_t pixel =
        DrawAndRead([&] { ASSERT_EQ(ScreenQuad(kRed, c.specular, c.z), D3D_OK); });
    // The factor becomes a rounded byte: 0.75 * 255 + 0.5 truncates to 191, so red is 0xBF and
    // blue takes the remaining 64.
    const auto red = static_cast<uint32_t>(c.factor * 255.0f + 0.5f);
    const D3DCOLOR expected = 0xFF000000 | red << 16 | (255 - red);
    EXPECT_TRUE(Near(pixel, expected)) << c.name << ": " << std::hex << pixel;
  }
}

// Transformed vertices: vertex fog from view-space depth (or distance with range fog).
TEST_F(GfxPipelineRenderStates, VertexFogUsesViewDepthOrRange) {
  // The member order must match the vertex format passed to SetFVF, position and then diffuse
  // colour, because sizeof(Vertex) is used as the stride.
  struct Vertex {
    float x, y, z;
    D3DCOLOR color;
  };
  // A quad over the whole target at view depth 0.5; the camera looks along +z.
  const Vertex quad[4] = {{-1, 1, 0.5f, 0xFFFF0000},
                          {1, 1, 0.5f, 0xFFFF0000},
                          {-1, -1, 0.5f, 0xFFFF0000},
                          {1, -1, 0.5f, 0xFFFF0000}};
  // Lighting is on by default and would compute the colour from lights and material. Turned off,
  // the diffuse red of the vertices is used as it is.
  Set(D3DRS_LIGHTING, 0);
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  Set(D3DRS_FOGENABLE, 1);
  Set(D3DRS_FOGCOLOR, 0x000000FF);
  Set(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  SetFloat(D3DRS_FOGSTART, 0.0f);
  SetFloat(D3DRS_FOGEND, 2.0f);
  auto draw = [&] {
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  };
  uint32_t pixel = DrawAndRead(draw);
  EXPECT_TRUE(Near(pixel, 0xFFBF0040)) << std::hex << pixel;  // (2 - 0.5) / 2
  // Range fog: the corners lie at distance 1.5, the factor interpolates between them.
  Set(D3DRS_RANGEFOGENABLE, 1);
  pixel = DrawAndRead(draw);
  // Each corner is sqrt(1 + 1 + 0.25) = 1.5 from the eye, so all four factors are .25 and the
  // whole quad gets that value. A distance taken per pixel would give less fog near the centre.
  EXPECT_TRUE(Near(pixel, 0xFF400000 | 0xBF)) << std::hex << pixel;  // (2 - 1.5) / 2
}

// Stencil values are not read back directly. A first red quad applies the operation, then a green
// quad is drawn only where the stored value equals the expected one, so a green pixel means
// success.
TEST_F(GfxPipelineRenderStates, StencilOperationsFollowDirect3D) {
  // The fail and pass operations differ wherever the choice between them matters. With NEVER, the
  // fail operation turns 5 into 6, while the pass operation would have left 0. INVERT flips all
  // eight bits: 5 becomes 255 - 5 = 250.
  struct Case {
    const char* name;
    uint32_t cleared;
    uint32_t func;  // of the first draw
    uint32_t fail, pass;
    uint32_t expected;
  } cases[] = {
      {"keep", 5, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 5},
      {"zero", 5, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, 0},
      {"replace", 5, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE, 9},
      {"incrsat clamps", 255, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCRSAT, 255},
      {"incr wraps", 255, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCR, 0},
      {"decrsat clamps", 0, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECRSAT, 0},
      {"decr wraps", 0, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, 255},
      {"invert", 5, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_INVERT, 250},
      {"fail op on failing test", 5, D3DCMP_NEVER, D3DSTENCILOP_INCR, D3DSTENCILOP_ZERO, 6},
      // The reference (9) compared with the stored value: 9 >= 5 passes.
      {"greaterequal passes", 5, D3DCMP_GREATEREQUAL, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, 0},
      {"equal fails", 5, D3DCMP_EQUAL, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, 5},
      {"notequal passes", 5, D3DCMP_NOTEQUAL, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from its own stencil value and a far depth, so the depth written by the
    // previous case cannot hide the quads.
    ClearAll(kBlack, 1.0f, c.cleared);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Set(D3DRS_STENCILENABLE, 1);
    Set(D3DRS_STENCILREF, 9);
    Set(D3DRS_STENCILFUNC, c.func);
    Set(D3DRS_STENCILFAIL, c.fail);
    Set(D3DRS_STENCILPASS, c.pass);
    ASSERT_EQ(ScreenQuad(0xFFFF0000), D3D_OK);
    // Shows where the stored value equals the expected one.
    Set(D3DRS_STENCILREF, c.expected);
    Set(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    // The operations of the first draw are still set here. KEEP makes the second quad a pure probe
    // that leaves the stored value alone.
    Set(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    Set(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    ASSERT_EQ(ScreenQuad(0xFF00FF00), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(ReadPixels().at(40), 0xFF00FF00u) << c.name;
  }
}

// The stencil test passes by default, but depth 0.5 fails against the cleared 0.25. Only the
// depth-fail operation therefore runs, and it replaces 3 with the reference 7.
TEST_F(GfxPipelineRenderStates, StencilZFailOpRunsWhereTheDepthTestFails) {
  ClearAll(kBlack, 0.25f, 3);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Set(D3DRS_STENCILENABLE, 1);
  Set(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
  Set(D3DRS_STENCILREF, 7);
  ASSERT_EQ(ScreenQuad(0xFFFF0000, 0, 0.5f), D3D_OK);  // behind the cleared depth
  // With the depth test off, the near value 0.25 cannot reject the probe quad. The reference is
  // still 7, so green appears only if the first draw stored it.
  Set(D3DRS_ZENABLE, 0);
  Set(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  Set(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  ASSERT_EQ(ScreenQuad(0xFF00FF00), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(ReadPixels().at(17), 0xFF00FF00u);
}

TEST_F(GfxPipelineRenderStates, ScissorRectangleLimitsDrawsAndClears) {
  // Right and bottom are exclusive: the rectangle covers columns 2 to 5 and rows 3 to 4, eight
  // pixels in all.
  const platform::win::RECT rect{2, 3, 6, 5};
  ASSERT_EQ(device_->SetScissorRect(&rect), D3D_OK);
  platform::win::RECT back{};
  ASSERT_EQ(device_->GetScissorRect(&back), D3D_OK);
  EXPECT_EQ(back.right, 6);
  ClearAll(kBlack);
  Set(D3DRS_SCISSORTESTENABLE, 1);
  ClearAll(0xFF0000FF);  // clears only the rectangle
  std::vector<uint32_t> pixels = ReadPixels();
  EXPECT_EQ(pixels[4 * kWidth + 3], 0xFF0000FFu);
  // Column 6 is the first one past the exclusive right edge, so it must keep the black from the
  // clear made before the scissor was enabled.
  EXPECT_EQ(pixels[4 * kWidth + 6], kBlack);
  // Clears obey the scissor too, so it is switched off for a moment to reset the whole target
  // before the draw is checked.
  Set(D3DRS_SCISSORTESTENABLE, 0);
  ClearAll(kBlack);
  Set(D3DRS_SCISSORTESTENABLE, 1);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(ScreenQuad(0xFFFF0000), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  pixels = ReadPixels();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
      EXPECT_EQ(pixels[y * kWidth + x], inside ? 0xFFFF0000u : kBlack) << x << "," << y;
    }
  }
}

// Direct3D 9 flat shading takes the first vertex of a triangle, here the green one. The other two
// are red and blue, so a different choice of vertex shows at once.
TEST_F(GfxPipelineRenderStates, FlatShadingTakesTheFirstVertexColour) {
  Set(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  const ScreenVertex triangle[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                    {32.0f, -0.5f, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                                    {-0.5f, 32.0f, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
  const uint32_t pixel = DrawAndRead([&] {
    device_->SetFVF(kScreenFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex)),
              D3D_OK);
  }, 7, 7);
  EXPECT_EQ(pixel, 0xFF00FF00u);
  Set(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  // This draw reuses the vertex format set by the previous one. At pixel 7,7 red and blue each
  // weigh about 7.5 / 32.5 = .23, leaving roughly .54 of the green.
  const uint32_t smooth = DrawAndRead([&] {
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex)),
              D3D_OK);
  }, 7, 7);
  EXPECT_NE(smooth, 0xFF00FF00u);
}

TEST_F(GfxPipelineRenderStates, FillModesPointsAndLinesDrawTheirPixels) {
  Set(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  std::vector<uint32_t> pixels;
  DrawAndRead([&] { ASSERT_EQ(ScreenQuad(0xFFFF0000, 0, 0.5f, 2, 2, 12, 12), D3D_OK); });
  pixels = ReadPixels();
  EXPECT_EQ(pixels[7 * kWidth + 7], kBlack);  // the inside stays empty
  // The fill mode persists, so it goes back to solid before points and lines are drawn.
  Set(D3DRS_FILLMODE, D3DFILL_SOLID);

  const ScreenVertex points[2] = {{3, 4, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                                  {10, 12, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
  DrawAndRead([&] {
    device_->SetFVF(kScreenFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 2, points, sizeof(ScreenVertex)), D3D_OK);
  });
  pixels = ReadPixels();
  EXPECT_EQ(pixels[4 * kWidth + 3], 0xFFFF0000u);
  EXPECT_EQ(pixels[12 * kWidth + 10], 0xFF00FF00u);
  // The neighbour to the right stays black: at the default point size a point covers a single
  // pixel.
  EXPECT_EQ(pixels[4 * kWidth + 4], kBlack);

  // Three vertices form two joined segments, along row 6 and then down column 14. The checks take
  // one pixel on each segment and one at 8,10, off both, to show that nothing is filled between
  // them.
  const ScreenVertex line[3] = {{1, 6, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                {14, 6, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                {14, 14, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
  DrawAndRead([&] {
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, line, sizeof(ScreenVertex)), D3D_OK);
  });
  pixels = ReadPixels();
  EXPECT_EQ(pixels[6 * kWidth + 8], 0xFF00FF00u);
  EXPECT_EQ(pixels[10 * kWidth + 14], 0xFF00FF00u);
  EXPECT_EQ(pixels[10 * kWidth + 8], kBlack);
}

// The factor colour changes on every draw but is only a value, so it must not lead to a new
// program. Blend, fog and colour operation repeat every 12 draws, so the 40 draws of one frame go
// through all their combinations here.
TEST_F(GfxPipelineRenderStates, RepeatedStatesCompileNoNewPrograms) {
  auto frame = [&] {
    ClearAll();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    for (int i = 0; i < 40; ++i) {
      Set(D3DRS_ALPHABLENDENABLE, i % 2);
      Set(D3DRS_TEXTUREFACTOR, 0xFF000000u | static_cast<uint32_t>(i * 0x010203));
      ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP,
                                              i % 3 ? D3DTOP_MODULATE : D3DTOP_ADD),
                D3D_OK);
      ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR), D3D_OK);
      Set(D3DRS_FOGENABLE, i % 4 == 0);
      // Each draw fills a column one pixel wide, and the position starts over after 16 draws.
      ASSERT_EQ(ScreenQuad(0xFF102030, 0, 0.5f, i % 16, 0, i % 16 + 1, 16), D3D_OK);
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  };
  frame();
  const uint64_t first = ProgramsCompiled();
  // The lower bound shows that the counter does move. If it stayed at zero, the equality below
  // would hold without proving anything.
  EXPECT_GE(first, 3u);
  frame();
  frame();
  EXPECT_EQ(ProgramsCompiled(), first);
}

TEST_F(GfxPipelineRenderStates, DepthBiasMovesDepthAndPointSizeWidensPoints) {
  // The quad lies exactly at the cleared depth, so the smallest shift decides whether LESS accepts
  // it. EXPECT is used because ASSERT needs a function returning void, and this lambda returns the
  // pixel.
  auto drawAtClearedDepth = [&] {
    ClearAll(kBlack, 0.5f);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(ScreenQuad(0xFFFF0000, 0, 0.5f), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return ReadPixels().at(40);
  };
  Set(D3DRS_ZFUNC, D3DCMP_LESS);
  EXPECT_EQ(drawAtClearedDepth(), kBlack);
  // Depth becomes 0.5 - 0.01 = 0.49, which is less than the cleared 0.5, so the quad is drawn.
  SetFloat(D3DRS_DEPTHBIAS, -0.01f);
  EXPECT_EQ(drawAtClearedDepth(), 0xFFFF0000u);
  // An integer level (1 to 16) brings depth toward the viewer by that many buffer steps.
  Set(D3DRS_DEPTHBIAS, 1);
  EXPECT_EQ(drawAtClearedDepth(), 0xFFFF0000u);
  // One past the integer range, the value counts as float bits again. The bits of 17 form a
  // denormal near zero, so depth stays at 0.5 and LESS rejects the quad.
  Set(D3DRS_DEPTHBIAS, 17);
  EXPECT_EQ(drawAtClearedDepth(), kBlack);
  // The bias is cleared so that the following checks depend on the depth mode alone.
  SetFloat(D3DRS_DEPTHBIAS, 0.0f);
  // Depth "with W" is depth tested like Z; only off lets the quad through.
  Set(D3DRS_ZENABLE, D3DZB_USEW);
  EXPECT_EQ(drawAtClearedDepth(), kBlack);
  Set(D3DRS_ZENABLE, D3DZB_FALSE);
  EXPECT_EQ(drawAtClearedDepth(), 0xFFFF0000u);
  Set(D3DRS_ZENABLE, D3DZB_TRUE);
  Set(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);

  // A point of size 3 centred on 5,5 covers pixels 4 to 6 both ways. The checks take two opposite
  // corners of that square and 7,7 just outside it.
  SetFloat(D3DRS_POINTSIZE, 3.0f);
  const ScreenVertex point{5, 5, 0.5f, 1, 0xFF00FF00, 0, 0, 0};
  DrawAndRead([&] {
    device_->SetFVF(kScreenFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(ScreenVertex)), D3D_OK);
  });
  const std::vector<uint32_t> pixels = ReadPixels();
  EXPECT_EQ(pixels[4 * kWidth + 4], 0xFF00FF00u);
  EXPECT_EQ(pixels[6 * kWidth + 6], 0xFF00FF00u);
  EXPECT_EQ(pixels[7 * kWidth + 7], kBlack);
}

}  // namespace
