// What every arm of the dispatcher follows: its sound volumes and size-gated sounds, the
// attached group it may force, the sizes that stand in for a scale of 0, colour variants and
// parameters given as whole floats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/attached_group_scope.h"
#include "effect/effect_list.h"
#include "effect/effect_sound.h"
#include "effect/effect_update.h"
#include "tests/effect/recording_sound_player.h"

namespace {

using namespace efEffect;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::Field;

// Writes a short tone for each of the five cues that these tests play, before the base fixture
// sets up its recording player.
class ArmSoundTest : public effect_test::RecordingSoundTest {
 protected:
  void SetUp() override {
    for (const char* name : {"ef930b", "ef906", "ef014", "ef704", "ef703"}) {
      program_.write(std::string("sound/") + name + ".wav", effect_test::ToneWav());
    }
    RecordingSoundTest::SetUp();
  }
};

// Matches on the end of the path, so the folder the program runs from does not matter. The leading
// "sound\" makes the whole file name count, not just its tail.
auto PlayedAs(const char* name, int32_t volume) {
  return AllOf(Field(&effect_test::played_t::path, EndsWith(std::string("sound\\") + name + ".wav")),
               Field(&effect_test::played_t::volume, volume));
}

}  // namespace

// The volume depends on the id and the cue together. ef906 is 10 dB down for 658 and 660 but full
// for their neighbours 657 and 661, 658 plays ef014 at full volume, and ef930b is 5 dB down for
// 413 but not for 463.
TEST_F(ArmSoundTest, ArmsPlayAtFullVolumeButForTheTwoQuieterCues) {
  struct Case {
    int32_t id;
    const char* name;
    int32_t volume;  // hundredths of a decibel below full
  };
  const Case cases[] = {
      {413, "ef930b", -500}, {463, "ef930b", 0}, {658, "ef906", -1000}, {660, "ef906", -1000},
      {661, "ef906", 0},     {657, "ef906", 0},  {658, "ef014", 0},     {177, "ef906", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.name);
    ClearEffectSounds();
    // The result is 0 for a sound played at once; a delayed one returns 1, as the next test shows.
    ASSERT_EQ(PlayArmSound(c.id, c.name), 0);
    EXPECT_THAT(Played().back(), PlayedAs(c.name, c.volume));
  }
}

// The delay of 0.25 s is counted by UpdateEffects: after 0.0 and 0.2 the sound still waits, and
// 0.1 more brings it to 0.3 and starts it. The quieter volume is chosen from the id when the sound
// is requested and must survive the wait.
TEST_F(ArmSoundTest, ADelayedArmSoundWaitsAndKeepsItsVolume) {
  EXPECT_EQ(PlayArmSound(659, "ef906", 0.25), 1);
  EXPECT_TRUE(Played().empty());
  UpdateEffects(0.0);
  UpdateEffects(0.2);
  EXPECT_TRUE(Played().empty());
  UpdateEffects(0.1);
  EXPECT_THAT(Played(), ElementsAre(PlayedAs("ef906", -1000)));
}

TEST_F(ArmSoundTest, LargeFiresAddTheirSoundsFromScaleFiveAndSeven) {
  struct Case {
    float scale;
    size_t sounds;
  };
  // Both thresholds are inclusive: 4.99 gives nothing, 5.0 the first sound, 7.0 both. Larger
  // scales add no more.
  const Case cases[] = {{4.99f, 0}, {5.0f, 1}, {6.99f, 1}, {7.0f, 2}, {100.0f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // The number of sounds is compared exactly, so every case has to start from an empty
    // recording; the player is set up anew for that.
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    ClearEffectSounds();
    PlaySizeSounds(60, c.scale);
    const std::vector<effect_test::played_t> played = Played();
    ASSERT_EQ(played.size(), c.sounds);
    if (c.sounds > 0) {
      EXPECT_THAT(played[0], PlayedAs("ef704", 0));
    }
    if (c.sounds > 1) {
      EXPECT_THAT(played[1], PlayedAs("ef703", 0));
    }
  }
}

// The scope does not put the caller's value back: it sets the flag on entry and clears it on exit,
// so a caller that had it set finds it false afterwards. Code after such a scope must not count on
// the earlier value.
TEST(ArmValuesTest, AttachedGroupArmsSetTheFlagForTheirEffectsAndClearItAfter) {
  for (bool caller_flag : {false, true}) {
    SCOPED_TRACE(caller_flag);
    EffectInheritFlag = caller_flag;
    {
      attached_group_scope_t attached;
      EXPECT_TRUE(EffectInheritFlag);
    }
    EXPECT_FALSE(EffectInheritFlag);
  }
}

TEST(ArmValuesTest, AScaleOfZeroTakesTheIdsOwnSize) {
  struct Case {
    int32_t id;
    float scale;
    float used;
  };
  // The test for zero is exact: -0.0 equals 0 and is replaced, while 1e-30 is kept. Ids without a
  // size of their own, such as 1, keep the 0, and 631 shows that the ids from 629 to 633 are not
  // one range.
  const Case cases[] = {
      {63, 0.0f, 5.0f},  {64, 0.0f, 5.0f},  {633, 0.0f, 5.0f},  {601, 0.0f, 6.0f}, {629, 0.0f, 6.0f},
      {630, 0.0f, 6.0f}, {602, 0.0f, 7.0f}, {632, 0.0f, 7.0f},  {672, 0.0f, 3.0f}, {672, -0.0f, 3.0f},
      {63, 0.5f, 0.5f},  {1, 0.0f, 0.0f},   {631, 0.0f, 0.0f},  {672, 1e-30f, 1e-30f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.scale);
    EXPECT_EQ(ScaleForZero(c.id, c.scale), c.used);
  }
}

// Variants count from 1, so variant 1 is element 0 and variant 3 element 2. Both 0 and 4 fall
// outside, and INT_MIN is included because subtracting 1 from it would overflow.
TEST(ArmValuesTest, VariantsOneToNPickAColourAndOthersKeepTheDefault) {
  constexpr uint32_t kColours[] = {0xFF000001, 0xFF000002, 0xFF000003};
  EXPECT_EQ(PickVariant(1, kColours, 0xFFFFFFFFu), 0xFF000001u);
  EXPECT_EQ(PickVariant(3, kColours, 0xFFFFFFFFu), 0xFF000003u);
  for (int32_t variant : {0, 4, -1, INT_MIN, INT_MAX}) {
    EXPECT_EQ(PickVariant(variant, kColours, 0xFFFFFFFFu), 0xFFFFFFFFu) << variant;
  }
}

// Fractions are cut towards zero, so 3.99 gives 3 and -2.5 gives -2. For NaN, infinity and values
// beyond the int32 range a plain C++ cast is undefined; the result is fixed here as INT_MIN, which
// is what the x86 conversion instruction returns.
TEST(ArmValuesTest, WholeFloatParametersAreTruncatedAndOutOfRangeGivesTheProcessorsValue) {
  struct Case {
    float value;
    int32_t whole;
  };
  const Case cases[] = {
      {3.0f, 3}, {3.99f, 3}, {-2.5f, -2}, {0.0f, 0}, {3e9f, INT_MIN}, {-3e9f, INT_MIN},
      {std::numeric_limits<float>::quiet_NaN(), INT_MIN}, {std::numeric_limits<float>::infinity(), INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeParam(SEffectParam::FromFloat(c.value)), c.whole) << c.value;
  }
}
