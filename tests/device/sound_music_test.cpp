/*
 * Checks music playback at two levels: a MusicStream that the test services by hand, and the
 * MusicPlayer, which streams on a thread of its own and fades by timer. The files written for it
 * carry a frame index and a tag in each frame, so Play can render and service in turn and the
 * frames heard can be compared with the list Expect builds. Time comes from three places:
 * testTicks drives the fade timers, a manual platform clock drives Elapsed, and WaitFor spends
 * real time until the thread has caught up. The engine must be initialised before a stream can
 * open or a player can be created.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/music_player.h"
#include "device/sound/music_stream.h"
#include "platform/clock/clock.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/volume_scale.h"
#include "platform/win/message_queue.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace ps = platform::sound;
namespace win = platform::win;

namespace {

uint32_t testTicks = 0;
uint32_t TestTicks() { return testTicks; }

// Moves the test clock and then dispatches the messages that are due, so timer callbacks run on
// the calling thread before this returns.
void Advance(uint32_t ms) {
  testTicks += ms;
  win::MSG message;
  while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&message);
}

// Low byte first, as RIFF files store their numbers: 0x1234 becomes the bytes 34 12.
std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// A stereo 16-bit music file whose frame i holds (i & 0x7FFF, tag): every frame tells where it
// came from.
// With `listChunk` a "LIST" chunk of odd size (and its pad byte) lies before the samples.
std::string MusicWav(uint32_t frames, int16_t tag, bool listChunk = false) {
  // The size 7 covers "INFOab" and the first zero. The second zero is the pad byte, which the size
  // leaves out, so a reader that skips just 7 bytes misses the "data" header by one.
  const std::string list = listChunk ? "LIST" + U32(7) + "INFOab" + std::string(2, '\0') : "";
  // The 36 counts what follows the RIFF size field in a plain header: 4 for "WAVE", 24 for the
  // format chunk and 8 for the data chunk's header. The LIST chunk adds its 16 bytes.
  std::string bytes = "RIFF" + U32(36 + static_cast<uint32_t>(list.size()) + frames * 4) + "WAVEfmt " + U32(16) +
                      U16(1) + U16(2) + U32(44100) + U32(176400) + U16(4) + U16(16) + list + "data" + U32(frames * 4);
  bytes.reserve(bytes.size() + frames * 4);
  // The mask keeps the index from turning negative as an int16_t; frame 0x8000 counts from 0
  // again.
  for (uint32_t i = 0; i < frames; ++i) bytes += U16(static_cast<uint16_t>(i & 0x7FFF)) + U16(static_cast<uint16_t>(tag));
  return bytes;
}

// One rendered stereo frame: the left sample is the index within the file, the right one the
// file's tag. The defaulted comparison lets whole vectors be compared.
struct Heard {
  int16_t index;
  int16_t tag;
  friend bool operator==(const Heard&, const Heard&) = default;
};

class SoundMusic : public ::testing::Test {
 protected:
  // Manual output and the test clock are in place before the engine is initialised, so sound
  // advances only when a test renders, and each test starts at tick 1000.
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    loggingEnabled = 1;
    ps::SetOutputKind(ps::OutputKind::Manual);
    win::SetTickSource(&TestTicks);
    testTicks = 1000;
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  }
  // The player goes before the engine, because its thread streams into a sound the engine owns.
  void TearDown() override {
    DestroyMusicPlayer();
    DestroyDirectSound();
    win::ResetMessageQueue();
    win::SetTickSource(nullptr);
    ps::SetOutputKind(ps::OutputKind::System);
  }

  std::string Write(const std::string& name, const std::string& bytes) { return folder_.write(name, bytes).string(); }

  // Plays `frames` frames through the mixer, servicing the stream after every 8192 frames
  // (32 KB), as the music thread's 100 ms rounds would.
  std::vector<Heard> Play(MusicStream& stream, size_t frames) {
    std::vector<Heard> heard;
    std::vector<int16_t> out(8192 * 2);
    while (heard.size() < frames) {
      // A whole block is rendered even if fewer frames are still wanted, so each Service call
      // follows exactly 32 KB of playback. The surplus is dropped, and a second Play would begin
      // after it.
      g_DirectSound->device()->render(out.data(), 8192);
      for (size_t i = 0; i < 8192 && heard.size() < frames; ++i) heard.push_back({out[2 * i], out[2 * i + 1]});
      // EXPECT, because the ASSERT macros return without a value and cannot be used in a function
      // that returns one.
      EXPECT_TRUE(stream.Service());
    }
    return heard;
  }

  // What a file of `frames` frames tagged `tag` sounds like from frame `from` on.
  static void Expect(std::vector<Heard>& expected, uint32_t frames, int16_t tag, uint32_t from = 0) {
    for (uint32_t i = from; i < frames; ++i) expected.push_back({static_cast<int16_t>(i & 0x7FFF), tag});
  }

  // Returns null unless exactly one sound exists, so a non-null result also shows that no earlier
  // sound is left. The lock covers the list against the music thread, but not the use of the
  // pointer afterwards.
  static DSSound* OnlySound() {
    SoundLockGuard guard(g_SoundLock);
    return g_DirectSound->sounds().size() == 1 ? g_DirectSound->sounds().front() : nullptr;
  }

  // Polls for about two seconds of real time, with one last check at the end; the test clock plays
  // no part.
  static bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 400; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }

  test_support::TempFolder folder_;
};

TEST_F(SoundMusic, ALongFileStreamsThroughTheRingAndLoopsSeamlessly) {
  for (bool listChunk : {false, true}) {
    SCOPED_TRACE(listChunk ? "with a LIST chunk" : "canonical header");
    constexpr uint32_t kFrames = 0x18000;  // 384 KB of samples: longer than the 256 KB ring
    const std::string name = Write(listChunk ? "bgm01b.wav" : "bgm01a.wav", MusicWav(kFrames, 1, listChunk));
    MusicStream stream(kMusicLoop);
    ASSERT_TRUE(stream.Open(name.c_str()));
    EXPECT_EQ(stream.total(), kFrames * 4);
    EXPECT_TRUE(stream.loops());
    // Open has already filled the ring: 256 KB of the file are read and the write offset has
    // wrapped round to 0.
    EXPECT_EQ(stream.position(), kMusicRingBytes);
    EXPECT_EQ(stream.writeOffset(), 0u);
    stream.Start();

    // Two full passes and the start of a third, 0x38000 frames in all, so the seam between end and
    // start is crossed twice.
    std::vector<Heard> expected;
    Expect(expected, kFrames, 1);
    Expect(expected, kFrames, 1);
    Expect(expected, 0x8000, 1);
    EXPECT_EQ(Play(stream, expected.size()), expected);
    stream.Close();
  }
}

TEST_F(SoundMusic, RefillsWaitForAWholeRefillOfPlayedBytes) {
  const std::string name = Write("long.wav", MusicWav(0x18000, 1));
  MusicStream stream(kMusicLoop);
  ASSERT_TRUE(stream.Open(name.c_str()));
  stream.Start();
  std::vector<int16_t> out(2 * 0x1FFF);
  g_DirectSound->device()->render(out.data(), 0x1FFF);  // 0x7FFC bytes
  ASSERT_TRUE(stream.Service());
  EXPECT_EQ(stream.writeOffset(), 0u);
  EXPECT_EQ(stream.position(), kMusicRingBytes);
  // One more frame brings the played bytes from 0x7FFC to 0x8000, which is a whole refill.
  g_DirectSound->device()->render(out.data(), 1);
  ASSERT_TRUE(stream.Service());
  EXPECT_EQ(stream.writeOffset(), 0x8000u);
  EXPECT_EQ(stream.position(), kMusicRingBytes + 0x8000);
}

TEST_F(SoundMusic, AShortFileIsLoadedWholeAndOnlyWatched) {
  const std::string name = Write("jingle.wav", MusicWav(100, 3));
  MusicStream once(kMusicPlayOnce);
  ASSERT_TRUE(once.Open(name.c_str()));
  EXPECT_FALSE(once.loops());
  // 100 frames of 4 bytes end well short of the ring's size, so the offset does not wrap.
  EXPECT_EQ(once.writeOffset(), 400u);
  once.Start();
  std::vector<int16_t> out(2 * 150);
  g_DirectSound->device()->render(out.data(), 150);
  EXPECT_EQ(out[2 * 99 + 1], 3);
  EXPECT_EQ(out[2 * 100 + 1], 0);  // played once
  EXPECT_TRUE(once.Service());
  once.Close();

  MusicStream looping(kMusicLoop);
  ASSERT_TRUE(looping.Open(name.c_str()));
  EXPECT_TRUE(looping.loops());
  looping.Start();
  g_DirectSound->device()->render(out.data(), 150);
  EXPECT_EQ(out[2 * 100], 0);      // frame 0 again
  // Index 0 alone could be silence; the tag shows that the file has started again.
  EXPECT_EQ(out[2 * 100 + 1], 3);
}

TEST_F(SoundMusic, ModeTwoPlaysTheFileOnceThenItsCompanionForEver) {
  const std::string first = Write("bgm02a.wav", MusicWav(0x4000, 1));
  Write("bgm02b.wav", MusicWav(0x10000, 2));
  MusicStream stream(kMusicThenCompanion);
  ASSERT_TRUE(stream.Open(first.c_str()));
  EXPECT_TRUE(stream.loops());
  stream.Start();
  ASSERT_TRUE(stream.Service());  // fills the rest of the ring at once

  // The first file may be heard only once, while the companion wraps twice and ends partway
  // through its third pass.
  std::vector<Heard> expected;
  Expect(expected, 0x4000, 1);
  Expect(expected, 0x10000, 2);
  Expect(expected, 0x10000, 2);
  Expect(expected, 0x9000, 2);
  EXPECT_EQ(Play(stream, expected.size()), expected);
}

TEST_F(SoundMusic, ModeTwoWithoutACompanionLoopsTheFile) {
  // No bgm03b.wav is written to this test's folder, so the companion that the name leads to cannot
  // be found.
  const std::string name = Write("bgm03a.wav", MusicWav(0x14000, 4));
  MusicStream stream(kMusicThenCompanion);
  ASSERT_TRUE(stream.Open(name.c_str()));
  stream.Start();
  std::vector<Heard> expected;
  Expect(expected, 0x14000, 4);
  Expect(expected, 0x14000, 4);
  EXPECT_EQ(Play(stream, expected.size()), expected);
}

TEST_F(SoundMusic, ModeZeroFallsSilentAfterALongFile) {
  const std::string name = Write("long.wav", MusicWav(0x14000, 5));
  MusicStream stream(kMusicPlayOnce);
  ASSERT_TRUE(stream.Open(name.c_str()));
  EXPECT_TRUE(stream.loops());  // the ring loops while the file streams through it
  stream.Start();
  std::vector<Heard> expected;
  Expect(expected, 0x14000, 5);
  // The silence lasts 512 KB, twice round the ring, so any music left in the ring would be heard
  // again and fail the comparison.
  expected.resize(expected.size() + 0x20000, Heard{0, 0});
  EXPECT_EQ(Play(stream, expected.size()), expected);
}

TEST_F(SoundMusic, AFileWithoutSamplesOrWithoutAnEngineIsNotPlayed) {
  MusicStream missing(kMusicLoop);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.Open((folder_.path() / "absent.wav").string().c_str()));
  testing::internal::GetCapturedStderr();
  const std::string name = Write("ok.wav", MusicWav(100, 1));
  DestroyDirectSound();
  MusicStream orphan(kMusicLoop);
  EXPECT_FALSE(orphan.Open(name.c_str()));
}

TEST_F(SoundMusic, TheStreamEndsWhenTheEngineIsReinitialised) {
  const std::string name = Write("long.wav", MusicWav(0x18000, 1));
  MusicStream stream(kMusicLoop);
  ASSERT_TRUE(stream.Open(name.c_str()));
  stream.Start();
  ASSERT_TRUE(stream.Service());
  // Initialising again destroys every sound, this stream's included. Service and WithSound then
  // report false instead of touching it.
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  EXPECT_FALSE(stream.Service());
  EXPECT_FALSE(stream.WithSound([](DSSound&) {}));
}

TEST(SoundMusicCompanion, TheCharacterBeforeTheLastDotIsRaisedByOne) {
  EXPECT_EQ(MusicCompanionName("music\\bgm01a.wav"), "music\\bgm01b.wav");
  // The last dot is looked for in the whole path, so here it is the folder's name that changes,
  // from "dir" to "dis".
  EXPECT_EQ(MusicCompanionName("dir.x\\bgm"), "dis.x\\bgm");
  EXPECT_EQ(MusicCompanionName("\x8B\xC8.wav"), "\x8C\xC8.wav");  // a double-byte character's lead byte
  // With no dot, nothing before the dot, or a null name there is no character to raise, and the
  // result is empty.
  EXPECT_EQ(MusicCompanionName("noextension"), "");
  EXPECT_EQ(MusicCompanionName(".wav"), "");
  EXPECT_EQ(MusicCompanionName(nullptr), "");
}

TEST_F(SoundMusic, PlayerCreationNeedsTheEngine) {
  DestroyDirectSound();
  EXPECT_FALSE(CreateMusicPlayer());
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  ASSERT_TRUE(CreateMusicPlayer());
  MusicPlayer& player = GetMusicPlayer();
  EXPECT_TRUE(player.ready());
  EXPECT_EQ(player.targetLevel(), 10000);
  EXPECT_EQ(player.currentLevel(), 10000);
}

TEST_F(SoundMusic, AFadeFromFullToSilenceOverOneSecondIsTwentyTicksOfMinusFiveHundred) {
  ASSERT_TRUE(CreateMusicPlayer());
  MusicPlayer& player = GetMusicPlayer();
  StartMusicFade(1000, 0);
  EXPECT_TRUE(player.fading());
  std::vector<int> levels;
  // 1000 ms at 50 ms a tick gives 20 steps of 10000 / 20 = 500. The two extra ticks show that the
  // level stays at 0 afterwards.
  for (int i = 0; i < 22; ++i) {
    Advance(50);
    levels.push_back(player.currentLevel());
  }
  std::vector<int> expected;
  for (int i = 1; i <= 20; ++i) expected.push_back(10000 - 500 * i);
  expected.push_back(0);
  expected.push_back(0);
  EXPECT_EQ(levels, expected);
  EXPECT_FALSE(player.fading());
  EXPECT_EQ(player.targetLevel(), 0);
}

TEST_F(SoundMusic, StopMusicEndsAFadeAndRestoresItsTarget) {
  ASSERT_TRUE(CreateMusicPlayer());
  MusicPlayer& player = GetMusicPlayer();
  player.SetVolume(2000);
  StartMusicFade(1000, 6000);
  Advance(50);
  // The fade covers 6000 - 2000 = 4000 in 20 ticks, so the first tick adds 200.
  EXPECT_EQ(player.currentLevel(), 2200);
  StopMusic();
  EXPECT_FALSE(player.fading());
  EXPECT_EQ(player.currentLevel(), 6000);
  // A timer still running would move the level here.
  Advance(50);
  EXPECT_EQ(player.currentLevel(), 6000);
}

TEST_F(SoundMusic, ThePlayerStreamsOnItsThreadAndAppliesTheCeiling) {
  const std::string name = Write("BGM05A.wav", MusicWav(0x18000, 1));
  ASSERT_TRUE(CreateMusicPlayer());
  MusicPlayer& player = GetMusicPlayer();
  platform::clock::ManualSource clock;
  clock.set_milliseconds(5000);
  // Declared after the clock it points to, so it is destroyed first.
  platform::clock::ScopedSource scoped(&clock);

  StartMusic(name.c_str(), kMusicLoop, 5000);
  // The stream is opened on the player's thread, so its sound can be looked up only once the
  // player is running.
  ASSERT_TRUE(WaitFor([&] { return player.running(); }));
  DSSound* sound = OnlySound();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->volume(), GainToDSVolume(0.5));
  uint32_t status = 0;
  sound->buffer()->GetStatus(&status);
  EXPECT_EQ(status, ps::DSBSTATUS_PLAYING | ps::DSBSTATUS_LOOPING);

  clock.set_milliseconds(7500);
  EXPECT_EQ(player.Elapsed(), 2500u);

  player.setCeilingLevel(1000);
  player.SetVolume(5000);
  // The lower of the two levels counts: 1000 of 10000 gives a gain of 0.1, although the volume
  // asked for is 5000.
  EXPECT_EQ(sound->volume(), GainToDSVolume(0.1));
  player.setCeilingLevel(10000);

  // The same music under another case of its name is left alone.
  std::string other = name;
  // Replaces the last 10 characters, which are exactly "BGM05A.wav", and leaves the folder as it
  // is.
  other.replace(other.size() - 10, 10, "bgm05a.WAV");
  player.Play(other.c_str(), kMusicLoop);
  EXPECT_EQ(OnlySound(), sound);

  player.Pause(1);
  sound->buffer()->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  // Elapsed reads 0 while paused, not the 2500 ms reached before.
  EXPECT_EQ(player.Elapsed(), 0u);
  player.Pause(0);
  sound->buffer()->GetStatus(&status);
  EXPECT_EQ(status, ps::DSBSTATUS_PLAYING | ps::DSBSTATUS_LOOPING);

  StopMusic();
  EXPECT_FALSE(player.running());
  EXPECT_EQ(player.paused(), 0);
  EXPECT_EQ(player.Elapsed(), 0u);
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

TEST_F(SoundMusic, ANewPieceReplacesTheOldOne) {
  const std::string first = Write("one.wav", MusicWav(1000, 1));
  const std::string second = Write("two.wav", MusicWav(1000, 2));
  ASSERT_TRUE(CreateMusicPlayer());
  MusicPlayer& player = GetMusicPlayer();
  StartMusic(first.c_str(), kMusicLoop, 10000);
  ASSERT_TRUE(WaitFor([&] { return player.running(); }));
  StartMusic(second.c_str(), kMusicPlayOnce, 10000);
  ASSERT_TRUE(WaitFor([&] { return player.running(); }));
  EXPECT_EQ(player.currentName(), second);
  EXPECT_EQ(player.loopMode(), kMusicPlayOnce);
  DSSound* sound = OnlySound();
  ASSERT_NE(sound, nullptr);
  EXPECT_STREQ(sound->name(), second.c_str());
}

TEST_F(SoundMusic, TheThreadEndsByItselfWhenTheEngineGoes) {
  const std::string name = Write("long.wav", MusicWav(0x18000, 1));
  ASSERT_TRUE(CreateMusicPlayer());
  MusicPlayer& player = GetMusicPlayer();
  StartMusic(name.c_str(), kMusicLoop, 10000);
  ASSERT_TRUE(WaitFor([&] { return player.running(); }));
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  // The thread notices the lost sound at a later Service call, so its end has to be waited for.
  EXPECT_TRUE(WaitFor([&] { return !player.running(); }));
  player.SetVolume(3000);  // nothing left to touch
  player.Pause(1);
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

TEST_F(SoundMusic, RequestsWithoutThePlayerDoNothing) {
  DestroyMusicPlayer();
  // The player object can be reached even when it has not been created; each request then leaves
  // it idle.
  MusicPlayer& player = GetMusicPlayer();
  StopMusic();
  PauseMusic(1);
  StartMusicFade(100, 0);
  EXPECT_FALSE(player.fading());
  player.Play("x.wav", kMusicLoop);
  EXPECT_FALSE(player.running());
  EXPECT_EQ(player.Elapsed(), 0u);
}

}  // namespace
