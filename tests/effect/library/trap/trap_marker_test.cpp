// Trap markers as their holder keeps them: the look of every id, the parts a long frame makes,
// the alphas by level (the shadow excepted), the white marker for a colour without RGB, the
// pillar's domes on the first frame; and the charm cards with their landing sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/effect_sound.h"
#include "effect/library/library_arms.h"
#include "effect/library/trap/trap_marker.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/fake_effect_holder.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;
using effect_census::UpdateAt;

const D3DXVECTOR3 kCell(4.0f, 0.0f, 6.0f);

class FxTrapMarker : public EffectLibraryTest {
 protected:
  // The charm card test installs an observer that captures its local vector by reference, so the
  // observer is removed before the base teardown. Left in place, a later sound would write to a
  // vector that no longer exists. Doing it here also covers a test that returns early from a
  // failed ASSERT.
  void TearDown() override {
    set_effect_sound_observer({});
    EffectLibraryTest::TearDown();
  }
};

// Compares all 32 bits of the colour in the quad's description, alpha in the top byte, so an alpha
// one step off counts as no match. The tests rely on this to tell parts of one marker apart by
// alpha alone, such as 0x90 from 0xA8.
size_t CountWithColour(int layer, uint32_t colour) {
  size_t count = 0;
  for (CBillboard* quad : Billboards(layer)) count += quad->desc.color == colour ? 1 : 0;
  return count;
}

TEST_F(FxTrapMarker, EveryIdHandsItsHolderAMarkerOfItsLook) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const struct {
    int32_t id;
    uint32_t colour;
    bool twinkle;
    bool pillar;
    int layer;
  } cases[] = {
      {469, 0xB4F01414, false, false, 5}, {470, 0x6400FF00, false, false, 5}, {471, 0x64FFFF00, false, false, 5},
      {472, 0x78FFFFFF, false, false, 6}, {473, 0xF02828FF, true, false, 5},  {474, 0xF01E30FF, true, false, 5},
      {475, 0xF02A1EFF, true, false, 5},  {476, 0xF03C14F0, true, false, 5},  {477, 0xF01450F0, true, false, 5},
      {478, 0x64FFFFFF, false, false, 5}, {479, 0x64FFFFFF, false, true, 5},  {480, 0xAA3CC8F0, true, false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The reset comes before the holder is made, so the layer 2 quads counted below belong to this
    // id and not to the one before it.
    effect_test::ResetEffectEngine();
    fx_test::FakeEffectHolder holder(arms);
    auto* marker = dynamic_cast<CTrap*>(holder.Show(c.id, kCell, 1.5f));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->colour, c.colour);
    EXPECT_EQ(marker->twinkle, c.twinkle);
    EXPECT_EQ(marker->pillar, c.pillar);
    EXPECT_EQ(marker->layer, c.layer);
    EXPECT_EQ(marker->size, 1.5f);
    EXPECT_TRUE(marker->flags & kEffectListed);
    RunFrames(60, 1.0 / 30.0);
    EXPECT_TRUE(marker->flags & kEffectListed) << "a marker never ends by itself";
    EXPECT_GT(Billboards(2).size(), 0u);
    holder.Hide();
  }
}

TEST_F(FxTrapMarker, LongFrameSpawnsEveryBoundaryAndColoursFollowTheLevel) {
  CTrap marker(kCell, 0xF02828FF, true, false, 1.0f);
  // One update covers the whole 1.25 s. The shadow counts fit a spacing of 0.2 s: 1.25 / 0.2 =
  // 6.25 gives six here, and the 0.2 s update further down gives one. Spawning at most once per
  // update would leave a single shadow.
  EXPECT_TRUE(UpdateAt(marker, 1.25, 1.25));
  EXPECT_EQ(CountWithColour(2, 0x78000000), 6u);
  const size_t rings = CountWithColour(5, 0x902828FF);  // trunc(240 × 0.6) = 144
  EXPECT_EQ(rings, 12u + 12u) << "turning rings and sparkles";
  EXPECT_EQ(CountWithColour(5, 0xA82828FF), 2u);  // growing rings, trunc(240 × 0.7)
  EXPECT_EQ(CountWithColour(5, 0x00505050), 5u);  // crosses, fading in by their track

  effect_test::ResetEffectEngine();
  CTrap dimmed(kCell, 0xB4F01414, false, false, 1.0f);
  dimmed.SetAlive(128);  // a = 180 × 128 / 255 = 90
  EXPECT_TRUE(UpdateAt(dimmed, 0.2, 0.2));
  EXPECT_EQ(CountWithColour(2, 0x78000000), 1u) << "the shadow does not follow the level";
  EXPECT_EQ(CountWithColour(5, 0x36F01414), 2u + 2u);  // trunc(90 × 0.6) = 54
}

TEST_F(FxTrapMarker, LevelZeroSpawnsNothingAndALaterLevelResumes) {
  CTrap marker(kCell, 0xB4F01414, true, false, 1.0f);
  marker.SetAlive(0);
  EXPECT_TRUE(UpdateAt(marker, 2.0, 2.0));
  EXPECT_TRUE(Billboards(2).empty());
  EXPECT_TRUE(Billboards(5).empty());
  // The two seconds spent at level 0 are not made up. The next 0.1 s yields two quads on layer 5,
  // where a backlog would yield dozens.
  marker.SetAlive(255);
  EXPECT_TRUE(UpdateAt(marker, 2.1, 0.1));
  EXPECT_EQ(Billboards(5).size(), 2u);
}

