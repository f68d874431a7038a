/*
 * Checks how sounds are loaded, cached, mixed to a volume and chosen from a voice table. The base
 * fixture replaces the program folder, settings, clock, tick source and audio output with ones the
 * tests control, then writes small WAV files for the sound service to find. Tests ask for a buffer
 * or play a name, and read the outcome from the returned handle, the kept sounds or the list of
 * live sounds. A second fixture adds a voice table whose entries lead to those same files. The
 * cache, the loaded table and the random state are process-wide, so resets and fixed seeds keep
 * the tests independent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_cache.h"
#include "device/sound/sound_play.h"
#include "device/sound/sound_voice.h"
#include "device/sound/sound_volume.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/volume_scale.h"
#include "platform/win/message_queue.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace ps = platform::sound;
namespace sound = velkor::sound;
using ::testing::HasSubstr;

namespace {

// Writes the low byte first, as RIFF fields require, whatever the host's byte order. The brace
// list keeps zero bytes, which a C string would cut off.
std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// A mono 16-bit sound of four samples of one value.
std::string MonoWav(int16_t value) {
  // Four two-byte samples make 8 data bytes. The RIFF size is 36 + 8 = 44, since it leaves out the
  // first 8 bytes of the file, and the byte rate is 44100 * 2 = 88200.
  std::string bytes = "RIFF" + U32(44) + "WAVEfmt " + U32(16) + U16(1) + U16(1) + U32(44100) + U32(88200) +
                      U16(2) + U16(16) + "data" + U32(8);
  for (int i = 0; i < 4; ++i) bytes += U16(static_cast<uint16_t>(value));
  return bytes;
}

// Zeroing the whole entry leaves unused name slots empty and gives padding a fixed value, which
// matters because VoiceTable writes the raw bytes. The number of names is not checked against the
// slots, so the caller must not pass more than the entry holds.
sound::voiceinf_t Entry(uint32_t key, int16_t order, std::vector<const char*> names, uint8_t flags = 0) {
  sound::voiceinf_t entry;
  std::memset(&entry, 0, sizeof entry);
  entry.key = key;
  entry.order = order;
  entry.flags = flags;
  for (size_t i = 0; i < names.size(); ++i) std::strncpy(entry.names[i], names[i], sizeof entry.names[i]);
  return entry;
}

// Puts a 16-byte header before the entries: a tag, the total size including the header, the size
// of one entry and their count. Entries are copied as they lie in memory, so the table follows the
// struct's layout.
std::string VoiceTable(const std::vector<sound::voiceinf_t>& entries) {
  std::string body;
  for (const sound::voiceinf_t& entry : entries) body.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  return "FLD1" + U32(16 + static_cast<uint32_t>(body.size())) + U32(sizeof(sound::voiceinf_t)) +
         U32(static_cast<uint32_t>(entries.size())) + body;
}

// What the sound service reads of the settings, as the tests set it.
struct Settings {
  int sound_level = 10000;
  int voice_level = 10000;
  int music_level = 10000;
  double music_factor = 1.0;
  double other_factor = 1.0;
  bool voice_power = false;
  int voice_percent = 100;
  // Counts how often a speaker's volume is asked for, which shows when the service reuses a gain
  // it worked out earlier.
  int voice_volume_calls = 0;
} settings;

// The callbacks read the global settings each time they are called, so a test can change a level
// after this and need not install anything again.
void InstallSettings() {
  sound::volume_settings_t source;
  source.sound_level = [] { return settings.sound_level; };
  source.voice_level = [] { return settings.voice_level; };
  source.music_level = [] { return settings.music_level; };
  source.music_factor = [] { return settings.music_factor; };
  source.other_factor = [] { return settings.other_factor; };
  source.voice_power = [] { return settings.voice_power; };
  source.voice_power_gain = [] { return 2.0f; };
  source.voice_volume = [](const char* name, int) {
    ++settings.voice_volume_calls;
    // A null or empty name counts as a silent speaker.
    return name && name[0] ? settings.voice_percent : 0;
  };
  sound::set_volume_settings(source);
}

// Milliseconds reported to the message queue. The value carries over from test to test and only
// moves forward.
uint32_t testTicks = 0;
uint32_t TestTicks() { return testTicks; }

class SoundService : public ::testing::Test {
 protected:
  // Settings and clock are put in a known state before the sound system starts. The cache is reset
  // at the end so that nothing loaded from an earlier test's folder can answer for this one.
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
    settings = Settings();
    InstallSettings();
    clock_.set_counter(0);
    clock_.set_frequency(1000);
    platform::clock::ProcessClock().restart();
    GetElapsedTime();
    platform::win::SetTickSource(&TestTicks);
    // Has to precede Initialize, so that the device is created on an output that a test drives
    // itself by calling render.
    ps::SetOutputKind(ps::OutputKind::Manual);
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    sound::reset_cache();
  }
  // Undoes the process-wide changes that would reach later tests. The system output is selected
  // again only after the manual device is destroyed.
  void TearDown() override {
    sound::reset_cache();
    platform::clock::ProcessClock().restart();
    DestroyDirectSound();
    platform::win::ResetMessageQueue();
    platform::win::SetTickSource(nullptr);
    ps::SetOutputKind(ps::OutputKind::System);
    sound::set_volume_settings({});
    SetProgramFolder(L"");
  }

  void WriteEffect(const std::string& name, int16_t value) { program_.write("sound/" + name + ".wav", MonoWav(value)); }
  void WriteVoice(const std::string& name, int16_t value) { program_.write("voice/" + name + ".wav", MonoWav(value)); }
  void Tick(double seconds) { clock_.advance(seconds); }

  // Needs a buffer that is not null and holds at least two bytes. Copying the bytes avoids reading
  // them through a pointer of another type.
  static int16_t FirstSample(const sound::buffer_handle_t& buffer) {
    int16_t sample = 0;
    std::memcpy(&sample, buffer->data.get(), 2);
    return sample;
  }
  static int32_t BufferVolume(DSSound* sound) {
    int32_t volume = 1;
    sound->buffer()->GetVolume(&volume);
    return volume;
  }
  // The keep list hands the caller a reference to each sound, which must be given back here.
  // Clearing the list afterwards leaves no pointers to released sounds.
  static void Release(sound::keep_list_t& keep) {
    for (DSSound* sound : keep) sound->Release();
    keep.clear();
  }

  test_support::TempFolder program_;
  // Declared before scoped_, which takes its address: members are destroyed in reverse order, so
  // the clock outlives the object that refers to it.
  platform::clock::ManualSource clock_;
  platform::clock::ScopedSource scoped_{&clock_};
};

TEST_F(SoundService, VolumeLoweringAppliesItsFactorsOnlyWhileBelowOne) {
  EXPECT_EQ(AttenuateVolume(8000), 8000);
  settings.music_level = 3500;
  EXPECT_EQ(GetMusicVolume(), 3500);

  struct Attenuation {
    int level;
    double factor;
    int result;
  };
  // A factor lowers these levels by a logarithmic step, not by multiplying: 0.5 takes off 999 from
  // either 10000 or 8000, and 0.9 takes 151 off 5000. A level of zero stays zero and does not go
  // negative.
  const Attenuation attenuations[] = {{10000, 0.5, 9001}, {8000, 0.5, 7001}, {0, 0.5, 0}, {5000, 0.9, 4849}};
  for (const Attenuation& a : attenuations) {
    settings.other_factor = a.factor;
    EXPECT_EQ(AttenuateVolume(a.level), a.result) << a.level << " " << a.factor;
  }
  struct Music {
    int level;
    double factor;
    int result;
  };
  // Music is multiplied instead, after its level is limited to 0 to 10000. So 12000 at 0.5 gives
  // 5000, not 6000, and -50 gives 0.
  const Music musics[] = {{3500, 0.5, 1750}, {12000, 0.5, 5000}, {-50, 0.5, 0}, {3500, 0.0, 0}};
  for (const Music& m : musics) {
    settings.music_level = m.level;
    settings.music_factor = m.factor;
    EXPECT_EQ(GetMusicVolume(), m.result) << m.level << " " << m.factor;
  }
}

TEST_F(SoundService, ANameInAnyCaseIsDecodedOnce) {
  WriteEffect("se01", 1234);
  const sound::buffer_handle_t lower = sound::get_buffer(sound::kSoundEffect, "se01", 0);
  ASSERT_NE(lower, nullptr);
  // With the file gone, the second request can succeed only from the cache.
  std::filesystem::remove(program_.path() / "sound/se01.wav");
  const sound::buffer_handle_t upper = sound::get_buffer(sound::kSoundEffect, "SE01", 0);
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(lower->name, "SE01");
  EXPECT_EQ(lower->kind, sound::kSoundEffect);
  EXPECT_EQ(lower->size, 8u);
  // The length is in seconds: 8 bytes at 88200 bytes per second.
  EXPECT_DOUBLE_EQ(lower->length, 8 / 88200.0);
  EXPECT_EQ(FirstSample(lower), 1234);
  EXPECT_EQ(sound::get_buffer(sound::kSoundEffect, "", 0), nullptr);
  EXPECT_EQ(sound::get_buffer(sound::kSoundEffect, nullptr, 0), nullptr);
}

TEST_F(SoundService, The129thNameEvictsTheLeastRecentlyUsed) {
  char name[16];
  // The bound is inclusive, giving 129 files for a cache that holds 128 names.
  for (int i = 0; i <= 128; ++i) {
    std::snprintf(name, sizeof name, "s%03d", i);
    WriteEffect(name, static_cast<int16_t>(i));
  }
  sound::buffer_handle_t held;
  for (int i = 0; i < 128; ++i) {
    // Moving the clock before each load gives the entries distinct times of use, so it is certain
    // which one is oldest.
    Tick(1.0);
    std::snprintf(name, sizeof name, "s%03d", i);
    sound::buffer_handle_t buffer = sound::get_buffer(sound::kSoundEffect, name, 0);
    ASSERT_NE(buffer, nullptr);
    // Keeps a handle to the very entry that will be evicted, to show that eviction drops the
    // cache's share and not the samples.
    if (i == 1) held = buffer;
  }
  Tick(1.0);
  sound::get_buffer(sound::kSoundEffect, "s000", 0);  // used again: s001 is now the oldest
  EXPECT_EQ(sound::cache_size(), 128u);
  Tick(1.0);
  ASSERT_NE(sound::get_buffer(sound::kSoundEffect, "s128", 0), nullptr);
  EXPECT_EQ(sound::cache_size(), 128u);
  EXPECT_TRUE(sound::cache_contains("S000"));
  EXPECT_TRUE(sound::cache_contains("s128"));
  EXPECT_TRUE(sound::cache_contains("s002"));
  EXPECT_FALSE(sound::cache_contains("s001"));
  EXPECT_EQ(FirstSample(held), 1);  // a held buffer outlives its entry
}

// A failed load still takes a cache entry, but one that does not block a later attempt: once the
// file exists, the same name loads. The missing file must leave no log line, and logging must be
// switched on again afterwards.
TEST_F(SoundService, AFailedNameGoesFirstAndIsTriedAgain) {
  Tick(1.0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(sound::get_buffer(sound::kSoundEffect, "late", 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("File not found"), std::string::npos);
  EXPECT_EQ(loggingEnabled, 1);
  EXPECT_TRUE(sound::cache_contains("late"));

  WriteEffect("late", 77);
  EXPECT_EQ(FirstSample(sound::get_buffer(sound::kSoundEffect, "late", 0)), 77);

  // "late" and "never" were both last asked for at the same clock time. With 127 more names there
  // are 129, and it is the failed one that has to go, not the loaded one.
  EXPECT_EQ(sound::get_buffer(sound::kSoundEffect, "never", 0), nullptr);
  char name[16];
  for (int i = 0; i < 127; ++i) {
    Tick(1.0);
    std::snprintf(name, sizeof name, "s%03d", i);
    WriteEffect(name, 1);
    ASSERT_NE(sound::get_buffer(sound::kSoundEffect, name, 0), nullptr);
  }
  EXPECT_EQ(sound::cache_size(), 128u);
  EXPECT_FALSE(sound::cache_contains("never"));
  EXPECT_TRUE(sound::cache_contains("late"));
}

// The gain of 2 is applied to the samples while decoding, so 1000 becomes 2000 in the buffer
// itself. The sound effect goes through the same cache and keeps its value.
TEST_F(SoundService, VoicePowerDecodesVoicesWithItsGain) {
  WriteVoice("v01", 1000);
  WriteEffect("se01", 1000);
  settings.voice_power = true;
  EXPECT_EQ(FirstSample(sound::get_buffer(sound::kVoice, "v01", 0)), 2000);
  EXPECT_EQ(FirstSample(sound::get_buffer(sound::kSoundEffect, "se01", 0)), 1000);
}

// Silence can come from the level, the factor or the gain of the call. The file does exist, so an
// empty cache at the end proves that the check comes before any loading.
TEST_F(SoundService, AMutedSoundEffectLevelLoadsNothing) {
  WriteEffect("se01", 1);
  settings.sound_level = 0;
  EXPECT_EQ(sound::play("se01", 1.0f, 0.0f, nullptr), nullptr);
  settings.sound_level = 10000;
  settings.other_factor = 0.0;
  EXPECT_EQ(sound::play("se01", 1.0f, 0.0f, nullptr), nullptr);
  settings.other_factor = 1.0;
  EXPECT_EQ(sound::play("se01", 0.0f, 0.0f, nullptr), nullptr);
  EXPECT_EQ(sound::cache_size(), 0u);
}

TEST_F(SoundService, EachPlayIsAFreshSoundAtTheLevelGainAndPan) {
  WriteEffect("se01", 1);
  settings.sound_level = 8000;
  sound::keep_list_t keep;
  const sound::buffer_handle_t played = sound::play("se01", 1.0f, 0.0f, &keep);
  ASSERT_NE(played, nullptr);
  ASSERT_EQ(keep.size(), 1u);
  // A level of 8000 becomes 8000 - 10000 = -2000 in the buffer's units, where 0 is full volume.
  EXPECT_EQ(keep[0]->volume(), -2000);
  uint32_t flags = 0;
  keep[0]->buffer()->GetCaps(&flags, nullptr);
  // A centred sound is created without pan control; the second play below asks for a pan and gets
  // it.
  EXPECT_EQ(flags & ps::DSBCAPS_CTRLPAN, 0u);
  EXPECT_EQ(keep[0]->GetStatus(), ps::DSBSTATUS_PLAYING);

  sound::play("se01", 0.5f, 0.5f, &keep);
  ASSERT_EQ(keep.size(), 2u);
  EXPECT_EQ(keep[1]->volume(), ScaleDSVolume(-2000, 0.5));
  int32_t pan = 0;
  ASSERT_EQ(keep[1]->buffer()->GetPan(&pan), ps::DS_OK);
  EXPECT_EQ(pan, 999);
  // Both plays share one file but are separate sounds, and they stay listed until their references
  // are released.
  EXPECT_EQ(g_DirectSound->sounds().size(), 2u);
  Release(keep);
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

// Here the leading star asks for a voice, unlike in the voice table, where it marks a sound
// effect. A speaker volume of 150 percent gives a gain of 1.5, more than one buffer can play, so
// two sounds run at 0.75 each, which is -414.
TEST_F(SoundService, AnEffectiveGainAboveOnePlaysTwoSoundsAtHalfOfIt) {
  WriteVoice("v01", 1);
  settings.voice_percent = 150;
  sound::keep_list_t keep;
  ASSERT_NE(sound::play("*v01", 1.0f, 0.0f, &keep), nullptr);
  ASSERT_EQ(keep.size(), 2u);
  EXPECT_EQ(keep[0]->volume(), -414);
  EXPECT_EQ(keep[1]->volume(), -414);
  Release(keep);
}

TEST_F(SoundService, UnkeptSoundsAreReleasedOnceTheyEnd) {
  WriteEffect("se01", 1);
  ASSERT_NE(sound::play("se01", 1.0f, 0.0f, nullptr), nullptr);
  ASSERT_EQ(g_DirectSound->sounds().size(), 1u);
  // Room for 8 stereo frames, enough to carry the four-sample sound past its end.
  std::vector<int16_t> out(2 * 8);
  g_DirectSound->device()->render(out.data(), 8);
  // Reaching the end is not enough for the release: the tick count has to move on and the queued
  // messages must be dispatched.
  testTicks += 1000;
  platform::win::MSG message;
  while (platform::win::PeekMessage(&message, nullptr, 0, 0, platform::win::PM_REMOVE))
    platform::win::DispatchMessage(&message);
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

// The gain worked out at the first play is stored and reused while the caller passes the same
// input gain. Passing 0.5 instead of 1.0 forces a new look at the speaker volume, now 0, and the
// play is refused.
TEST_F(SoundService, TheEffectiveGainIsKeptUntilTheInputGainChanges) {
  WriteVoice("v01", 1);
  sound::play_named(sound::kVoice, "v01", 0, 1.0f, 0.0f);
  sound::play_named(sound::kVoice, "v01", 0, 1.0f, 0.0f);
  EXPECT_EQ(settings.voice_volume_calls, 1);
  settings.voice_percent = 0;  // not seen: the buffer keeps the speaker volume it was first played with
  EXPECT_NE(sound::play_named(sound::kVoice, "v01", 0, 1.0f, 0.0f), nullptr);
  EXPECT_EQ(sound::play_named(sound::kVoice, "v01", 0, 0.5f, 0.0f), nullptr);
  EXPECT_EQ(settings.voice_volume_calls, 2);
}

class SoundVoices : public SoundService {
 protected:
  void SetUp() override {
    SoundService::SetUp();
    program_.write("data/btVoice.dat",
                   VoiceTable({
                       Entry(0x01000000, 5, {}),
                       Entry(0x01000001, 0, {"v1a"}),
                       Entry(0x01000002, 0, {"*se01"}),
                       Entry(0x02000000, 1, {}),
                       Entry(0x02000001, 0, {"v2a", "v2b", "v2c"}),
                       Entry(0x02010003, 0, {"v1a", "", "v2c"}),
                       Entry(0x03000001, 0, {"v3a"}),
                       Entry(0x04000001, 0, {"v4a"}),
                       Entry(0x05000001, 0, {"gone"}),
                       Entry(0x80000001, 0, {"v1a"}),
                   }));
    // No file is written for "gone", so group 5 has an entry that is found but cannot play.
    for (const char* name : {"v1a", "v2a", "v2b", "v2c", "v3a", "v4a"}) WriteVoice(name, 1);
    WriteEffect("se01", 1);
  }

  // A null buffer becomes an empty string, so a failed play shows up as a text mismatch instead of
  // a crash. Names come back in upper case.
  static std::string Played(const sound::buffer_handle_t& buffer) { return buffer ? buffer->name.c_str() : ""; }
};

TEST_F(SoundVoices, EntriesAreFoundByTheirWholeKey) {
  ASSERT_NE(sound::find_voiceinf(0x02000001), nullptr);
  EXPECT_STREQ(sound::find_voiceinf(0x02000001)->names[1], "v2b");
  EXPECT_EQ(sound::find_voiceinf(0x02000002), nullptr);
  ASSERT_NE(sound::find_voiceinf(0x80000001), nullptr);  // keys compare unsigned
  EXPECT_EQ(sound::find_voiceinf(0xFFFFFFFF), nullptr);
}

// Repeated plays make it very unlikely that a draw landing on one of the empty slots would go
// unnoticed.
TEST_F(SoundVoices, AnEntryWithOnlyNameOneAlwaysPlaysIt) {
  const sound::voiceinf_t& entry = *sound::find_voiceinf(0x01000001);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Played(sound::play_entry(entry, 1.0f, 0.0f)), "V1A");
}

// The third name wins two turns in three, and the rest are split two to one between the second and
// the first. Of 900 turns that makes 600, then 300 * 2/3 = 200 and 300 * 1/3 = 100. The fixed seed
// makes the counts repeatable.
TEST_F(SoundVoices, ThreeNamesShareTheTurnsTwoThirdsTwoNinthsAndANinth) {
  sound::voice_random().set_state(0x12345678);
  const sound::voiceinf_t& entry = *sound::find_voiceinf(0x02000001);
  int counts[3] = {};
  for (int i = 0; i < 900; ++i) {
    const std::string name = Played(sound::play_entry(entry, 1.0f, 0.0f));
    // Also catches a failed play: its empty name stops the test before the third letter is used as
    // an index.
    ASSERT_EQ(name.substr(0, 2), "V2");
    ++counts[name[2] - 'A'];
  }
  EXPECT_NEAR(counts[2], 600, 60);
  EXPECT_NEAR(counts[1], 200, 45);
  EXPECT_NEAR(counts[0], 100, 35);

  // Names 1 and 3 only: name 3 two turns in three.
  const sound::voiceinf_t& gap = *sound::find_voiceinf(0x02010003);
  int third = 0;
  for (int i = 0; i < 300; ++i) third += Played(sound::play_entry(gap, 1.0f, 0.0f)) == "V2C";
  EXPECT_NEAR(third, 200, 35);
}

// Only the voice level is lowered here, so a volume of -2000 shows that it, and not the full sound
// effect level, was used.
TEST_F(SoundVoices, AStarredNameIsASoundEffectPlayedAtTheVoiceLevel) {
  settings.voice_level = 8000;
  const sound::voiceinf_t& entry = *sound::find_voiceinf(0x01000002);
  EXPECT_TRUE(sound::is_audible(entry, 1.0f));
  settings.voice_percent = 0;  // speaker volumes do not apply to sound effects
  const sound::buffer_handle_t played = sound::play_entry(entry, 1.0f, 0.0f);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->kind, sound::kSoundEffect);
  EXPECT_EQ(Played(played), "SE01");
  EXPECT_EQ(g_DirectSound->sounds().back()->volume(), -2000);
}

TEST_F(SoundVoices, SilentSpeakersAndGainsAreNotAudible) {
  const sound::voiceinf_t& entry = *sound::find_voiceinf(0x01000001);
  EXPECT_TRUE(sound::is_audible(entry, 1.0f));
  EXPECT_FALSE(sound::is_audible(entry, 0.0f));
  settings.voice_percent = 0;
  EXPECT_FALSE(sound::is_audible(entry, 1.0f));
  EXPECT_EQ(sound::play_entry(entry, 1.0f, 0.0f), nullptr);
  // The speaker is made audible again first, so that the zero voice level is the sole cause of the
  // last result.
  settings.voice_percent = 100;
  settings.voice_level = 0;
  EXPECT_FALSE(sound::is_audible(entry, 1.0f));
}

// A candidate lists the line, the key's second number and the group. A zero line or group is
// refused, and so is a key without an entry. The values are cut to 16, 8 and 8 bits, so {0x10001,
// 0x100, 0x101} means {1, 0, 1}.
TEST_F(SoundVoices, ACandidateNeedsALineAGroupAndAnEntry) {
  EXPECT_EQ(sound::play_candidate({1, 0, 0}, 1.0f, 0.0f), nullptr);
  EXPECT_EQ(sound::play_candidate({0, 0, 1}, 1.0f, 0.0f), nullptr);
  EXPECT_EQ(sound::play_candidate({9, 0, 1}, 1.0f, 0.0f), nullptr);
  EXPECT_EQ(Played(sound::play_candidate({0x10001, 0x100, 0x101}, 1.0f, 0.0f)), "V1A");  // low bits only

  const sound::play_result_t one = sound::play_one_of({{1, 0, 1}}, 1.0f, 0.0f);
  EXPECT_EQ(Played(one.buffer), "V1A");
  EXPECT_EQ(one.line, 1);
  EXPECT_EQ(one.group, 1);
  // This entry exists but its file does not; the result then has no buffer and reports group 0.
  const sound::play_result_t none = sound::play_one_of({{1, 0, 5}}, 1.0f, 0.0f);
  EXPECT_EQ(none.buffer, nullptr);
  EXPECT_EQ(none.group, 0);
  EXPECT_EQ(sound::play_one_of({}, 1.0f, 0.0f).buffer, nullptr);
}

// The order comes from the group headers, so several seeds are tried to show that shuffling cannot
// override it. A candidate that fails to play hands the turn to the next one.
TEST_F(SoundVoices, CandidatesAreTriedInTheirGroupsOrder) {
  // Group 2 (order 1) comes before group 1 (order 5), whatever the shuffle.
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    sound::voice_random().set_state(seed);
    const sound::play_result_t result = sound::play_one_of({{1, 0, 1}, {1, 0, 2}}, 1.0f, 0.0f);
    EXPECT_EQ(result.group, 2) << seed;
    EXPECT_EQ(result.line, 1);
    EXPECT_EQ(Played(result.buffer).substr(0, 2), "V2");
  }
  // Group 5 (no header: order 0) comes first but has no file: the turn passes to group 1.
  const sound::play_result_t fallback = sound::play_one_of({{1, 0, 1}, {1, 0, 5}, {7, 0, 1}}, 1.0f, 0.0f);
  EXPECT_EQ(fallback.group, 1);
  EXPECT_EQ(Played(fallback.buffer), "V1A");
}

TEST_F(SoundVoices, CandidatesOfOneOrderAreTriedInShuffledOrder) {
  std::set<int> firsts;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    sound::voice_random().set_state(seed);
    // A second generator with the same seed predicts the shuffle. Two candidates need a single
    // draw, and its lowest bit is dropped before the remainder is taken.
    xorshift32_t replay(seed);
    const bool swapped = (replay.next() >> 1) % 2 == 0;  // j = 0 swaps the two entries
    const sound::play_result_t result = sound::play_one_of({{1, 0, 3}, {1, 0, 4}}, 1.0f, 0.0f);
    EXPECT_EQ(result.group, swapped ? 4 : 3) << seed;
    firsts.insert(result.group);
  }
  // Sixteen seeds must produce both orders, or the comparison above would prove little.
  EXPECT_EQ(firsts.size(), 2u);
}

// Once loaded, the table stays in use even when its file is rewritten. The reset drops it, and the
// next lookup reads the new file, in which the old key no longer exists.
TEST_F(SoundVoices, TheGameDataResetUnloadsTheTable) {
  ASSERT_NE(sound::find_voiceinf(0x01000001), nullptr);
  program_.write("data/btVoice.dat", VoiceTable({Entry(0x06000001, 0, {"v1a"})}));
  EXPECT_EQ(sound::find_voiceinf(0x06000001), nullptr);
  sound::reset_cache();
  EXPECT_NE(sound::find_voiceinf(0x06000001), nullptr);
  EXPECT_EQ(sound::find_voiceinf(0x01000001), nullptr);
}

// With zero or one choice the answer is 0 and the generator's state must stay as it was, so that
// such draws do not shift the sequence for later ones.
TEST(SoundVoiceDraws, DrawsBelowOneTakeNothingFromTheGenerator) {
  sound::voice_random().set_state(99);
  EXPECT_EQ(sound::draw_below(1), 0u);
  EXPECT_EQ(sound::draw_below(0), 0u);
  EXPECT_EQ(sound::voice_random().state(), 99u);
  for (int i = 0; i < 100; ++i) EXPECT_LT(sound::draw_below(3), 3u);
}

}  // namespace
