// The effect layers on a real device: the states each layer's first pass draws with reach the
// generated shaders, and every state and the world transform are back afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "device/graphics/application/d3d_application.h"
#include "effect/effect_draw.h"
#include "effect/effect_update.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

using namespace efEffect;
using effect_test::MakeEffect;
using effect_test::RecordingEffect;
using ::testing::ElementsAre;

// The states that the cases below expect a layer to change. They are compared as whole maps, so a
// change that a case does not name also fails.
constexpr D3DRENDERSTATETYPE kWatchedStates[] = {
    D3DRS_ALPHAREF,      D3DRS_ALPHAFUNC,      D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,      D3DRS_DESTBLEND,      D3DRS_SPECULARENABLE,  D3DRS_FOGENABLE,
    D3DRS_LIGHTING,
};

using device_states_t = std::map<uint32_t, uint32_t>;  // render state (or ~0: stage 0 COLOROP)

// Lets the texture stage state share the map with the render states; none of the watched ones has
// this number.
constexpr uint32_t kColorOpKey = ~0u;

// The layout has to match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats, then the 32-bit colour. Its
// size is also the stride of the draw call.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

class EffectDrawDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    effect_test::ResetEffectEngine();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(8, 8));
  }
  // The engine is reset while the device still exists; the base fixture takes the device down
  // afterwards.
  void TearDown() override {
    effect_test::ResetEffectEngine();
    HeadlessDeviceTest::TearDown();
  }

  device_states_t States() {
    device_states_t states;
    for (D3DRENDERSTATETYPE state : kWatchedStates) states[state] = Render(state);
    states[kColorOpKey] = Stage(0, D3DTSS_COLOROP);
    return states;
  }

  // Columns [left, right) of the whole height in one colour, the texture stage as it stands.
  void FillColumns(float left, float right, uint32_t colour) {
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // Direct3D 9 puts pixel centres on whole coordinates, so the edges are moved by half a pixel.
    // Columns 0 to 4 become -0.5 to 3.5 and cover exactly the centres 0, 1, 2 and 3; 7.5 does the
    // same for the 8 rows.
    const ScreenVertex quad[4] = {{left - 0.5f, -0.5f, 0.5f, 1.0f, colour},
                                  {right - 0.5f, -0.5f, 0.5f, 1.0f, colour},
                                  {left - 0.5f, 7.5f, 0.5f, 1.0f, colour},
                                  {right - 0.5f, 7.5f, 0.5f, 1.0f, colour}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  }

  // Clears to opaque black first, so that the blended colours can be worked out by hand. The
  // assertions leave just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void DrawLayerInScene(int layer) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawEffects(layer, kEffectAllGroups);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  effect_test::effect_log_t log_;
};

}  // namespace

