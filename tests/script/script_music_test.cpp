// The scenario's music by number, its named and one-shot sounds and its background-voice sets,
// on the music player and the silent output.
#include <gtest/gtest.h>

#include <string>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/music_player.h"
#include "device/sound/sound_volume.h"
#include "lua/script_variables.h"
#include "script/scenario_state.h"
#include "script/script_music.h"
#include "script/voice/back_voice_channel.h"
#include "script/voice/back_voice_command.h"
#include "tests/script/scenario_sound_fixture.h"

namespace {

class ScriptMusicTest : public script_test::ScenarioSoundTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: it registers the program folder the files below are
    // written to and starts the engine that the music player is created on.
    ScenarioSoundTest::SetUp();
    program_.write("music/bgm01a.wav", script_test::MonoWav(8000));
    program_.write("music/bgm02a.wav", script_test::MonoWav(8000));
    program_.write("sound/door.wav", script_test::MonoWav(800));
    ASSERT_TRUE(GetMusicPlayer().Create());
  }
  void TearDown() override {
    // Sounds and the music player go before the base tear-down, which destroys the sound engine
    // under them. The globals reset in between are ones the base does not touch.
    StopScriptSounds();
    GetMusicPlayer().Destroy();
    g_ScenarioModes = {};
    g_MusicRestartMark = 0;
    g_MusicPath.clear();
    g_RecordedMusic = {};
    BackVoiceChannels().clear();
    ClearScriptVars();
    ScenarioSoundTest::TearDown();
  }
  static size_t EngineSounds() {
    // The lock is held while the engine's sound list is read, and the guard releases it on return.
    SoundLockGuard guard(g_SoundLock);
    return g_DirectSound->sounds().size();
  }
};

TEST_F(ScriptMusicTest, TheSameNumberIsIgnoredUnlessALoadMarkedARestart) {
  PlayScriptMusic(1, 1, 100);
  EXPECT_EQ(GetScriptVar("MusicNo"), 1);
  EXPECT_NE(g_MusicPath.find("bgm01a.wav"), std::string::npos) << g_MusicPath;
  EXPECT_EQ(GetMusicPlayer().paused(), 0);

  // Emptying the path makes it a probe: a call that is ignored leaves it empty, and one that
  // starts the music fills it again.
  g_MusicPath.clear();
  PlayScriptMusic(1, 1, 100);
  EXPECT_TRUE(g_MusicPath.empty());  // already playing

  // The mark lets the same number start once more and is used up by doing so. The volume of 50 is
  // a percentage of the music setting, hence half of it below.
  g_MusicRestartMark = 1;
  PlayScriptMusic(1, 1, 50);
  EXPECT_NE(g_MusicPath.find("bgm01a.wav"), std::string::npos);
  EXPECT_EQ(g_MusicRestartMark, 0);
  EXPECT_EQ(GetMusicPlayer().currentLevel(), GetMusicVolume() / 2);

  PlayScriptMusic(0, 0, 100);
  EXPECT_EQ(GetScriptVar("MusicNo"), 0);
}

TEST_F(ScriptMusicTest, AFastForwardOnlyRecordsTheMusicAndKeepsTheRestartMark) {
  g_ScenarioModes.restoring = true;
  g_MusicRestartMark = 1;
  PlayScriptMusic(2, 1, 80);
  // The later volume overwrites the 80 recorded by the play call, while number and mode stay as
  // they were.
  SetScriptMusicVolume(40, 2.0);
  EXPECT_EQ(GetScriptVar("MusicNo"), 2);
  EXPECT_TRUE(g_MusicPath.empty());
  EXPECT_EQ(g_MusicRestartMark, 1);
  EXPECT_EQ(g_RecordedMusic.number, 2);
  EXPECT_EQ(g_RecordedMusic.mode, 1);
  EXPECT_EQ(g_RecordedMusic.volume, 40);
  StopScriptMusic();
  EXPECT_EQ(g_RecordedMusic.number, 0);
  EXPECT_EQ(GetScriptVar("MusicNo"), 0);
  EXPECT_FALSE(GetMusicPlayer().running());
}

TEST_F(ScriptMusicTest, NamedLoopsAreListedReplacedAndStoppedByName) {
  // Counts are compared with this starting value, so sounds that the engine already holds do not
  // matter.
  const size_t before = EngineSounds();
  PlayScriptSound("door", "rain", 100, -1);
  ASSERT_EQ(ScriptSoundList().size(), 1u);
  EXPECT_EQ(EngineSounds(), before + 1);
  // The new sound takes the place of the old one under the same name: the list and the engine both
  // keep their size, and only the volume shows the change.
  PlayScriptSound("door", "rain", 50, -1);  // replaces the first
  ASSERT_EQ(ScriptSoundList().size(), 1u);
  EXPECT_EQ(ScriptSoundList().front().volume, 50);
  EXPECT_EQ(EngineSounds(), before + 1);
  PlayScriptSound("door", "wind", 100, 1);
  EXPECT_EQ(ScriptSoundList().size(), 2u);
  StopScriptSound("rain");
  ASSERT_EQ(ScriptSoundList().size(), 1u);
  EXPECT_EQ(ScriptSoundList().front().name, "wind");
  // An empty name stops all the listed sounds, here the remaining "wind", and the engine is back
  // at its first count.
  StopScriptSound("");
  EXPECT_TRUE(ScriptSoundList().empty());
  EXPECT_EQ(EngineSounds(), before);
}

