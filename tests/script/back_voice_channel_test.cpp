/*
 * Drives a background voice channel through random choice, repetition, fading and stopping. The
 * playback tests fill `pool`, set `active` to 1 and pass elapsed seconds to Update, whose first
 * 0.5 seconds are enough to start a voice. A voice that has to give way moves from `current` to
 * `fading`, where it plays on until its factor reaches 0. The four constructor numbers seed the
 * generator, which makes the draws repeatable.
 */
#include "script/voice/back_voice_channel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device/sound/ds_sound.h"
#include "platform/sound/sound_codes.h"
#include "script/scenario_state.h"
#include "script/voice/voice_player.h"
#include "tests/script/scenario_sound_fixture.h"

namespace {

class BackVoiceTest : public script_test::ScenarioSoundTest {
 protected:
  void SetUp() override {
    ScenarioSoundTest::SetUp();
    // The playable voices. Xx9998, used further down, is not among them.
    for (const char* name : {"La0001", "La0002", "La0003", "Vt0001"}) WriteVoice(name, 80000);
  }
  static void Mute(bool on) {
    scenario_settings_links_t links;
    // Captured by value, because the link is called after this function has returned.
    links.back_mute = [on] { return on; };
    SetScenarioSettingsLinks(std::move(links));
  }
  // Stops the buffer behind the channel's back: `current` stays set until an Update next looks at
  // it. There must be a current voice.
  static void Finish(BackVoiceChannel& channel) { channel.current->buffer()->Stop(); }
  static bool Playing(DSSound* sound) { return sound->GetStatus() & platform::sound::DSBSTATUS_PLAYING; }
};

TEST_F(BackVoiceTest, XorshiftFollowsMarsagliasStep) {
  BackVoiceChannel channel(123456789, 362436069, 521288629, 88675123);
  // One step computes t = x ^ (x << 11) and returns w ^ (w >> 19) ^ t ^ (t >> 8), with the state
  // words moved along by one.
  EXPECT_EQ(channel.NextRandom(), 3701687786u);
  EXPECT_EQ(channel.NextRandom(), 458299110u);
}

TEST_F(BackVoiceTest, SixDrawsPlayEachOfThreeTwice) {
  BackVoiceChannel channel(1, 2, 3, 4);
  channel.pool = {{"La0001", 100}, {"La0002", 100}, {"La0003", 100}};
  channel.active = 1;
  std::map<std::string, int> counts;
  std::vector<std::string> order;
  for (int draw = 0; draw < 6; ++draw) {
    channel.Update(0.5);
    ASSERT_TRUE(channel.current) << draw;
    ++counts[channel.current_speaker];
    order.push_back(channel.current_speaker);
    EXPECT_EQ(channel.current->group, kVoiceSoundGroup);
    EXPECT_STREQ(channel.current->name(), channel.current_speaker.c_str());
    // Without this the voice would still be playing at the next Update and would be counted again
    // instead of a new draw.
    Finish(channel);
  }
  // Draws take from the bag without putting back, so six draws from three candidates give each one
  // twice in whatever order.
  EXPECT_EQ(counts, (std::map<std::string, int>{{"La0001", 2}, {"La0002", 2}, {"La0003", 2}}));
  EXPECT_TRUE(channel.bag.empty());
  // The same seed gives the same order.
  BackVoiceChannel again(1, 2, 3, 4);
  again.pool = channel.pool;
  again.active = 1;
  for (const std::string& expected : order) {
    again.Update(0.5);
    ASSERT_TRUE(again.current);
    EXPECT_EQ(again.current_speaker, expected);
    Finish(again);
  }
}

TEST_F(BackVoiceTest, OneCandidatePlaysAgainAfterEachEnd) {
  BackVoiceChannel channel(1, 2, 3, 4);
  channel.pool = {{"La0001", 50}};
  channel.active = 1;
  channel.Update(0.5);
  ASSERT_TRUE(channel.current);
  EXPECT_EQ(channel.current->channelVolume, 50);
  DSSound* first = channel.current.get();
  channel.Update(0.5);
  EXPECT_EQ(channel.current.get(), first);  // still playing: no new draw
  Finish(channel);
  // The look above restarted the interval: 0.4 + 0.1 seconds reach the next one at 0.5.
  channel.Update(0.4);  // not yet time to look
  EXPECT_EQ(channel.current.get(), first);
  channel.Update(0.1);
  ASSERT_TRUE(channel.current);
  EXPECT_TRUE(Playing(channel.current.get()));
}

TEST_F(BackVoiceTest, MuteFadesTheVoiceOutOverHalfASecond) {
  BackVoiceChannel channel(1, 2, 3, 4);
  channel.pool = {{"La0001", 100}};
  channel.active = 1;
  channel.Update(0.5);
  DSSound* sound = channel.current.get();
  Mute(true);
  channel.Update(0.5);
  EXPECT_FALSE(channel.current);
  ASSERT_EQ(channel.fading.size(), 1u);
  // The Update that notices the mute only moves the voice over; its factor first falls in the next
  // one.
  EXPECT_EQ(channel.fading.front().second, 1.0);
  // The factor loses 2 per second, so 0.125 seconds take it from 1.0 to 0.75.
  channel.Update(0.125);
  EXPECT_DOUBLE_EQ(channel.fading.front().second, 0.75);
  EXPECT_TRUE(Playing(sound));
  channel.Update(0.125);
  channel.Update(0.25);  // factor reaches 0: stopped and gone
  EXPECT_TRUE(channel.fading.empty());
  channel.Update(0.5);
  EXPECT_FALSE(channel.current);  // no new voice while muted
}

TEST_F(BackVoiceTest, ForegroundVoiceOfTheSameSpeakerOrNoSpeakerFadesTheBackground) {
  struct Case {
    const char* foreground;
    bool tagged;
    bool fades;
  };
  // La0001 plays in the background. La0002 fades it with or without the tag, while Vt0001 leaves
  // it playing.
  const Case cases[] = {{"La0002", false, true}, {"La0002", true, true}, {"Vt0001", false, false}};
  for (const Case& c : cases) {
    BackVoiceChannel channel(1, 2, 3, 4);
    channel.pool = {{"La0001", 100}};
    channel.active = 1;
    channel.Update(0.5);
    ASSERT_TRUE(channel.current);
    g_VoiceReplayTagging = c.tagged;
    ASSERT_TRUE(PlayVoice(c.foreground));
    // The tag is global, so it is set only around the call that reads it.
    g_VoiceReplayTagging = false;
    channel.Update(0.5);
    EXPECT_EQ(!channel.current, c.fades) << c.foreground << c.tagged;
    EXPECT_EQ(channel.fading.size(), c.fades ? 1u : 0u);
    // A foreground voice left playing would disturb the next case.
    StopAllVoices();
  }
}

TEST_F(BackVoiceTest, NothingToPlayRetriesAfterFiveSeconds) {
  BackVoiceChannel channel(1, 2, 3, 4);
  // Neither entry gives a sound, the second although La0001 itself exists. The wait then becomes 5
  // seconds instead of the usual 0.5.
  channel.pool = {{"Xx9998", 100}, {"*La0001", 100}};
  channel.active = 1;
  channel.Update(0.5);
  EXPECT_FALSE(channel.current);
  EXPECT_EQ(channel.timer, 5.0);
  channel.Update(4.9);
  EXPECT_NEAR(channel.timer, 0.1, 1e-9);
}

TEST_F(BackVoiceTest, StopFadesAndResetStopsAtOnce) {
  BackVoiceChannel channel(1, 2, 3, 4);
  channel.pool = {{"La0001", 100}, {"La0002", 100}};
  channel.active = 1;
  channel.Update(0.5);
  ASSERT_TRUE(channel.current);
  DSSound* sound = channel.current.get();
  channel.Stop();
  EXPECT_TRUE(channel.pool.empty());
  EXPECT_TRUE(channel.bag.empty());
  EXPECT_EQ(channel.active, 0);
  ASSERT_EQ(channel.fading.size(), 1u);
  EXPECT_TRUE(Playing(sound));
  // `sound` must not be used after this, as the channel has let go of it.
  channel.Reset();
  EXPECT_TRUE(channel.fading.empty());
  EXPECT_TRUE(channel.current_speaker.empty());
}

}  // namespace
