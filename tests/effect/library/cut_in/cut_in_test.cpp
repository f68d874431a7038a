// Cut-in pictures without a device: the picture names and their safe forms, the fly-through's
// end and a still cut-in's endless life, the trail's shift count per update, and what each id
// starts (group, mirroring, sounds).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/cut_in/cut_in.h"
#include "effect/library/cut_in/cut_in_names.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

// Checks cut-ins at three levels: the name functions alone, single pictures updated by hand, and
// whole effects started by id through the arm table. Hand-made pictures get their elapsed time and
// step from UpdateAt, so each row can pick the exact moment. Started ones are found again in the
// effect list, and their sounds arrive through an observer that the fixture sets before each test
// and removes afterwards. Sounds are compared as name and delay pairs.
struct sound_t {
  std::string name;
  double delay;
  bool operator==(const sound_t&) const = default;
};

class FxCutIn : public EffectLibraryTest {
 protected:
  void SetUp() override {
    EffectLibraryTest::SetUp();
    // The observer copies the name into a string, so the record does not depend on how long the
    // caller's pointer lives. The int argument is ignored.
    set_effect_sound_observer([this](const char* name, int, double delay) { sounds_.push_back({name, delay}); });
  }
  void TearDown() override {
    // The observer holds this fixture's address, so it must be gone before the fixture is
    // destroyed; a later sound would otherwise write into a dead object.
    set_effect_sound_observer({});
    EffectLibraryTest::TearDown();
  }

  static CCutIn* Still() {
    // Position and size have unequal components, so a swapped x and y shows up in the checks. The
    // result is a raw pointer that the tests below do not delete.
    return std::make_unique<CCutIn>(7, -1, 0, 1.0f, D3DXVECTOR3(3.0f, -4.0f, 0.0f), D3DXVECTOR2(0.5f, 0.25f), false,
                                    false)
        .release();
  }

  std::vector<sound_t> sounds_;
};

// A variant of -1 gives "cut" and at least three digits; from 0 up it gives "cutin", at least two
// digits and a letter counted from 'a', so 5 with 1 becomes cutin05b. The padding is only a
// minimum: 1234 keeps its four digits.
TEST(FxCutInNames, PicturesAreNamedByNumberAndVariantLetter) {
  const struct {
    int picture;
    int variant;
    const char* name;
  } rows[] = {
      {7, -1, "effect\\cut007"},          {1234, -1, "effect\\cut1234"},      {5, 1, "effect\\cutin05b"},
      {123, 0, "effect\\cutin123a"},      {1000, 2, "effect\\cutin1000c"},    {10, -1, "effect\\cut010"},
      // Safe forms: the letter stops at 'z', numbers below 0 count as 0, any int fits.
      {5, 25, "effect\\cutin05z"},        {5, 26, "effect\\cutin05z"},        {5, INT_MAX, "effect\\cutin05z"},
      {-1, -1, "effect\\cut000"},         {-3, 0, "effect\\cutin00a"},        {INT_MIN, -1, "effect\\cut000"},
      {INT_MAX, -1, "effect\\cut2147483647"}, {INT_MAX, 3, "effect\\cutin2147483647d"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CutInPictureName(row.picture, row.variant), row.name) << row.picture << " " << row.variant;
  }
  // A second picture with no variant takes 'a' rather than the character before it.
  EXPECT_EQ(CutInSecondPictureName(3, -1), "effect\\cutin03a");
  EXPECT_EQ(CutInSecondPictureName(12, 4), "effect\\cutin12e");
}

TEST_F(FxCutIn, FlyThroughEndsAtItsScriptsEndAndAStillPictureNever) {
  auto* fly = std::make_unique<CCutIn>(10, -1, 0, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR2(1.0f, 1.0f),
                                       false, false)
                  .release();
  const std::unique_ptr<CCutIn> owned(fly);
  EXPECT_EQ(fly->first_offset, D3DXVECTOR2(-20.0f, 110.0f));
  EXPECT_TRUE(UpdateAt(*fly, 1.0, 0.0));
  // This time and the one three lines down differ by 2e-10 and pin the end just past 1.8 seconds,
  // so a change to the comparison's tolerance fails here.
  EXPECT_TRUE(UpdateAt(*fly, 1.8000000098, 0.0));
  EXPECT_EQ(fly->flash, 1.0f);
  EXPECT_FALSE(UpdateAt(*fly, 1.8000000100, 0.0));

  CCutIn* still = Still();
  // One step of a million seconds, then a step at a time of 1e12: neither a long step nor great
  // age may end a still picture.
  EXPECT_TRUE(UpdateAt(*still, 1.0e6, 1.0e6));
  EXPECT_TRUE(UpdateAt(*still, 1.0e12, 0.5));
  // Slot 9 is the oldest one that shifts, so it shows that the trail still holds the picture's own
  // place after those steps.
  EXPECT_EQ(still->first_trail_pos[9], D3DXVECTOR3(3.0f, -4.0f, 0.0f));
  EXPECT_EQ(still->first_trail_size[9], D3DXVECTOR2(0.5f, 0.25f));
  EXPECT_EQ(still->flash, 0.0f);
}

