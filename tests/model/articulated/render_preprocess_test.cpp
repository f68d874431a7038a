// The render preprocesses of figures: each figure drawn in the 3D scene gets the next stencil
// reference until the stencil's bits run out, then the stencil is cleared (where the clear
// rectangle says) and the references start at 1 again; and a preprocess puts back every state
// it and its figures changed.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "model/articulated/stencil_preprocess.h"
#include "tests/model/articulated/figure_scene.h"

namespace {

using namespace articulated_test;
using articulated::CExternalTransformRenderPreprocess3D;
using articulated::SCameraState;


// The references run from 1 to the largest value the stencil holds: 8 bits give 1 to 255 and a
// restart at figure 256, 4 bits give 1 to 15 and a restart at 16. Without a stencil the second
// figure already gets 1 again.
struct Restart {
  D3DFORMAT format;
  int restarting_figure;  // the figure drawn with reference 1 again
  // The colour at the middle after the restart: red if the red square still covers it, green if
  // the last square got through.
  uint32_t second_at_the_first_place;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Restart;
// otherwise a parameter is printed as raw bytes.
void PrintTo(const Restart& restart, std::ostream* out) { *out << "restart at figure " << restart.restarting_figure; }

class StencilRestartTest : public FigureSceneTest, public ::testing::WithParamInterface<Restart> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartScene(GetParam().format)); }

  // Draws the red square at the middle, then figures elsewhere up to the restart, then the green
  // square at the same place and depth as the red one: its depth pass fails there, so it shows
  // only where the stencil still holds the red square's reference. Answers the references in
  // force after each figure.
  std::vector<int> DrawUpToTheRestart(const std::optional<std::array<float, 4>>& clear_rect = std::nullopt) {
    WriteFigure(program_, {{"body"}}, {}, OpaqueWhite);
    const auto first = Anchored(LoadFigure(), 0, 0, 50, 0xFFFF0000);
    const auto elsewhere = Anchored(LoadFigure(), 0, -24, 50, 0xFF0000FF);
    const auto last = Anchored(LoadFigure(), 0, 0, 50, 0xFF00FF00);
    std::vector<int> references;
    // The empty answer makes the size check in the reference test fail, instead of drawing through
    // a null figure.
    if (!first || !elsewhere || !last) return references;
    BeginFrame();
    {
      // The references are read while this object lives, because it puts the former STENCILREF
      // back when the block ends.
      CExternalTransformRenderPreprocess3D preprocess(SCameraState::Capture(), 0);
      first->Draw(preprocess, {});
      references.push_back(static_cast<int>(Render(D3DRS_STENCILREF)));
      // Figure 1 is the red square and the last is the green one, so this draws restarting_figure
      // - 2 times: 14 for 16, none for 2. One figure object serves for all of them, as each draw
      // takes a new reference.
      for (int i = 2; i < GetParam().restarting_figure; ++i) {
        elsewhere->Draw(preprocess, {});
        references.push_back(static_cast<int>(Render(D3DRS_STENCILREF)));
      }
      // Set just before the draw that restarts the references, which is the one that clears the
      // stencil.
      if (clear_rect) preprocess.SetClearRect((*clear_rect)[0], (*clear_rect)[1], (*clear_rect)[2], (*clear_rect)[3]);
      // This square and the red one both get reference 1. If the clear misses the middle, the red
      // square's 1 is still there and matches, so green shows. If the middle was cleared, nothing
      // matches and red stays.
      last->Draw(preprocess, {});
      references.push_back(static_cast<int>(Render(D3DRS_STENCILREF)));
    }
    EndFrame();
    return references;
  }
};

TEST_P(StencilRestartTest, ReferencesRunUpToTheStencilsBitsThenStartAgainFromAClearedStencil) {
  const std::vector<int> references = DrawUpToTheRestart();
  ASSERT_EQ(references.size(), static_cast<size_t>(GetParam().restarting_figure));
  // Leaves out the last reference, which belongs to the restart; for 16 figures this checks 1 to
  // 15.
  for (size_t i = 0; i + 1 < references.size(); ++i) ASSERT_EQ(references[i], static_cast<int>(i) + 1) << i;
  EXPECT_EQ(references.back(), 1);
  EXPECT_EQ(Pixel(32, 32), GetParam().second_at_the_first_place);
  // With a restart at figure 2 nothing is drawn elsewhere. Otherwise the blue pixel shows that the
  // restart clears the stencil and leaves earlier colours alone.
  if (GetParam().restarting_figure > 2) {
    EXPECT_EQ(Pixel(32, 58), 0x0000FFu) << "a figure drawn elsewhere";
  }
}

