// Blend values: the presets carry the documented factors, and device state captured or shared
// is matched to the right preset (or to none).
#include <gtest/gtest.h>

#include "device/graphics/drawing/graphic_blend.h"
#include "tests/support/headless_device.h"

namespace {

using namespace velkor::graphic;

// Creates a device for the tests that write blend states and read them back; the tests that merely
// compare values do without one.
class GraphicBlendTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16)); }

  // Sets the three states that capture_blend reads. An ASSERT in here leaves only this helper, so
  // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void SetBlend(uint32_t src, uint32_t dest, uint32_t op) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, src), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, dest), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_BLENDOP, op), D3D_OK);
  }
};

struct BlendRow {
  int number;
  uint32_t src, dest, op;
};

// Direct3D multiplies source and target by their factors and combines them with the operation. Row
// 2 adds the source weighted by its alpha, row 3 gives target * (1 - source), row 5 gives target *
// source, and row 6 subtracts the weighted source from the target. Rows 0 and 1 are equal, which
// matters for the searches tested below.
constexpr BlendRow kBlendTable[] = {
    {0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
    {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
    {2, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
    {3, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD},
    {4, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD},
    {5, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD},
    {6, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
};

// Holds twelve of the sixteen states a full preset writes. The other four, the texture factor, the
// result argument of stage 1 and the two operations of stage 2, are the same in each tested preset
// and are checked as constants.
struct BlendExRow {
  int number;
  uint32_t separate, op, src, dest, alphaOp, alphaSrc, alphaDest;
  uint32_t colorOp, colorArg1, colorArg2, alphaOp1, alphaArg1;
};

constexpr uint32_t kAdd = D3DBLENDOP_ADD;
constexpr uint32_t kRev = D3DBLENDOP_REVSUBTRACT;
constexpr uint32_t kOff = D3DTOP_DISABLE;
// Row 5 is the one that uses texture stage 1. The stage mixes the current colour with the white
// texture factor by the current alpha, so a fully transparent pixel turns white, and multiplying
// the target by white leaves it as it was.
constexpr BlendExRow kBlendExTable[] = {
    {0, 0, kAdd, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAdd, D3DBLEND_ONE, D3DBLEND_ZERO, kOff,
     D3DTA_TEXTURE, D3DTA_CURRENT, kOff, D3DTA_TEXTURE},
    {1, 0, kAdd, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAdd, D3DBLEND_ONE, D3DBLEND_ZERO, kOff,
     D3DTA_TEXTURE, D3DTA_CURRENT, kOff, D3DTA_TEXTURE},
    {2, 0, kAdd, D3DBLEND_SRCALPHA, D3DBLEND_ONE, kAdd, D3DBLEND_ONE, D3DBLEND_ZERO, kOff,
     D3DTA_TEXTURE, D3DTA_CURRENT, kOff, D3DTA_TEXTURE},
    {3, 1, kRev, D3DBLEND_SRCALPHA, D3DBLEND_ONE, kRev, D3DBLEND_ZERO, D3DBLEND_DESTALPHA, kOff,
     D3DTA_TEXTURE, D3DTA_CURRENT, kOff, D3DTA_TEXTURE},
    {4, 0, kAdd, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, kAdd, D3DBLEND_ONE, D3DBLEND_ZERO, kOff,
     D3DTA_TEXTURE, D3DTA_CURRENT, kOff, D3DTA_TEXTURE},
    {5, 1, kAdd, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, kAdd, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE,
     D3DTOP_BLENDCURRENTALPHA, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_CURRENT},
};

}  // namespace

TEST(GraphicBlendPresets, ThreeStatePresetsCarryTheDocumentedFactors) {
  for (const BlendRow& row : kBlendTable) {
    const blend_handle_t preset = blend_preset(row.number);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->preset, row.number);
    EXPECT_EQ(preset->src, row.src) << row.number;
    EXPECT_EQ(preset->dest, row.dest) << row.number;
    EXPECT_EQ(preset->op, row.op) << row.number;
  }
}

TEST(GraphicBlendPresets, DefaultBlendIsPresetZeroAndOutlivesEveryHolder) {
  const blend_ex_handle_t first = default_blend();
  EXPECT_EQ(first->preset, 0);
  // Compares addresses, not values: repeated calls have to hand out the same object.
  EXPECT_EQ(first.get(), default_blend().get());
  EXPECT_EQ(first.get(), blend_ex_preset(0).get());
  EXPECT_NE(first.get(), blend_ex_preset(1).get());  // equal values, but a preset of its own
}

TEST_F(GraphicBlendTest, ApplyingAFullPresetWritesAllSixteenStates) {
  for (const BlendExRow& row : kBlendExTable) {
    SCOPED_TRACE(row.number);
    // The rows are applied one after another on the same device, so a preset must also write the
    // states it leaves off. After row 3 turns separate alpha blending on, row 4 passes only if it
    // sets it back to 0.
    blend_ex_preset(row.number)->apply();
    EXPECT_EQ(Render(D3DRS_SEPARATEALPHABLENDENABLE), row.separate);
    EXPECT_EQ(Render(D3DRS_BLENDOP), row.op);
    EXPECT_EQ(Render(D3DRS_SRCBLEND), row.src);
    EXPECT_EQ(Render(D3DRS_DESTBLEND), row.dest);
    EXPECT_EQ(Render(D3DRS_BLENDOPALPHA), row.alphaOp);
    EXPECT_EQ(Render(D3DRS_SRCBLENDALPHA), row.alphaSrc);
    EXPECT_EQ(Render(D3DRS_DESTBLENDALPHA), row.alphaDest);
    EXPECT_EQ(Render(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(Stage(1, D3DTSS_RESULTARG), D3DTA_CURRENT);
    EXPECT_EQ(Stage(1, D3DTSS_COLOROP), row.colorOp);
    EXPECT_EQ(Stage(1, D3DTSS_COLORARG1), row.colorArg1);
    EXPECT_EQ(Stage(1, D3DTSS_COLORARG2), row.colorArg2);
    EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), row.alphaOp1);
    EXPECT_EQ(Stage(1, D3DTSS_ALPHAARG1), row.alphaArg1);
    EXPECT_EQ(Stage(2, D3DTSS_COLOROP), kOff);
    EXPECT_EQ(Stage(2, D3DTSS_ALPHAOP), kOff);
  }
}

TEST_F(GraphicBlendTest, CaptureBlendFindsThePresetOrMakesAnUnnumberedValue) {
  ASSERT_NO_FATAL_FAILURE(SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD));
  // A match returns the preset object itself, so the pointers can be compared.
  EXPECT_EQ(capture_blend().get(), blend_preset(2).get());

  // The default's values are found as preset 1: number 0 is not searched.
  ASSERT_NO_FATAL_FAILURE(SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD));
  EXPECT_EQ(capture_blend()->preset, 1);

  // No row of the table pairs these two factors, so the captured value has no number but still
  // carries what the device held.
  ASSERT_NO_FATAL_FAILURE(SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_DESTALPHA, D3DBLENDOP_ADD));
  const blend_handle_t other = capture_blend();
  EXPECT_EQ(other->preset, -1);
  EXPECT_EQ(other->src, D3DBLEND_SRCALPHA);
  EXPECT_EQ(other->dest, D3DBLEND_DESTALPHA);
  EXPECT_EQ(other->op, D3DBLENDOP_ADD);
}