TEST_F(ScriptMusicTest, APauseStopsTheListedLoopsAndTheResumePlaysThemLoopedAgain) {
  PlayScriptSound("door", "rain", 100, -1);
  PlayScriptSound("door", "wind", 100, 1);
  ASSERT_EQ(ScriptSoundList().size(), 2u);
  // Both bits are compared together, so a sound that plays once without looping would fail. The
  // two records were started with different last arguments, -1 and 1, and both must loop.
  constexpr uint32_t kLooping = platform::sound::DSBSTATUS_PLAYING | platform::sound::DSBSTATUS_LOOPING;
  const auto status_of = [](const ScriptSound& record) { return record.sound->GetStatus() & kLooping; };
  for (const ScriptSound& record : ScriptSoundList())
    EXPECT_EQ(status_of(record), kLooping) << record.name;

  PauseScriptSounds(true);
  ASSERT_EQ(ScriptSoundList().size(), 2u) << "a pause keeps the sounds for the resume";
  for (const ScriptSound& record : ScriptSoundList()) EXPECT_EQ(status_of(record), 0u) << record.name;

  PauseScriptSounds(false);
  for (const ScriptSound& record : ScriptSoundList())
    EXPECT_EQ(status_of(record), kLooping) << record.name;
}

TEST_F(ScriptMusicTest, MutedEffectsOneShotsInAFastForwardAndNamesOutsideTheDataPlayNothing) {
  const size_t before = EngineSounds();
  // Without a name the sound reaches the engine but not the list, even though -1 made a named one
  // loop. It stays in the engine's count, which is why the later checks expect before + 1.
  PlayScriptSound("door", "", 100, -1);  // unnamed: once
  EXPECT_TRUE(ScriptSoundList().empty());
  EXPECT_EQ(EngineSounds(), before + 1);

  g_ScenarioModes.restoring = true;
  PlayScriptSound("door", "", 100, 0);
  EXPECT_EQ(EngineSounds(), before + 1);
  g_ScenarioModes.restoring = false;

  // The name leads out of the data folder, so nothing is listed although it has a name and asks to
  // loop.
  PlayScriptSound("..\\..\\door", "x", 100, 1);
  EXPECT_TRUE(ScriptSoundList().empty());

  velkor::sound::volume_settings_t muted;
  // With an effect level of zero the sound is not even created, so a muted loop leaves no record
  // behind.
  muted.sound_level = [] { return 0; };
  velkor::sound::set_volume_settings(muted);
  PlayScriptSound("door", "rain", 100, 1);
  EXPECT_TRUE(ScriptSoundList().empty());
  EXPECT_EQ(EngineSounds(), before + 1);
}

TEST_F(ScriptMusicTest, BackVoiceSetsSkipEmptyNamesAndIgnoreChannelZero) {
  // Entries not written here are null, and the set has to skip those as well as the empty string.
  // Names keep the value at their own index: "v3" gets 30 although it is second in the pool.
  const char* names[10] = {"v1", "", "v3", nullptr};
  const int32_t values[10] = {10, 20, 30};
  SetBackVoices(0, names, values);
  EXPECT_TRUE(BackVoiceChannels().empty());

  SetBackVoices(2, names, values);
  // The reference is used again after the later calls, so they must refill this same channel
  // object rather than replace it.
  BackVoiceChannel& channel = *BackVoiceChannels().at(2);
  ASSERT_EQ(channel.pool.size(), 2u);
  EXPECT_EQ(channel.pool[1].name, "v3");
  EXPECT_EQ(channel.pool[1].volume, 30);
  EXPECT_EQ(channel.active, 1);

  // A set with no usable name empties the pool and also turns the channel off.
  const char* empty[10] = {""};
  SetBackVoices(2, empty, values);
  EXPECT_TRUE(channel.pool.empty());
  EXPECT_EQ(channel.active, 0);

  g_ScenarioModes.restoring = true;
  SetBackVoices(2, names, values);
  EXPECT_EQ(channel.pool.size(), 2u);
  EXPECT_EQ(channel.active, 0);  // the end of the fast-forward decides
  StopBackVoices(2);
  EXPECT_TRUE(channel.pool.empty());
}

}  // namespace
