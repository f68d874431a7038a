// Dark magic: what each id gathers, the burst in the update crossing the gathering time with its
// small black holes 0.05 s apart on a disc square to the view, the disc's turn for every view
// (straight up and down included), and the dark ring burst's delayed glows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/ice/black_hole.h"
#include "effect/library/large_spells/dark_magic.h"
#include "effect/resources/billboard_view.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxDarkMagic : public fx_test::SkillEffectTest {};

// One id and what it must produce. The count of holes leaves out the large one, and the burst
// sounds are those added on top of the gathering ones.
struct dark_row_t {
  int32_t id;
  bool heavy;
  int holes;
  bool grand;
  size_t gatherSounds;
  size_t burstSounds;
};

constexpr dark_row_t kDarkRows[] = {
    {345, false, 0, false, 2, 3}, {346, true, 16, false, 2, 5}, {347, true, 20, true, 3, 8}, {459, true, 16, false, 2, 5}};

TEST_F(FxDarkMagic, EachIdGathersThenBurstsInTheFrameCrossingItsTime) {
  for (const dark_row_t& row : kDarkRows) {
    SCOPED_TRACE(row.id);
    // The checks count everything in the global effects list, so each row starts with it empty.
    // The sound log is made anew for each row for the same reason.
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    Dispatch(row.id, kAt, 2.0f);
    const std::vector<CDarkMagic*> spells = ListedEffects<CDarkMagic>();
    ASSERT_EQ(spells.size(), 1u);
    CDarkMagic& spell = *spells[0];
    EXPECT_EQ(spell.heavy, row.heavy);
    EXPECT_EQ(spell.holeCount, row.holes);
    EXPECT_EQ(spell.grand, row.grand);
    // The dispatched scale of 2 becomes a size of 5, and the holes' sizes below are measured
    // against that 5.
    EXPECT_EQ(spell.size, 5.0f);
    EXPECT_EQ(spell.gatherTime, 1.0);
    EXPECT_EQ(Billboards(5).size() + Billboards(6).size(), 64u);
    EXPECT_EQ(sounds.calls.size(), row.gatherSounds);
    EXPECT_EQ(sounds.calls[0], std::make_pair(std::string("ef075"), 0.0));

    EXPECT_TRUE(UpdateAt(spell, 0.99, 0.01));
    EXPECT_TRUE(ListedEffects<CBlackHole>().empty());
    // The step runs from 0.99 to 1.005 and so crosses the gathering time of 1.0. The spell bursts
    // and reports its end in that same update.
    EXPECT_FALSE(UpdateAt(spell, 1.005, 0.015));
    std::vector<CBlackHole*> holes = ListedEffects<CBlackHole>();
    ASSERT_EQ(holes.size(), static_cast<size_t>(row.holes) + 1);
    EXPECT_EQ(sounds.calls.size(), row.gatherSounds + row.burstSounds);
    // The large hole first, then the small ones in the order they start.
    std::sort(holes.begin(), holes.end(), [](const CBlackHole* a, const CBlackHole* b) {
      return a->lifetime != b->lifetime ? a->lifetime > b->lifetime : a->elapsed > b->elapsed;
    });
    EXPECT_EQ(holes[0]->lifetime, 2.0);
    EXPECT_EQ(holes[0]->size, 5.0f);
    for (int g = 0; g < row.holes; ++g) {
      const CBlackHole* hole = holes[g + 1];
      EXPECT_DOUBLE_EQ(hole->elapsed, -0.05 * g);
      EXPECT_EQ(hole->lifetime, 1.0);
      // For a size of 5 the small holes measure from 1.5 to 2.0; the slack on the upper bound is
      // for float rounding.
      EXPECT_GE(hole->size, 0.3f * 5.0f);
      EXPECT_LE(hole->size, 0.4f * 5.0f + 1e-5f);
    }
    delete &spell;
  }
}