TEST_F(FxCutIn, TheTrailShiftsOncePerIntervalTheUpdateCrosses) {
  const struct {
    double from, to;
    int shifts;
  } rows[] = {{0.5, 0.75, 4}, {0.5, 0.5, 0}, {0.0, 0.06, 0}, {0.06, 0.07, 1}, {0.0, 100.0, 9}};
  // Shifts follow the boundaries crossed by the elapsed time, not the length of the step: 0.0 to
  // 0.06 crosses none, while the much shorter 0.06 to 0.07 crosses one. The last row crosses far
  // more than nine, but nine shifts already fill slots 0 to 9 with slot 0's value.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.to);
    CCutIn* cut = Still();
    // Each slot is marked with its own index, so the value found later tells which slot it came
    // from.
    for (int i = 0; i < CCutIn::kTrailSlots; ++i) cut->first_trail_pos[i].x = static_cast<float>(i);
    UpdateAt(*cut, row.to, row.to - row.from);
    // After n shifts slot i holds what slot i - n held; slot 0 stays.
    for (int i = 0; i < 10; ++i) {
      // After 4 shifts slot 6 holds 2, and slots 0 to 4 hold 0.
      EXPECT_EQ(cut->first_trail_pos[i].x, static_cast<float>(std::max(0, i - row.shifts))) << i;
    }
    // Slot 10 lies outside the shifted range and must keep its mark, even in the row with nine
    // shifts.
    EXPECT_EQ(cut->first_trail_pos[10].x, 10.0f);
  }
}

TEST_F(FxCutIn, IdsStartTheirPictureInTheirGroupWithTheirSounds) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const struct {
    int32_t id;
    // Among these rows only 670 and 406 are mirrored, both at -1.0. At -0.9 id 406 stays
    // unmirrored, and 557 does so even at -1.0.
    float facing;
    uint32_t group;
    bool mirrored;
    std::vector<sound_t> sounds;
  } rows[] = {
      {557, -1.0f, kEffectBaseGroup, false, {{"ef720", 0.0}}},
      {558, 0.0f, kEffectBaseGroup, false, {{"ef720", 0.0}}},
      {559, 0.0f, kEffectBaseGroup, false, {{"ef720", 0.0}}},
      {670, -1.0f, kEffectAttachedGroup, true, {{"ef720", 0.0}}},
      {406, -0.9f, kEffectAttachedGroup, false, {{"ef720", 0.0}}},
      {406, -1.0f, kEffectAttachedGroup, true, {{"ef720", 0.0}}},
      {603, -0.5f, kEffectAttachedGroup, false, {{"ef70z2", 0.0}, {"ef906", 0.9}, {"ef907", 0.9}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    // Empties the list so that the count of one below covers this row's cut-in only.
    effect_test::ResetEffectEngine();
    sounds_.clear();
    SEffectRequest request;
    request.id = row.id;
    request.direction.x = row.facing;
    request.param1 = SEffectParam::FromFloat(12.9f);
    request.param2 = SEffectParam::FromFloat(2.0f);
    // The dispatch returns null although a picture was started, so the test has to look for it in
    // the effect list.
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    // The inherit flag is global, so one left set would outlast this dispatch.
    EXPECT_FALSE(EffectInheritFlag);
    const std::vector<CCutIn*> cuts = ListedEffects<CCutIn>();
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0]->layer, 8);
    EXPECT_EQ(cuts[0]->updateMask, row.group);
    EXPECT_EQ(cuts[0]->mirrored, row.mirrored);
    // Key times are present for 557 alone among these ids.
    EXPECT_EQ(cuts[0]->key_times.empty(), row.id != 557);
    // The whole lists are compared, so an extra sound, a different order or a different delay
    // fails too.
    EXPECT_EQ(sounds_, row.sounds);
  }
}

TEST_F(FxCutIn, ArmsRegisterOnce) {
  CEffectArmTable arms;
  // Uses the cut-in family's own registration on an empty table, where the test above registers
  // the whole library.
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterCutInArms, arms));
}

}  // namespace
