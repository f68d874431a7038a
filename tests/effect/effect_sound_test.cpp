// Effect sounds on the sound engine with no output: the repeat guard, the level, the delayed
// sound and its captured volume.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/effect_sound.h"
#include "effect/effect_update.h"
#include "effect/sound_effect.h"
#include "tests/effect/recording_sound_player.h"

namespace {

using namespace efEffect;
using ::testing::EndsWith;
using ::testing::HasSubstr;

class EffectSoundTest : public effect_test::RecordingSoundTest {};

using effect_test::played_t;

}  // namespace

// A return of 0 means that the sound started, and 1 that nothing started but nothing failed. The
// guard works by name, so "ping" still plays in the frame where the second "blip" is refused.
TEST_F(EffectSoundTest, ANamePlaysOnceInAFrameFromTheSoundFolder) {
  EXPECT_EQ(PlayEffectSound("blip", 100), 0);
  EXPECT_EQ(PlayEffectSound("blip", 100), 1);
  EXPECT_EQ(PlayEffectSound("ping", 100), 0);
  const std::vector<played_t> played = Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_THAT(played[0].path, EndsWith("sound\\blip.wav"));
  EXPECT_THAT(played[1].path, EndsWith("sound\\ping.wav"));
  // Both bits of 192 must be set, while the other flags are left open.
  EXPECT_EQ(played[0].flags & 192u, 192u);
}

TEST_F(EffectSoundTest, AClaimLastsUntilFramesWithTimeHaveAgedItOut) {
  ASSERT_TRUE(ClaimEffectSound("blip"));
  struct Frame {
    double dt;
    bool claimable_after;
  };
  // 0.05 s: 0.03 left after the first 0.02 s frame, 0.01 after the second, gone after the third.
  const Frame frames[] = {{0.0, false}, {0.02, false}, {0.0, false}, {0.02, false}, {0.02, true}};
  for (const Frame& f : frames) {
    UpdateEffects(f.dt);
    SCOPED_TRACE(f.dt);
    // Asking is part of the test: a refused claim must not renew the hold, or the 0.05 s would
    // never run out in frames of 0.02 s.
    const bool claimed = ClaimEffectSound("blip");
    EXPECT_EQ(claimed, f.claimable_after);
    if (claimed) break;
  }
  // The loop ends with "blip" claimed afresh, so the next claim can only succeed because clearing
  // the list also drops the claims.
  ClearEffects();
  EXPECT_TRUE(ClaimEffectSound("blip"));
}

// The two percents are multiplied first and each division by 100 drops the remainder. For 10000, 3
// and 50 that is 150 / 100 = 1, then 10000 * 1 / 100 = 100, which is 9900 below full. A percent of
// 150 gives 15000, cut to 10000, and -20 gives -2000, raised to 0.
TEST_F(EffectSoundTest, TheLevelScalesTheSettingByBothPercentsAndIsClamped) {
  struct Case {
    int setting;
    int effect_volume;
    int percent;
    int32_t volume;  // level - 10000
  };
  const Case cases[] = {
      {10000, 100, 100, 0},   {10000, 100, 150, 0},     {10000, 100, 50, -5000}, {5000, 50, 100, -7500},
      {8000, 100, 33, -7360}, {7, 100, 99, -9994},      {10000, 100, -20, -10000}, {10000, 3, 50, -9900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.effect_volume << " " << c.percent);
    // The cases share one name, so without this the repeat guard would refuse the second case.
    ClearEffectSounds();
    setting_ = c.setting;
    EffectVolume = c.effect_volume;
    ASSERT_EQ(PlayEffectSound("blip", c.percent), 0);
    EXPECT_EQ(Played().back().volume, c.volume);
  }
}

TEST_F(EffectSoundTest, NothingPlaysWhileEitherVolumeIsZero) {
  setting_ = 0;
  EXPECT_EQ(PlayEffectSound("blip", 100), 1);
  setting_ = 10000;
  EffectVolume = 0;
  // A second name is used so that a claim left by "blip" cannot be the reason for the 1.
  EXPECT_EQ(PlayEffectSound("ping", 100), 1);
  EXPECT_TRUE(Played().empty());
}