TEST_F(GraphicBlendTest, CapturedFullBlendIsSharedWithItsPresetAndAppliesBackExactly) {
  blend_ex_preset(3)->apply();
  EXPECT_EQ(capture_blend_ex().get(), blend_ex_preset(3).get());

  blend_ex_preset(2)->apply();
  // The presets use a white factor, so this one state is enough to keep the capture from matching
  // preset 2.
  ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80402010), D3D_OK);
  const blend_ex_handle_t captured = capture_blend_ex();
  EXPECT_EQ(captured->preset, -1);
  // Changes the states checked below, the factor included, so they can hold the captured values
  // again only if apply wrote them.
  blend_ex_preset(5)->apply();
  captured->apply();
  EXPECT_EQ(Render(D3DRS_TEXTUREFACTOR), 0x80402010u);
  EXPECT_EQ(Render(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_ONE));
  EXPECT_EQ(Render(D3DRS_SEPARATEALPHABLENDENABLE), 0u);
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), kOff);
}

TEST(GraphicBlendShare, ValuesOfPresetOneShareItNotTheDefault) {
  // A plain copy of the values, which can be changed without touching the shared preset.
  raw_blend_ex_t values = *blend_ex_preset(0);
  EXPECT_EQ(share_blend_ex(values).get(), blend_ex_preset(1).get());

  values.preset = 4;  // the number is not compared
  values.dest = D3DBLEND_INVDESTCOLOR;
  // With these two factors changed, the copy equals row 4, since rows 0 and 4 agree in the other
  // columns.
  values.src = D3DBLEND_ZERO;
  EXPECT_EQ(share_blend_ex(values).get(), blend_ex_preset(4).get());

  // One state of stage 2 is enough to lose the match. The result then gets number -1, not the 4
  // still stored in the values passed in.
  values.stage2AlphaOp = D3DTOP_MODULATE;
  const blend_ex_handle_t copy = share_blend_ex(values);
  EXPECT_EQ(copy->preset, -1);
  EXPECT_EQ(copy->stage2AlphaOp, static_cast<uint32_t>(D3DTOP_MODULATE));
}