TEST_F(EffectDrawDeviceTest, LayerStatesHoldForTheFirstPassAndAreRestoredAfter) {
  // Odd values everywhere, so that a restore of a default would show.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x42), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_FOGENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
  // Taken after the odd values are set; every later comparison is against this snapshot.
  const device_states_t outer = States();

  struct Case {
    int layer;
    std::map<uint32_t, uint32_t> first_pass;  // changes from the outer states
  };
  const Case cases[] = {
      {0, {{D3DRS_ALPHAREF, 8}, {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}, {D3DRS_ALPHATESTENABLE, 1},
           {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
           {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}}},
      {1, {}},
      {4, {{kColorOpKey, D3DTOP_MODULATE2X}}},
      {5, {{kColorOpKey, D3DTOP_MODULATE2X}}},
      {7, {{D3DRS_SPECULARENABLE, 0}, {D3DRS_FOGENABLE, 0}, {D3DRS_LIGHTING, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    // Removes the effects of the previous case before anything is drawn: their callbacks refer to
    // that round's seen, which no longer exists.
    effect_test::ResetEffectEngine();
    std::vector<device_states_t> seen;
    RecordingEffect* effect = MakeEffect("x", &log_, {.layer = c.layer});
    effect->on_draw = [&] { seen.push_back(States()); };
    // Records into the same list from layer 3. Whatever is drawn after the first pass, by either
    // effect, has to find the outer states again.
    RecordingEffect* shared = MakeEffect("shared", &log_, {.layer = 3});
    shared->on_draw = [&] { seen.push_back(States()); };
    UpdateEffects(0.0);
    DrawEffects(c.layer, kEffectAllGroups);

    // The expected first pass is the outer states with the layer's changes laid over them. For
    // layer 1, which has none, it is the outer states themselves.
    device_states_t first = outer;
    for (const auto& [state, value] : c.first_pass) first[state] = value;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], first);
    for (size_t pass = 1; pass < seen.size(); ++pass) EXPECT_EQ(seen[pass], outer) << pass;
    EXPECT_EQ(States(), outer);
  }
}

// One DrawEffects call refreshes the billboard view once before the layer's two passes and marks
// it stale once after them. The world transform set before the call must be back at its end,
// whatever the effects did to it.
TEST_F(EffectDrawDeviceTest, TheWorldTransformAndTheBillboardViewFrameEveryDraw) {
  std::vector<std::string> order;
  set_effect_view_hooks({.refresh_billboard_view = [&] { order.push_back("refresh"); },
                         .mark_billboard_view_stale = [&] { order.push_back("stale"); }});
  D3DXMATRIX start;
  D3DXMatrixTranslation(&start, 1.0f, 2.0f, 3.0f);
  D3D_SetTransform(D3DTS_WORLD, &start);
  RecordingEffect* effect = MakeEffect("x", &log_, {.layer = 1});
  // Moves the world in every pass and never puts it back, so the restoring has to be done by
  // DrawEffects.
  effect->on_draw = [&] {
    order.push_back("draw");
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, -5.0f, 0.0f, 0.0f);
    D3D_SetTransform(D3DTS_WORLD, &moved);
  };
  UpdateEffects(0.0);
  DrawEffects(1, kEffectAllGroups);
  EXPECT_THAT(order, ElementsAre("refresh", "draw", "draw", "stale"));
  D3DXMATRIX world;
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &world), D3D_OK);
  // _41 and _43 hold the x and z of the translation: 1 and 3 from the start matrix, where the
  // effect's own would give -5 and 0. The application's copy is checked as well, since it must
  // agree with the device.
  EXPECT_EQ(world._41, 1.0f);
  EXPECT_EQ(world._43, 3.0f);
  EXPECT_EQ(g_D3DApplication->world._41, 1.0f);
}

TEST_F(EffectDrawDeviceTest, TheAlphaLayerTestsAndBlendsAndTheDoublingLayerDoublesOnlyItsFirstPass) {
  RecordingEffect* alpha = MakeEffect("alpha", &log_, {.layer = 0});
  // Alpha 7 is below the reference 8, so the left half stays black. Alpha 0x80 is 128 of 255, and
  // white at that strength over black gives 0x80 in each colour channel.
  alpha->on_draw = [&] {
    FillColumns(0.0f, 4.0f, 0x07FFFFFF);  // under the reference 8: dropped
    FillColumns(4.0f, 8.0f, 0x80FFFFFF);  // half over black
  };
  int pass = 0;
  RecordingEffect* doubled = MakeEffect("doubled", &log_, {.layer = 4});
  doubled->on_draw = [&] {
    // The first pass paints the left half and the later one the right, so a single picture shows
    // both. Doubling turns 0x40 into 0x80 on the left, and the right must stay at 0x40.
    if (pass++ == 0) {
      FillColumns(0.0f, 4.0f, 0xFF404040);
    } else {
      FillColumns(4.0f, 8.0f, 0xFF404040);
    }
  };
  UpdateEffects(0.0);

  ASSERT_NO_FATAL_FAILURE(DrawLayerInScene(0));
  EXPECT_EQ(test_support::BackBufferPixel(device_, 1, 3), 0xFF000000u);
  EXPECT_EQ(test_support::BackBufferPixel(device_, 6, 3), 0xFF808080u);

  ASSERT_NO_FATAL_FAILURE(DrawLayerInScene(4));
  EXPECT_EQ(test_support::BackBufferPixel(device_, 1, 3), 0xFF808080u);
  EXPECT_EQ(test_support::BackBufferPixel(device_, 6, 3), 0xFF404040u);
}