TEST_F(EffectSoundTest, AnOggIsPreferredAndAMissingSoundFails) {
  // The contents cannot be decoded, so the attempt shows itself: the call fails and the error
  // output names the .ogg file.
  program_.write("sound/both.ogg", "not a vorbis stream");
  testing::internal::CaptureStderr();
  EXPECT_LT(PlayEffectSound("both", 100), 0);
  EXPECT_LT(PlayEffectSound("none", 100), 0);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("both.ogg"));
  EXPECT_TRUE(Played().empty());
}

TEST_F(EffectSoundTest, ADelayOfZeroOrLessPlaysAtOnce) {
  for (double delay : {0.0, -1.0}) {
    ClearEffectSounds();
    const size_t before = Played().size();
    EXPECT_EQ(PlayEffectSound("blip", 100, delay), 0);
    EXPECT_EQ(Played().size(), before + 1);
    // An empty list shows that the sound was played directly and not through a waiting effect.
    EXPECT_EQ(EffectSlotCount(), 0u);
  }
}

TEST_F(EffectSoundTest, ADelayedSoundWaitsInTheListAndKeepsTheVolumeOfItsRequest) {
  EffectVolume = 50;
  // The result is 1 because nothing has started yet; the request only lists an effect that plays
  // later.
  EXPECT_EQ(PlayEffectSound("blip", 80, 0.1), 1);
  // Raising the volume now must not matter. Had the sound used 100 when it played, its level would
  // be 8000 and its volume -2000.
  EffectVolume = 100;
  ASSERT_EQ(EffectSlotCount(), 1u);
  const CEffect* waiting = EffectSlot(0);
  EXPECT_EQ(waiting->layer, 16);
  EXPECT_EQ(waiting->updateMask, kEffectBaseGroup);
  EXPECT_EQ(waiting->volume, 50);
  UpdateEffects(0.05);
  EXPECT_TRUE(Played().empty());
  // The two frames add up to 0.11 s, past the delay of 0.1 s.
  UpdateEffects(0.06);
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(Played()[0].volume, -6000);  // (10000 ((50 80) / 100)) / 100 = 4000
  EXPECT_EQ(EffectSlot(0), nullptr);
  EXPECT_EQ(EffectLayerCount(16), 0);
}

TEST_F(EffectSoundTest, DelayedRepeatsOfANamePlayOnlyWhenFarEnoughApart) {
  struct Case {
    double first_delay;
    double second_delay;
    size_t plays;
  };
  // Two delays of 0.1 s end in the same frame, where the guard lets one through. Delays of 0.1 and
  // 0.2 s are further apart than the 0.05 s hold, so both play.
  const Case cases[] = {{0.1, 0.1, 1}, {0.1, 0.2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_delay);
    // The plays are compared as an exact total, so each case has to start with none recorded.
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    effect_test::ResetEffectEngine();
    PlayEffectSound("blip", 100, c.first_delay);
    PlayEffectSound("blip", 100, c.second_delay);
    // Fifteen frames of 0.02 s cover 0.3 s, enough for the longer delay to end.
    for (int frame = 0; frame < 15; ++frame) UpdateEffects(0.02);
    EXPECT_EQ(Played().size(), c.plays);
    EXPECT_EQ(EffectLayerCount(16), 0);
  }
}

TEST_F(EffectSoundTest, ADelayedSoundOfTheAttachedGroupWaitsWhileItsGroupIsHeld) {
  EffectInheritFlag = true;
  PlayEffectSound("blip", 100, 0.05);
  EffectInheritFlag = false;
  ASSERT_EQ(EffectSlotCount(), 1u);
  EXPECT_EQ(EffectSlot(0)->updateMask, kEffectAttachedGroup);
  EffectUpdateMask = ~kEffectAttachedGroup;
  // This step is four times the delay, so only the masked group can be holding the sound back.
  UpdateEffects(0.2);
  EXPECT_TRUE(Played().empty());
  EffectUpdateMask = kEffectAllGroups;
  UpdateEffects(0.2);
  EXPECT_EQ(Played().size(), 1u);
}

TEST_F(EffectSoundTest, ADelayedSoundFinishesSilentlyWhenTheSettingIsZeroByThen) {
  PlayEffectSound("blip", 100, 0.05);
  // The setting is read when the sound plays, unlike the effect volume, which is fixed at the
  // request.
  setting_ = 0;
  UpdateEffects(0.1);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(EffectLayerCount(16), 0);
}