TEST_F(FxDarkMagic, SmallHolesLieOnADiscSquareToTheView) {
  // The view has length 1, since 0.36 + 0.64 = 1, and is tilted, so holes laid on a level disc
  // would fail the check below.
  const D3DXVECTOR3 view(0.6f, -0.8f, 0.0f);
  GetBillboardView().direction = view;
  CDarkMagic* spell = new CDarkMagic(kAt, true, 20, false, 1.0, 4.0f);
  // The update lands exactly on the gathering time, which already counts as crossing it.
  EXPECT_FALSE(UpdateAt(*spell, 1.0, 0.02));
  size_t small = 0;
  for (const CBlackHole* hole : ListedEffects<CBlackHole>()) {
    // The large hole is skipped by its longer lifetime.
    if (hole->lifetime != 1.0) continue;
    ++small;
    const D3DXVECTOR3 offset = hole->position - kAt;
    // An offset with no component along the view lies in the plane square to it; its length may
    // reach the spell's size of 4.
    EXPECT_NEAR(D3DXVec3Dot(&offset, &view), 0.0f, 1e-4f);
    EXPECT_LE(D3DXVec3Length(&offset), 4.0f + 1e-4f);
  }
  EXPECT_EQ(small, 20u);
  delete spell;
}

// Matching up to the view leaves the spin about the view open, so each row also fixes where x
// goes. In the last row the turn is 135 degrees about z, which takes x to (-0.707, -0.707, 0).
TEST(FxDarkDiscTurn, TurnsUpOntoTheView) {
  const struct {
    D3DXVECTOR3 view;
    D3DXVECTOR3 across;  // where (1, 0, 0) goes
  } rows[] = {
      {D3DXVECTOR3(0.0f, 1.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f)},  // no turn
      {D3DXVECTOR3(0.0f, -1.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f)},  // a half turn about x
      {D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f)},
      {D3DXVECTOR3(0.70710677f, -0.70710677f, 0.0f), D3DXVECTOR3(-0.70710677f, -0.70710677f, 0.0f)},
  };
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  const D3DXVECTOR3 x(1.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 z(0.0f, 0.0f, 1.0f);
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.view.x << "," << row.view.y << "," << row.view.z);
    const D3DXMATRIX turn = DarkDiscTurn(row.view);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &up, &turn);
    EXPECT_NEAR(turned.x, row.view.x, 1e-5f);
    EXPECT_NEAR(turned.y, row.view.y, 1e-5f);
    EXPECT_NEAR(turned.z, row.view.z, 1e-5f);
    D3DXVec3TransformNormal(&turned, &x, &turn);
    EXPECT_NEAR(turned.x, row.across.x, 1e-5f);
    EXPECT_NEAR(turned.y, row.across.y, 1e-5f);
    EXPECT_NEAR(turned.z, row.across.z, 1e-5f);
  }
  // Straight down turns z over as well.
  D3DXVECTOR3 turned;
  // Up and the opposite view are parallel, so they name no single axis to turn about. The half
  // turn about x keeps x and reverses y and z, whereas a plain mirroring of y would leave z alone.
  const D3DXMATRIX down = DarkDiscTurn(D3DXVECTOR3(0.0f, -1.0f, 0.0f));
  D3DXVec3TransformNormal(&turned, &z, &down);
  EXPECT_NEAR(turned.z, -1.0f, 1e-5f);
}

TEST_F(FxDarkMagic, RingBurstThrowsDelayedGlowsAndKeepsNothing) {
  Dispatch(676, kAt, 2.0f);
  EXPECT_TRUE(ListedEffects<CDarkMagic>().empty());
  size_t glows = 0;
  for (const CBillboard* quad : Billboards(5)) {
    // The glows are recognised by colour and life together, so other quads of the same layer do
    // not enter the count.
    if (quad->desc.color != 0xC8643296u || quad->life != 0.4) continue;
    ++glows;
    // Every glow starts with a real delay of at most 0.2 s; an elapsed time of exactly zero would
    // fail.
    EXPECT_GE(quad->elapsed, -0.2);
    EXPECT_LT(quad->elapsed, 0.0);
    EXPECT_FALSE(quad->depthTest);
  }
  EXPECT_EQ(glows, 32u);
}

TEST_F(FxDarkMagic, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterDarkMagicArms, arms));
}

}  // namespace