// The test names are built from the restarting figure and must be unique within the suite, so two
// formats with the same number would collide.
INSTANTIATE_TEST_SUITE_P(DepthStencilFormats, StencilRestartTest,
                         ::testing::Values(Restart{D3DFMT_D24S8, 256, kRed}, Restart{D3DFMT_D24X4S4, 16, kRed},
                                           // Without a stencil nothing keeps the figures apart.
                                           Restart{D3DFMT_D16, 2, kGreen}),
                         [](const auto& info) { return std::to_string(info.param.restarting_figure); });

// A class of its own, so its tests run with the four-bit format alone instead of the whole list
// above.
class StencilClearRectTest : public StencilRestartTest {};

TEST_P(StencilClearRectTest, RestartClearsOnlyTheRectangleWidenedByTwoPixels) {
  struct Case {
    const char* name;
    std::array<float, 4> rect;
    uint32_t second_at_the_first_place;
  } cases[] = {
      {"around the square", {24.5f, 24.5f, 40.5f, 40.5f}, kRed},
      // Widened by two pixels, (0, 0)-(31.9, 31.9) reaches the pixel at (32, 32).
      {"reaching it by the widening", {0.0f, 0.0f, 31.9f, 31.9f}, kRed},
      {"short of it", {0.0f, 0.0f, 30.9f, 30.9f}, kGreen},
      {"elsewhere", {0.0f, 48.0f, 8.0f, 56.0f}, kGreen},
      {"over the whole screen and beyond", {-100.0f, -100.0f, 1000.0f, 1000.0f}, kRed},
  };
  for (const Case& c : cases) {
    DrawUpToTheRestart(c.rect);
    EXPECT_EQ(Pixel(32, 32), c.second_at_the_first_place) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(FourBitStencil, StencilClearRectTest,
                         ::testing::Values(Restart{D3DFMT_D24X4S4, 16, kRed}),
                         [](const auto&) { return std::string("D24X4S4"); });

class RenderPreprocessTest : public FigureSceneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartScene()); }

  struct Snapshot {
    // Values are told apart by position alone, so two snapshots are comparable because Take reads
    // the states in one fixed order.
    std::vector<uint32_t> values;
    // Kept for its address alone. Take has already released its reference, so the texture must not
    // be reached through it.
    IDirect3DBaseTexture9* texture = nullptr;
    bool operator==(const Snapshot&) const = default;
  };

  // A state is covered by the put-back test only if it is listed here, so one newly changed by the
  // preprocess or a figure needs adding. The texture stage states of stage 0 are not among those
  // read.
  Snapshot Take() {
    Snapshot s;
    for (D3DRENDERSTATETYPE state :
         {D3DRS_ZWRITEENABLE, D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
          D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA, D3DRS_ALPHABLENDENABLE,
          D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAREF, D3DRS_TEXTUREFACTOR,
          D3DRS_CULLMODE, D3DRS_SCISSORTESTENABLE, D3DRS_STENCILENABLE, D3DRS_STENCILREF, D3DRS_STENCILFUNC,
          D3DRS_STENCILPASS, D3DRS_STENCILZFAIL, D3DRS_STENCILFAIL, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK,
          D3DRS_COLORWRITEENABLE})
      s.values.push_back(Render(state));
    for (D3DSAMPLERSTATETYPE type :
         {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER})
      s.values.push_back(Sampler(0, type));
    for (uint32_t stage : {1u, 2u}) {
      for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_RESULTARG, D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                            D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1})
        s.values.push_back(Stage(stage, type));
    }
    uint32_t fvf = 0;
    device_->GetFVF(&fvf);
    s.values.push_back(fvf);
    device_->GetTexture(0, &s.texture);
    // GetTexture adds a reference, which would leak without this.
    if (s.texture) s.texture->Release();
    return s;
  }
};

