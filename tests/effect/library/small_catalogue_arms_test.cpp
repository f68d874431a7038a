// The small arms picked by the request's values: the ring-and-lines burst coloured by variant,
// the combo coloured by param1, the glow-ring spark hit coloured by variant; and the plain ones:
// the orange explode flash, the thunder ball and the red smoke with the rotating sword skill.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/bursts/combo.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/character_skills/sword_skill_05.h"
#include "effect/lightning/thunder_ball.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

// Checks arms whose result depends on the request's variant, param1 or scale, and a few that start
// a fixed set of pieces. Each dispatch resets the engine and sends one request from a fixed place,
// after which the quads and listed effects are examined. Quads are picked out by life, target size
// and colour, as one id may put several kinds on the same layer. Where sounds matter, a log is
// opened before the dispatch so that it catches them.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxSmallCatalogueArms : public fx_test::SkillEffectTest {
 protected:
  // Unlike the inherited Dispatch, this one clears the engine and passes a variant, so rows can
  // follow each other without mixing their pieces.
  void DispatchWith(int32_t id, float scale, int32_t variant, float param1) {
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = scale;
    request.variant = variant;
    request.param1 = SEffectParam::FromFloat(param1);
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
  }

  // Colours of the layer-5 quads of that life growing to that half size.
  static std::multiset<uint32_t> Colours(double life, float halfSize) {
    // A multiset keeps repeated colours, so a comparison checks how many quads were made as well
    // as their colour. The life and size are matched exactly.
    std::multiset<uint32_t> found;
    for (const CBillboard* quad : Billboards(5)) {
      if (quad->life == life && quad->sizeTrack.a[0] == halfSize) found.insert(quad->desc.color);
    }
    return found;
  }
};

TEST_F(FxSmallCatalogueArms, RingBurstTakesTheVariantColourInTwoPassesAtAFixedSize) {
  // Variants 0 and 7 both give white rings. The scale of 9 sent with each row must have no effect
  // on the sizes 40 and 80.
  const struct {
    int32_t variant;
    uint32_t ring;
  } rows[] = {{1, 0x64C85050}, {3, 0x5064FA14}, {6, 0x64C86432}, {0, 0x64FFFFFF}, {7, 0x64FFFFFF}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.variant);
    DispatchWith(6, 9.0f, row.variant, 0.0f);
    EXPECT_EQ(Colours(0.4, 40.0f), (std::multiset<uint32_t>{row.ring, row.ring, row.ring, row.ring}));
    EXPECT_EQ(Colours(0.4, 80.0f), (std::multiset<uint32_t>{0x64FFFFFF, 0x64FFFFFF}));
    std::vector<double> starts;
    for (const CBillboard* quad : Billboards(5)) {
      // A negative elapsed is a delay before the quad starts, so the sign is turned to get its
      // start time.
      if (quad->life == 0.4 && quad->sizeTrack.a[0] == 40.0f) starts.push_back(-quad->elapsed);
    }
    const std::vector<CConcentrate*> lines = ListedEffects<CConcentrate>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->lineLength, 40.0f);
    EXPECT_DOUBLE_EQ(lines[1]->elapsed, -0.1);
    std::sort(starts.begin(), starts.end());
    ASSERT_EQ(starts.size(), 4u);
    // Two passes 0.1 apart, each a pair of rings 0.08 apart, give the starts 0, 0.08, 0.1 and
    // 0.18. The second set of lines waits the same 0.1.
    EXPECT_DOUBLE_EQ(starts[0], 0.0);
    EXPECT_DOUBLE_EQ(starts[1], 0.08);
    EXPECT_DOUBLE_EQ(starts[2], 0.1);
    EXPECT_DOUBLE_EQ(starts[3], 0.18);
  }
}

