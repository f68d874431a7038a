/*
 * Checks how a voice name leads to a speaker row, a volume and a playing sound, through the global
 * speaker table, the stored voice values and the list of playing voices. Tests store values first
 * and then either call ReadSpeakerVoiceStates or let the first use of a row read them. Some set
 * the table or the global flags directly to isolate one step. Rows 0, 1 and 2 hold the MENS,
 * TALVEN and LADIES values, and names starting with Vt and La use rows 1 and 2.
 */
#include "script/voice/voice_player.h"

#include <gtest/gtest.h>

#include <string>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_volume.h"
#include "platform/sound/volume_scale.h"
#include "script/system_flags.h"
#include "script/voice/speaker_voice_state.h"
#include "tests/script/scenario_sound_fixture.h"

namespace {

using script_test::ScenarioSoundTest;

class VoicePlayerTest : public ScenarioSoundTest {};

TEST_F(VoicePlayerTest, VolumeOfANameFollowsItsSpeakerAndTheSwitches) {
  StoreVoiceValue("male", 0);
  StoreVoiceValue("female", 0);
  // This level belongs to the Vt speaker. It is hidden while the female group is off and comes
  // back unchanged as 50 once the group is on.
  StoreVoiceValue("TALVEN", 50);
  ReadSpeakerVoiceStates();
  struct Case {
    const char* name;
    int volume;
  };
  const Case cases[] = {
      {"_Vt0001", 100},  // underscore: whatever the switches
      {"Me0001", 0},     // male group off
      {"me0001", 0},     // the same row, case ignored
      {"Vt0001", 0},     // female group off
      {"*Xy", 0},        // star: end row is male, and the star silences anyway
      {"", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetVoiceVolume(c.name, false), c.volume) << (c.name ? c.name : "null");

  StoreVoiceValue("female", 1);
  // The table must be read again for the changed switch to count. The star still gives 0
  // afterwards, so it does not depend on the group.
  ReadSpeakerVoiceStates();
  EXPECT_EQ(GetVoiceVolume("Vt0001", false), 50);
  EXPECT_EQ(GetVoiceVolume("*Vt0001", false), 0);
}

TEST_F(VoicePlayerTest, NameWithoutPrefixUsesTheEndRowAndWritesItsState) {
  // -1 means nothing is stored yet, so the 100 found below was written by the volume query itself.
  EXPECT_EQ(StoredVoiceValue(""), -1);
  EXPECT_EQ(GetVoiceVolume("Zz0001", false), 100);
  EXPECT_EQ(StoredVoiceValue(""), 100);  // the key's default value
  EXPECT_EQ(g_SpeakerVoiceStates[kEndSpeakerRow].not_read, 0);

  // The end row's group is "male".
  ResetSpeakerVoiceStatesForTest();
  StoreVoiceValue("male", 0);
  // The volume is 0, yet the word written keeps its level of 100 beside the group bit, so
  // switching the group on again loses no setting.
  EXPECT_EQ(GetVoiceVolume("Zz0001", false), 0);
  EXPECT_EQ(StoredVoiceValue(""), 100 | kSpeakerGroupOff);
}

TEST_F(VoicePlayerTest, FirstUseOfAnUnreadSpeakerWritesItsDefaultWord) {
  // Passing true also records the name as the speaker's last voice, which the checks below rely
  // on.
  EXPECT_EQ(GetVoiceVolume("La0001", true), 100);
  EXPECT_EQ(StoredVoiceValue("LADIES"), 100);
  EXPECT_STREQ(GetLastVoiceOfSpeaker(2), "La0001");
  // Saving has to come before the reset, because the name is then expected from storage and not
  // from memory.
  SaveLastVoiceNames();
  ResetSpeakerVoiceStatesForTest();
  EXPECT_STREQ(GetLastVoiceOfSpeaker(2), "La0001");  // read back from "S_LADIES"
  // A speaker that has played nothing gives null, not an empty name.
  EXPECT_EQ(GetLastVoiceOfSpeaker(0), nullptr);
}

TEST_F(VoicePlayerTest, NoVolumeWhenTheVoiceSettingIsSilent) {
  velkor::sound::volume_settings_t settings;
  // A level of 0 silences ordinary names, but a name with a leading underscore still gets 100.
  settings.voice_level = [] { return 0; };
  velkor::sound::set_volume_settings(std::move(settings));
  EXPECT_EQ(GetVoiceVolume("Vt0001", false), 0);
  EXPECT_EQ(GetVoiceVolume("_Vt0001", false), 100);
}

TEST_F(VoicePlayerTest, AHalfVolumeSpeakerPlaysAtTheScaledLevel) {
  WriteVoice("Vt0001", 8000);
  SetSpeakerVoiceSetting(1036, 50, true);
  // Marks the row as read, so that playing uses the 50 set above instead of reading a row for
  // which nothing is stored.
  g_SpeakerVoiceStates[1].not_read = 0;
  ASSERT_TRUE(PlayVoice("Vt0001"));
  ASSERT_EQ(PlayingVoices().size(), 1u);
  DSSound* sound = PlayingVoices()[0];
  EXPECT_STREQ(sound->name(), "Vt0001");
  EXPECT_EQ(sound->group, kVoiceSoundGroup);
  EXPECT_EQ(sound->channelVolume, 50);
  EXPECT_EQ(sound->volume(), ScaleDSVolume(0, 0.5));
  // DirectSound volumes run from -10000 (silent) to 0 (full), so adding 10000 gives a level from 0
  // to 10000.
  EXPECT_EQ(g_CurrentVoiceLevel, 10000 + ScaleDSVolume(0, 0.5));
  EXPECT_TRUE(g_VoicePlaying);
  StopAllVoices();
  EXPECT_TRUE(PlayingVoices().empty());
  EXPECT_FALSE(g_VoicePlaying);
}

TEST_F(VoicePlayerTest, MissingVoiceFailsAndSilentVoiceSucceedsWithoutSound) {
  EXPECT_FALSE(PlayVoice("Vt9999"));
  // The file is missing here too: a silenced name succeeds before a missing file can matter.
  EXPECT_TRUE(PlayVoice("*Vt9999"));
  EXPECT_TRUE(PlayingVoices().empty());
}

TEST_F(VoicePlayerTest, SkippingGivesNoSoundForAPresentFileOnly) {
  WriteVoice("Vt0001", 800);
  g_SystemFlags[kMsgSkipFlag] = 1;
  EXPECT_TRUE(PlayVoice("Vt0001"));
  EXPECT_TRUE(PlayingVoices().empty());
  EXPECT_FALSE(PlayVoice("Vt9999"));  // a missing file is still reported
}

TEST_F(VoicePlayerTest, TaggedReplaysSurviveStopSpeakerVoices) {
  WriteVoice("La0001", 8000);
  WriteVoice("Vt0001", 8000);
  ASSERT_TRUE(PlayVoice("La0001"));
  // The flag is up for the second play only, so just the middle one of the three sounds gets the
  // "@@" prefix.
  g_VoiceReplayTagging = true;
  ASSERT_TRUE(PlayVoice("La0001"));
  g_VoiceReplayTagging = false;
  ASSERT_TRUE(PlayVoice("Vt0001"));
  ASSERT_EQ(PlayingVoices().size(), 3u);
  EXPECT_STREQ(PlayingVoices()[1]->name(), "@@La0001");

  StopSpeakerVoices("Xx0001");  // no speaker: nothing stops
  EXPECT_EQ(PlayingVoices().size(), 3u);
  // This name was never played and is in lower case: sounds are matched by speaker, ignoring case,
  // and not by full name. The tagged sound stays, and the rest keep their order.
  StopSpeakerVoices("la0002");
  ASSERT_EQ(PlayingVoices().size(), 2u);
  EXPECT_STREQ(PlayingVoices()[0]->name(), "@@La0001");
  EXPECT_STREQ(PlayingVoices()[1]->name(), "Vt0001");
}

TEST_F(VoicePlayerTest, StopBeforeNextStopsThePlayingVoicesFirst) {
  WriteVoice("La0001", 8000);
  WriteVoice("La0002", 8000);
  ASSERT_TRUE(PlayVoice("La0001"));
  g_StopVoicesBeforeNext = true;
  ASSERT_TRUE(PlayVoice("La0002"));
  ASSERT_EQ(PlayingVoices().size(), 1u);
  EXPECT_STREQ(PlayingVoices()[0]->name(), "La0002");
  // The request holds for one play: PlayVoice clears it, so later voices can overlap again.
  EXPECT_FALSE(g_StopVoicesBeforeNext);
}

TEST_F(VoicePlayerTest, VoiceTimeIsTheLengthOrTheLongestRemainingPlay) {
  WriteVoice("Vt0001", 12000);
  WriteVoice("Vt0002", 4000);
  EXPECT_DOUBLE_EQ(GetVoiceTime(nullptr), 0.0);  // nothing plays
  // 12000 written for 1.5 seconds means 8000 a second, so the other voice, with 4000, lasts 0.5
  // seconds.
  EXPECT_DOUBLE_EQ(GetVoiceTime("Vt0001"), 1.5);
  EXPECT_DOUBLE_EQ(GetVoiceTime("Vt9999"), 0.0);
  EXPECT_DOUBLE_EQ(GetVoiceTime("*Vt0001"), 0.0);
  ASSERT_TRUE(PlayVoice("Vt0002"));
  ASSERT_TRUE(PlayVoice("Vt0001"));
  // With 0.5 and 1.5 seconds playing together the answer is the longer one, not the sum of 2.0.
  EXPECT_DOUBLE_EQ(GetVoiceTime(nullptr), 1.5);
}

TEST_F(VoicePlayerTest, FindSoundByNameComparesExactly) {
  WriteVoice("Vt0001", 800);
  ASSERT_TRUE(PlayVoice("Vt0001"));
  EXPECT_EQ(FindSoundByName("Vt0001"), PlayingVoices()[0]);
  // Unlike the speaker lookup, this search respects case.
  EXPECT_EQ(FindSoundByName("vt0001"), nullptr);
}

TEST_F(VoicePlayerTest, SpeakerSettingClampsAndKeepsOtherBits) {
  StoreVoiceValue("female", 0);
  g_SpeakerVoiceStates[1].word = 0x40000 | 70;
  SetSpeakerVoiceSetting(1036, 150, false);
  // 150 is clamped to 100 and replaces the 70, false sets the voice-off bit, the stored female
  // switch adds the group bit, and the unrelated 0x40000 survives.
  EXPECT_EQ(g_SpeakerVoiceStates[1].word, 0x40000 | kSpeakerGroupOff | kSpeakerVoiceOff | 100);
  SetSpeakerVoiceSetting(1191, -5, true);
  // -5 is clamped to 0. No bit is added, since the voice is on and no male switch was stored.
  EXPECT_EQ(g_SpeakerVoiceStates[0].word, 0);
  const int before = g_SpeakerVoiceStates[2].word;
  // No speaker has this id, so the call must leave the row as it was.
  SetSpeakerVoiceSetting(4242, 10, true);
  EXPECT_EQ(g_SpeakerVoiceStates[2].word, before);
  EXPECT_EQ(StoredVoiceValue("TALVEN"), -1);  // the registry is not written here
}

TEST_F(VoicePlayerTest, StartUpReadsEveryRowAndTheGroupBits) {
  StoreVoiceValue("female", 0);
  StoreVoiceValue("MENS", 80);
  StoreVoiceValue("LADIES", 60 | kSpeakerGroupOff);
  ReadSpeakerVoiceStates();
  EXPECT_EQ(g_SpeakerVoiceStates[0].not_read, 0);
  EXPECT_EQ(g_SpeakerVoiceStates[0].word, 80);
  // Nothing is stored for this row, so it stays marked unread and holds the default 100, but the
  // group bit is applied all the same.
  EXPECT_EQ(g_SpeakerVoiceStates[1].not_read, 1);
  EXPECT_EQ(g_SpeakerVoiceStates[1].word, 100 | kSpeakerGroupOff);
  EXPECT_EQ(g_SpeakerVoiceStates[2].word, 60 | kSpeakerGroupOff);
  StoreVoiceValue("female", 1);
  ReadSpeakerVoiceStates();
  // The stored word still contains the group bit, yet the row loses it: the group switch decides,
  // not the stored copy of the bit.
  EXPECT_EQ(g_SpeakerVoiceStates[2].word, 60);
}

}  // namespace
