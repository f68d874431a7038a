// The texture stage cascade: every operation, argument and modifier on a quad whose diffuse,
// specular, texture factor and stage constant are known, colour and alpha checked apart.
#include <initializer_list>
#include <vector>

#include "tests/platform/gfx_pipeline_fixture.h"

namespace {

using namespace gfx_pipeline;

// Channels are picked so that the expected bytes can be worked out by hand.
constexpr D3DCOLOR kDiffuse = 0x80FF8040;   // a .502, r 1, g .502, b .251
// Alpha and red are both .251 while green and blue are .502, so replicating alpha shows in green
// and blue: 0x408080 turns into 0x404040.
constexpr D3DCOLOR kFactor = 0x40408080;    // a .251, r .251, g .502, b .502
constexpr D3DCOLOR kSpecular = 0x00202020;  // a 0, rgb .125
constexpr D3DCOLOR kConstant = 0xC0008000;  // a .753, g .502

// One SetTextureStageState call. Run applies a case's entries in list order, so a later entry for
// the same stage and type overrides an earlier one.
struct StageState {
  uint32_t stage;
  D3DTEXTURESTAGESTATETYPE type;
  uint32_t value;
};

// One row of the operation table. Its states go on top of what ResetStages sets, so a row lists
// only what differs from that.
struct StageCase {
  const char* name;
  std::vector<StageState> states;
  // Used directly as a zero-based stage index: 1 when only stage 0 works, 2 after stages 0 and 1,
  // and 0 when stage 0 is itself disabled and can be overwritten.
  uint32_t stagesUsed;  // the stage after them shows the alpha
  D3DCOLOR rgb;         // expected 0x00RRGGBB
  // A negative value skips the alpha draw. "cascade ends" needs that: showing alpha through stage
  // 1 would enable it, and the cascade would then run on into the stage 2 it is meant never to
  // reach.
  int alpha;            // expected 0-255
};

// Writes all eight operation and argument states of a stage, so nothing from an earlier case shows
// through. The third arguments come last and default to 0 because only MULTIPLYADD (arg0 + arg1 *
// arg2) and LERP (arg0 * arg1 + (1 - arg0) * arg2) read them.
std::vector<StageState> Op(uint32_t stage, uint32_t colorOp, uint32_t c1, uint32_t c2,
                           uint32_t alphaOp, uint32_t a1, uint32_t a2, uint32_t c0 = 0,
                           uint32_t a0 = 0) {
  return {{stage, D3DTSS_COLOROP, colorOp},   {stage, D3DTSS_COLORARG1, c1},
          {stage, D3DTSS_COLORARG2, c2},      {stage, D3DTSS_COLORARG0, c0},
          {stage, D3DTSS_ALPHAOP, alphaOp},   {stage, D3DTSS_ALPHAARG1, a1},
          {stage, D3DTSS_ALPHAARG2, a2},      {stage, D3DTSS_ALPHAARG0, a0}};
}

// Keeps the order of the parts, so a single-state part such as the RESULTARG one can follow the Op
// it adds to.
std::vector<StageState> Join(std::initializer_list<std::vector<StageState>> parts) {
  std::vector<StageState> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Short names keep the table readable. They are plain argument values, so modifiers can be ORed
// in, as in D | D3DTA_COMPLEMENT.
constexpr uint32_t D = D3DTA_DIFFUSE;
constexpr uint32_t T = D3DTA_TFACTOR;
constexpr uint32_t S = D3DTA_SPECULAR;
constexpr uint32_t C = D3DTA_CONSTANT;
// In stage 0 the current colour is the diffuse colour, which is why "blendcurrentalpha" expects
// the same bytes as "blenddiffusealpha".
constexpr uint32_t CUR = D3DTA_CURRENT;

class GfxPipelineStages : public PipelineTest {
 protected:
  // All cases of a test share one device, so this clears what the previous case set. Four stages
  // are enough while cases use at most stage 2 and the alpha display at most stage 2; a longer
  // cascade needs a higher limit. COLORARG0, ALPHAARG0 and the stage constant are left alone.
  void ResetStages() {
    for (uint32_t s = 0; s < 4; ++s) {
      device_->SetTextureStageState(s, D3DTSS_COLOROP, s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
      device_->SetTextureStageState(s, D3DTSS_ALPHAOP,
                                    s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
      device_->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device_->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_CURRENT);
      device_->SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device_->SetTextureStageState(s, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
      // Op does not write RESULTARG, so without this a case that redirects a stage to the
      // temporary register would affect the cases after it.
      device_->SetTextureStageState(s, D3DTSS_RESULTARG, D3DTA_CURRENT);
    }
  }

  // The pixel with the case's states, and with one more stage that shows the alpha as colour.
  void Run(const StageCase& c) {
    ResetStages();
    for (const StageState& s : c.states) {
      ASSERT_EQ(device_->SetTextureStageState(s.stage, s.type, s.value), D3D_OK) << c.name;
    }
    // A failed ASSERT inside the lambda leaves only the lambda. Run goes on to the comparison, and
    // the caller's ASSERT_NO_FATAL_FAILURE then stops the table.
    const uint32_t rgb = DrawAndRead([&] { ASSERT_EQ(ScreenQuad(kDiffuse, kSpecular), D3D_OK); });
    EXPECT_TRUE(Near(rgb, 0xFF000000 | c.rgb)) << c.name << ": " << std::hex << rgb;
    if (c.alpha < 0) return;
    const uint32_t shown = c.stagesUsed;
    // The case's own states stay in place, and the stage after this one is still disabled from
    // ResetStages, so the replicated alpha is what reaches the target.
    device_->SetTextureStageState(shown, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(shown, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    device_->SetTextureStageState(shown, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(shown, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    const uint32_t a = DrawAndRead([&] { ASSERT_EQ(ScreenQuad(kDiffuse, kSpecular), D3D_OK); });
    const uint32_t expected = static_cast<uint32_t>(c.alpha);
    // The alpha is expected in all three colour channels: 0x40 reads back as 0xFF404040.
    EXPECT_TRUE(Near(a, 0xFF000000 | expected << 16 | expected << 8 | expected))
        << c.name << " alpha: " << std::hex << a;
  }

  void SetUp() override {
    PipelineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateDevice());
    // Set once for all cases, since ResetStages touches neither value. The constant belongs to
    // stage 0 only, so a case that reads C has to do it there.
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    device_->SetTextureStageState(0, D3DTSS_CONSTANT, kConstant);
  }
};

TEST_F(GfxPipelineStages, EveryOperationGivesDirect3DsResult) {
  // Expected bytes come from the fractions beside the colour constants. For red, ADDSIGNED gives 1
  // + .251 - .5 = .751, or 0xBF. For alpha, ADDSMOOTH gives .502 + .251 - .502 * .251 = .627, or
  // 0xA0. DOTPRODUCT3 of the factor with itself is 4 * (.251 - .5)^2 = .248, or 0x3F, as green and
  // blue add almost nothing.
  const StageCase cases[] = {
      {"selectarg1", Op(0, D3DTOP_SELECTARG1, D, CUR, D3DTOP_SELECTARG1, D, CUR), 1, 0xFF8040,
       0x80},
      {"selectarg2", Op(0, D3DTOP_SELECTARG2, D, T, D3DTOP_SELECTARG2, D, T), 1, 0x408080, 0x40},
      {"modulate", Op(0, D3DTOP_MODULATE, D, T, D3DTOP_MODULATE, D, T), 1, 0x404020, 0x20},
      {"modulate2x", Op(0, D3DTOP_MODULATE2X, D, T, D3DTOP_MODULATE2X, D, T), 1, 0x808040, 0x40},
      {"modulate4x", Op(0, D3DTOP_MODULATE4X, D, T, D3DTOP_MODULATE4X, D, T), 1, 0xFFFF80, 0x80},
      {"add", Op(0, D3DTOP_ADD, D, T, D3DTOP_ADD, D, T), 1, 0xFFFFC0, 0xC0},
      {"addsigned", Op(0, D3DTOP_ADDSIGNED, D, T, D3DTOP_ADDSIGNED, D, T), 1, 0xBF8040, 0x40},
      {"addsigned2x", Op(0, D3DTOP_ADDSIGNED2X, D, T, D3DTOP_ADDSIGNED2X, D, T), 1, 0xFFFF81,
       0x81},
      {"subtract", Op(0, D3DTOP_SUBTRACT, D, T, D3DTOP_SUBTRACT, D, T), 1, 0xBF0000, 0x40},
      {"addsmooth", Op(0, D3DTOP_ADDSMOOTH, D, T, D3DTOP_ADDSMOOTH, D, T), 1, 0xFFC0A0, 0xA0},
      {"blenddiffusealpha", Op(0, D3DTOP_BLENDDIFFUSEALPHA, D, T, D3DTOP_BLENDDIFFUSEALPHA, D, T),
       1, 0xA08060, 0x60},
      {"blendfactoralpha", Op(0, D3DTOP_BLENDFACTORALPHA, D, T, D3DTOP_BLENDFACTORALPHA, D, T), 1,
       0x708070, 0x50},
      {"blendcurrentalpha",
       Op(0, D3DTOP_BLENDCURRENTALPHA, D, T, D3DTOP_BLENDCURRENTALPHA, D, T), 1, 0xA08060, 0x60},
      // No texture bound: the texture is opaque white, so the first argument wins.
      {"blendtexturealpha",
       Op(0, D3DTOP_BLENDTEXTUREALPHA, D, T, D3DTOP_BLENDTEXTUREALPHA, D, T), 1, 0xFF8040, 0x80},
      // The dot product goes into alpha too, whatever the alpha operation says.
      {"dotproduct3", Op(0, D3DTOP_DOTPRODUCT3, T, T, D3DTOP_SELECTARG1, D, CUR), 1, 0x3F3F3F,
       0x3F},
      {"multiplyadd", Op(0, D3DTOP_MULTIPLYADD, D, T, D3DTOP_MULTIPLYADD, D, T, S, T), 1,
       0x606040, 0x60},
      {"lerp", Op(0, D3DTOP_LERP, D, S, D3DTOP_LERP, D, S, T, T), 1, 0x585030, 0x20},
      {"complement", Op(0, D3DTOP_SELECTARG1, D | D3DTA_COMPLEMENT, CUR, D3DTOP_SELECTARG1,
                        D | D3DTA_COMPLEMENT, CUR),
       1, 0x007FBF, 0x7F},
      {"alphareplicate", Op(0, D3DTOP_SELECTARG1, T | D3DTA_ALPHAREPLICATE, CUR,
                            D3DTOP_SELECTARG1, T, CUR),
       1, 0x404040, 0x40},
      {"constant", Op(0, D3DTOP_SELECTARG1, C, CUR, D3DTOP_SELECTARG1, C, CUR), 1, 0x008000, 0xC0},
      {"specular", Op(0, D3DTOP_SELECTARG1, S, CUR, D3DTOP_SELECTARG1, S, CUR), 1, 0x202020, 0x00},
      // Alpha disabled on an enabled stage passes the current alpha on.
      {"alpha disabled", Op(0, D3DTOP_SELECTARG1, T, CUR, D3DTOP_DISABLE, T, CUR), 1, 0x408080,
       0x80},
      // Stage 0 disabled: the diffuse colour as it is.
      {"stage 0 disabled", Op(0, D3DTOP_DISABLE, T, CUR, D3DTOP_DISABLE, T, CUR), 0, 0xFF8040,
       0x80},
      // A disabled stage ends the cascade even if a later one is set.
      {"cascade ends",
       Join({Op(0, D3DTOP_SELECTARG1, D, CUR, D3DTOP_SELECTARG1, D, CUR),
             Op(2, D3DTOP_SELECTARG1, T, CUR, D3DTOP_SELECTARG1, T, CUR)}),
       1, 0xFF8040, -1},
      // Results are clamped after every stage: 2 - .25 is .75, not 1.
      {"clamped per stage",
       Join({Op(0, D3DTOP_ADD, D, D, D3DTOP_ADD, D, D),
             Op(1, D3DTOP_SUBTRACT, CUR, T, D3DTOP_SUBTRACT, CUR, T)}),
       2, 0xBF7F00, 0xBF},
      // A stage writing the temporary register leaves the current colour alone.
      {"temp register",
       Join({Op(0, D3DTOP_SELECTARG1, T, CUR, D3DTOP_SELECTARG1, T, CUR),
             {{0, D3DTSS_RESULTARG, D3DTA_TEMP}},
             Op(1, D3DTOP_MODULATE, D3DTA_TEMP, CUR, D3DTOP_SELECTARG1, CUR, CUR)}),
       2, 0x404020, 0x80},
  };
  // A refused state or draw ends the loop, while a wrong colour is only an EXPECT and lets the
  // remaining cases run.
  for (const StageCase& c : cases) ASSERT_NO_FATAL_FAILURE(Run(c));
}

TEST_F(GfxPipelineStages, SpecularIsAddedAfterTheCascadeWhenEnabled) {
  ResetStages();
  auto draw = [&] { ASSERT_EQ(ScreenQuad(kDiffuse, kSpecular), D3D_OK); };
  // With no texture bound, stage 0 modulates white by the diffuse colour and leaves it unchanged.
  EXPECT_TRUE(Near(DrawAndRead(draw), 0xFFFF8040));
  ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 1), D3D_OK);
  const uint32_t added = DrawAndRead(draw);
  // Each channel gains 0x20: red stays clamped at 0xFF, 0x80 becomes 0xA0 and 0x40 becomes 0x60.
  EXPECT_TRUE(Near(added, 0xFFFFA060)) << std::hex << added;
}

// ResetStages is not called here, because it would overwrite the defaults being read.
TEST_F(GfxPipelineStages, StatesKeepDirect3DDefaultsAndRefuseUnknownStages) {
  struct Default {
    uint32_t stage;
    D3DTEXTURESTAGESTATETYPE type;
    uint32_t value;
  } defaults[] = {
      {0, D3DTSS_COLOROP, D3DTOP_MODULATE},  {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
      {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {7, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
      {3, D3DTSS_COLORARG1, D3DTA_TEXTURE},  {3, D3DTSS_COLORARG2, D3DTA_CURRENT},
      {5, D3DTSS_TEXCOORDINDEX, 5},          {2, D3DTSS_RESULTARG, D3DTA_CURRENT},
      {0, D3DTSS_CONSTANT, 0},               {4, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
  };
  for (const Default& d : defaults) {
    // Matches no value in the table, so a getter that reports success without writing fails the
    // comparison.
    uint32_t value = 0xDEAD;
    ASSERT_EQ(device_->GetTextureStageState(d.stage, d.type, &value), D3D_OK);
    // Skipped only after the call itself has been checked to succeed.
    if (d.type == D3DTSS_CONSTANT && d.stage == 0) continue;  // set by the fixture
    EXPECT_EQ(value, d.value) << d.stage << "/" << d.type;
  }
  uint32_t value = 0;
  // Valid stages are 0 to 7, so 8 is the first one refused.
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  // 12 falls in a gap of the enumeration, just after D3DTSS_TEXCOORDINDEX (11).
  EXPECT_EQ(device_->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), &value),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetTextureStageState(0, D3DTSS_COLOROP, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