TEST_F(FxSmallCatalogueArms, ComboPairFollowsTheWholePartOfParam1) {
  // The fraction is dropped, so 2.9 picks pair 2. Values outside 1 to 6, such as 0, 7 and -1.5,
  // get the default pair. That pair shares its main colour with pair 2, so only the second colour
  // tells them apart.
  const struct {
    float param1;
    uint32_t main, second;
  } rows[] = {{1.0f, 0x64C86432, 0x78C83232}, {2.9f, 0x646464C8, 0x783232C8}, {5.0f, 0x64643296, 0x7828143C},
              {6.0f, 0x64C86432, 0x78502814}, {0.0f, 0x646464C8, 0x786464C8}, {7.0f, 0x646464C8, 0x786464C8},
              {-1.5f, 0x646464C8, 0x786464C8}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.param1);
    fx_test::sound_log_t sounds;
    DispatchWith(331, 2.0f, 0, row.param1);
    const std::vector<CCombo*> combos = ListedEffects<CCombo>();
    ASSERT_EQ(combos.size(), 1u);
    EXPECT_EQ(combos[0]->main_colour, row.main);
    EXPECT_EQ(combos[0]->second_colour, row.second);
    EXPECT_EQ(combos[0]->updateMask, 2u);  // it belongs to the attached group
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"ef109"});
  }
}

TEST_F(FxSmallCatalogueArms, GlowRingSparkHitTakesTheVariantsGlowAndFlashColours) {
  const struct {
    int32_t variant;
    uint32_t flash;
  } rows[] = {{1, 0xF0C83232}, {2, 0xF03232C8}, {6, 0xF0C85032}, {0, 0xF0C83232}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.variant);
    DispatchWith(461, 2.0f, row.variant, 0.0f);
    // The rings grow to 2.8 times the scale, 5.6 here. Variant 0 gets the same flash colour as
    // variant 1.
    const std::multiset<uint32_t> rings = Colours(0.3, 2.8f * 2.0f);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(*rings.begin(), HalfAlpha(row.flash));  // the flash's rings are drawn at half alpha
  }
}

TEST_F(FxSmallCatalogueArms, PlainArmsStartTheirPieces) {
  DispatchWith(1, 2.0f, 0, 0.0f);  // the size never falls below 1.3
  ASSERT_EQ(ListedEffects<CExplode>().size(), 1u);
  EXPECT_EQ(ListedEffects<CExplode>()[0]->fireball_size, 0.9f * 1.3f);
  EXPECT_EQ(ListedEffects<CExplode>()[0]->color, 0x8CC85032u);
  // A larger request does count: scale 10 gives size 3 and a fireball of 2.7, against 1.17 at the
  // lower limit.
  DispatchWith(1, 10.0f, 0, 0.0f);
  EXPECT_EQ(ListedEffects<CExplode>()[0]->fireball_size, 0.9f * 3.0f);

  {
    fx_test::sound_log_t sounds;
    DispatchWith(36, 2.0f, 0, 0.0f);
    ASSERT_EQ(ListedEffects<CThunderBall>().size(), 1u);
    // The ball's size has a fixed part: 1.1 * 2 + 7 = 9.2. Its two sounds are checked in the order
    // played.
    EXPECT_EQ(ListedEffects<CThunderBall>()[0]->size, 1.1f * 2.0f + 7.0f);
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"ef153", "ef098"}));
  }

  fx_test::sound_log_t sounds;
  DispatchWith(255, 2.0f, 0, 0.0f);
  std::vector<double> puffs;
  for (const CBillboard* quad : Billboards(2)) {
    // The life and colour separate the red puffs from other quads on the layer. There are 100 of
    // them, the last delayed by 0.99 seconds.
    if (quad->life == 0.4 && quad->desc.color == 0x64C83232) puffs.push_back(-quad->elapsed);
  }
  ASSERT_EQ(puffs.size(), 100u);
  std::sort(puffs.begin(), puffs.end());
  EXPECT_DOUBLE_EQ(puffs.back(), 0.99);
  EXPECT_EQ(ListedEffects<CSwordSkill05>().size(), 1u);
  EXPECT_EQ(sounds.Count("ef077"), 1u);
}

}  // namespace