TEST_F(FxTrapMarker, ColourWithoutRgbDrawsWhiteOnTheAddingLayerWithAFainterShadow) {
  CTrap marker(kCell, 0x78000000, false, false, 1.0f);
  // The layer was chosen from the constructor's colour, whose RGB is zero. This colour has RGB and
  // still leaves the marker on layer 6.
  marker.SetColor(0x80102030);
  EXPECT_EQ(marker.layer, 6) << "a later colour keeps the layer";
  marker.SetColor(0x78FFFFFF);
  EXPECT_TRUE(UpdateAt(marker, 0.2, 0.2));
  // The shadow's alpha is 0x3C = 60, half the 0x78 = 120 of the markers on layer 5 above. The
  // parts on layer 6 keep the usual share: trunc(120 × 0.6) = 72 = 0x48.
  EXPECT_EQ(CountWithColour(2, 0x3C000000), 1u);
  EXPECT_EQ(CountWithColour(6, 0x48FFFFFF), 2u + 2u);
  EXPECT_TRUE(Billboards(5).empty());
}

using FxTrapMarkerDevice = effect_census::EffectLibraryDeviceTest;

TEST_F(FxTrapMarkerDevice, PillarRaisesTwoDomesOnItsFirstFrameThenTwoEveryHalfSecond) {
  CTrap marker(kCell, 0x64FFFFFF, false, true, 1.0f);
  EXPECT_TRUE(UpdateAt(marker, 1.0 / 60.0, 1.0 / 60.0));
  std::vector<CEffectModel*> domes = ListedEffects<CEffectModel>();
  ASSERT_EQ(domes.size(), 2u);
  // The marker's alpha 0x64 is 100, and 100 × 0.6 = 60 = 0x3C. The second colour is the same white
  // at alpha 0.
  EXPECT_EQ(domes[0]->start.colourA, 0x3CFFFFFFu);
  EXPECT_EQ(domes[0]->start.colourB, 0x00FFFFFFu);
  EXPECT_FALSE(domes[0]->depthTest);
  EXPECT_EQ(domes[1]->windowTrack.p[1], 1.4f);
  EXPECT_EQ(CountWithColour(5, 0x1EFFFFFF), 0u) << "no sparkles on a pillar";
  // The steps join up (1/60, then 0.45 - 1/60, then 0.1), so elapsed time and step agree on where
  // each update began. This one stops short of 0.5 s and adds no dome; the next crosses it and
  // adds two.
  EXPECT_TRUE(UpdateAt(marker, 0.45, 0.45 - 1.0 / 60.0));
  EXPECT_EQ(ListedEffects<CEffectModel>().size(), 2u);
  EXPECT_TRUE(UpdateAt(marker, 0.55, 0.1));
  EXPECT_EQ(ListedEffects<CEffectModel>().size(), 4u);
}

struct heard_t {
  std::string name;
  int volume;
  double delay;
  bool operator==(const heard_t&) const = default;
};

TEST_F(FxTrapMarker, CharmCardsLandAfterTheLastCardAndStrongOnesRest) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  std::vector<heard_t> heard;
  set_effect_sound_observer([&](const char* name, int volume, double delay) { heard.push_back({name, volume, delay}); });
  SEffectRequest request;
  request.id = 660;
  request.position = kCell;
  request.scale = 1.0f;
  request.variant = 2;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const std::vector<heard_t> weak = {{"ef037", 100, 0.0}, {"ef906", 90, 0.16 + 0.7}, {"se023", 100, 0.16 + 0.7}};
  EXPECT_EQ(heard, weak);
  EXPECT_EQ(CountWithColour(2, 0xFF5A5AFF), 3u + 3u);  // thrown, then falling
  EXPECT_TRUE(Billboards(5).empty());

  effect_test::ResetEffectEngine();
  heard.clear();
  request.id = 658;
  // Even with variant 9 this id throws a single card, and its landing sounds stay at 0.7 s with
  // nothing added for further cards.
  request.variant = 9;
  request.param1 = SEffectParam::FromFloat(1.0f);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const std::vector<heard_t> strong = {{"ef037", 100, 0.0}, {"ef906", 90, 0.7}, {"ef014", 100, 0.7}};
  EXPECT_EQ(heard, strong);
  EXPECT_EQ(CountWithColour(2, 0xFFFFFFFF), 2u);  // thrown and resting
  EXPECT_EQ(CountWithColour(2, 0x80FFFFFF), 1u);  // the glow
  ASSERT_EQ(Billboards(5).size(), 2u);
  // A negative elapsed time is a wait: this quad starts 0.78 s after the throw, 0.08 s behind the
  // landing sounds. The size check above must stop the test first if there is no second quad to
  // index.
  EXPECT_DOUBLE_EQ(Billboards(5)[1]->elapsed, -0.78);
}

}  // namespace