TEST_F(RenderPreprocessTest, EveryStateChangedForFiguresIsPutBack) {
  // Held to the end of the test, so the address stored in the first snapshot cannot be reused by
  // another texture.
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(), nullptr), D3D_OK);
  device_->SetTexture(0, texture.get());
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  // Among these are values opposed to the ones checked below, such as culling CW against NONE and
  // depth testing 0 against 1. A state that already had the preprocess's value would hide a
  // missing restore.
  for (auto [state, value] : std::vector<std::pair<D3DRENDERSTATETYPE, uint32_t>>{
           {D3DRS_ZWRITEENABLE, 0}, {D3DRS_ZENABLE, 0}, {D3DRS_ZFUNC, D3DCMP_GREATEREQUAL},
           {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, D3DCULL_CW}, {D3DRS_STENCILENABLE, 0},
           {D3DRS_STENCILREF, 77}, {D3DRS_STENCILFUNC, D3DCMP_NEVER}, {D3DRS_STENCILPASS, D3DSTENCILOP_INCR},
           {D3DRS_STENCILMASK, 0x0F}, {D3DRS_COLORWRITEENABLE, 0x7}, {D3DRS_TEXTUREFACTOR, 0x12345678}})
    device_->SetRenderState(state, value);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(1, D3DTSS_RESULTARG, D3DTA_TEMP);
  // BeginFrame and EndFrame also fall between the two snapshots, so they too must leave these
  // states as they found them.
  const Snapshot before = Take();

  // The clamp wrap mode is what replaces the BORDER addressing set above once the figure is drawn.
  WriteFigure(program_, {{"body", "square", 0, 0, "mul"}}, {"<wrapMode>clamp</wrapMode>"}, OpaqueWhite);
  const auto figure = LoadFigure();
  ASSERT_NE(figure, nullptr);
  figure->SetWorldPosition(0, 0, 50);
  BeginFrame();
  {
    CExternalTransformRenderPreprocess3D preprocess(SCameraState::Capture(), 0);
    // These checks come before any draw, so they show what the constructor sets. The mip filter is
    // LINEAR here because the min filter is, not the POINT set above.
    EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<uint32_t>(D3DCULL_NONE));
    EXPECT_EQ(Render(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), static_cast<uint32_t>(D3DTEXF_LINEAR));
    uint32_t fvf = 0;
    device_->GetFVF(&fvf);
    EXPECT_EQ(fvf, articulated::kFigureFvf);
    figure->Draw(preprocess, {});
    // The GREATEREQUAL set above without its equal part.
    EXPECT_EQ(Render(D3DRS_ZFUNC), static_cast<uint32_t>(D3DCMP_GREATER));
    EXPECT_EQ(Render(D3DRS_STENCILENABLE), 1u);
    EXPECT_EQ(Render(D3DRS_SEPARATEALPHABLENDENABLE), 1u);
    EXPECT_EQ(Render(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(Stage(1, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_BLENDCURRENTALPHA));
    EXPECT_EQ(Stage(1, D3DTSS_RESULTARG), D3DTA_CURRENT) << "stage 0's result argument";
    EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), static_cast<uint32_t>(D3DTADDRESS_CLAMP));
  }
  EndFrame();
  // A mismatch reports no more than that something differs; the position in values leads to the
  // state, by the order in Take.
  EXPECT_TRUE(Take() == before);
}

// The depth pass drops the equal part of the comparison in force, so a square at equal depth fails
// it, which the restart tests rely on. ALWAYS has no equal part to drop and stays. The mip filter
// follows the min filter: LINEAR and ANISOTROPIC give LINEAR, POINT gives NONE.
TEST_F(RenderPreprocessTest, DepthPassComparesStrictlyAndMipmapsOnlyFilteredTextures) {
  WriteFigure(program_, {{"body"}}, {}, OpaqueWhite);
  const auto figure = LoadFigure();
  ASSERT_NE(figure, nullptr);
  figure->SetWorldPosition(0, 0, 50);
  struct Case {
    uint32_t zfunc;
    uint32_t depth_pass;
    uint32_t min_filter;
    uint32_t mip_filter;
  } cases[] = {
      {D3DCMP_LESSEQUAL, D3DCMP_LESS, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
      {D3DCMP_GREATEREQUAL, D3DCMP_GREATER, D3DTEXF_POINT, D3DTEXF_NONE},
      {D3DCMP_ALWAYS, D3DCMP_ALWAYS, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR},
  };
  for (const Case& c : cases) {
    // Both are set before the preprocess is made, since its settings are derived from those in
    // force. The mip filter is checked right after construction, the depth function after a draw.
    device_->SetRenderState(D3DRS_ZFUNC, c.zfunc);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, c.min_filter);
    BeginFrame();
    {
      CExternalTransformRenderPreprocess3D preprocess(SCameraState::Capture(), 0);
      EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), c.mip_filter) << c.zfunc;
      figure->Draw(preprocess, {});
      EXPECT_EQ(Render(D3DRS_ZFUNC), c.depth_pass) << c.zfunc;
    }
    EndFrame();
  }
}

}  // namespace
