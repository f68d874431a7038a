#include "device/sound/direct_sound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "device/sound/ds_sound.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/sound_codes.h"
#include "platform/win/message_queue.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace ps = platform::sound;
namespace win = platform::win;
using ::testing::HasSubstr;

namespace {

uint32_t testTicks = 0;
uint32_t TestTicks() { return testTicks; }

// Runs every timer that is due by the test clock.
void Pump() {
  win::MSG message;
  while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&message);
}

void Advance(uint32_t ms) {
  testTicks += ms;
  Pump();
}

std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

std::string StereoWav(uint32_t frames, int16_t value) {
  std::string bytes = "RIFF" + U32(36 + frames * 4) + "WAVEfmt " + U32(16) + U16(1) + U16(2) + U32(44100) +
                      U32(176400) + U16(4) + U16(16) + "data" + U32(frames * 4);
  for (uint32_t i = 0; i < frames * 2; ++i) bytes += U16(static_cast<uint16_t>(value));
  return bytes;
}

class SoundEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
    ps::SetOutputKind(ps::OutputKind::Manual);
    win::SetTickSource(&TestTicks);
    testTicks = 1000;
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  }
  void TearDown() override {
    DestroyDirectSound();
    SetSoundMasterCeiling(0);
    win::ResetMessageQueue();
    win::SetTickSource(nullptr);
    ps::SetOutputKind(ps::OutputKind::System);
    SetProgramFolder(L"");
  }

  // A stereo sound of `frames` frames of one value.
  DSSound* Make(uint32_t frames, int16_t value, uint32_t flags = 0) {
    std::vector<int16_t> samples(frames * 2, value);
    const ps::WaveFormat format = ps::MakePcmFormat(2, 44100, 16);
    DSSound* sound = nullptr;
    EXPECT_TRUE(SUCCEEDED(g_DirectSound->CreateBuffer(&sound, flags, &format, samples.data(), frames * 4)));
    return sound;
  }

  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    g_DirectSound->device()->render(out.data(), frames);
    return out;
  }

  static bool Live(const DSSound* sound) { return g_DirectSound->IsLive(sound); }
  static int32_t BufferVolume(DSSound* sound) {
    int32_t volume = 1;
    sound->buffer()->GetVolume(&volume);
    return volume;
  }

  test_support::TempFolder program_;
};

TEST_F(SoundEngine, NewSoundsHoldTheirSamplesAndStartAtTheMasterCeiling) {
  SetSoundMasterCeiling(-2000);
  DSSound* sound = Make(8, 10000);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->references(), 1);
  EXPECT_EQ(sound->volume(), 0);
  EXPECT_EQ(BufferVolume(sound), -2000);
  EXPECT_EQ(sound->flags(), 0u);
  uint32_t flags = 0;
  sound->buffer()->GetCaps(&flags, nullptr);
  EXPECT_EQ(flags, ps::DSBCAPS_CTRLVOLUME | ps::DSBCAPS_GLOBALFOCUS);
  sound->buffer()->Play(0, 0, 0);
  EXPECT_EQ(Render(1)[0], 1000);

  DSSound* second = Make(8, 1);
  EXPECT_EQ(second->slot(), sound->slot() + 1);
}

TEST_F(SoundEngine, BufferVolumeIsTheSmallestOfVolumeCeilingAndMaster) {
  DSSound* sound = Make(8, 100);
  struct Step {
    int32_t master;
    int32_t volume;
    int32_t applied;
  };
  const Step steps[] = {{0, -500, -500}, {-800, -500, -800}, {-800, -900, -900}, {0, -300, -300}};
  for (const Step& s : steps) {
    SetSoundMasterCeiling(s.master);
    sound->SetVolume(s.volume);
    EXPECT_EQ(BufferVolume(sound), s.applied) << s.master << " " << s.volume;
    EXPECT_EQ(sound->ceiling(), s.master);
  }
}

TEST_F(SoundEngine, SettingTheSameVolumeAgainLeavesTheBufferAlone) {
  DSSound* sound = Make(8, 100);
  sound->SetVolume(-500);
  sound->buffer()->SetVolume(-100);
  EXPECT_EQ(sound->SetVolume(-500), S_OK);
  EXPECT_EQ(BufferVolume(sound), -100);
  sound->SetVolume(-600);
  EXPECT_EQ(BufferVolume(sound), -600);
}

TEST_F(SoundEngine, PlayAndDeleteEndsAtTheFirstTickAfterTheBufferStops) {
  DSSound* sound = Make(100, 5);
  ASSERT_EQ(sound->PlayAndDelete(), S_OK);
  Render(50);
  Advance(1000);
  EXPECT_TRUE(Live(sound));  // still playing at the first tick
  Render(60);
  Advance(999);
  EXPECT_TRUE(Live(sound));  // stopped, but the next tick is not due yet
  Advance(1);
  EXPECT_FALSE(Live(sound));
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

TEST_F(SoundEngine, PlayAndReleaseHandsTheCallersReferenceToTheWatch) {
  DSSound* sound = Make(10, 5);
  sound->AddRef();
  ASSERT_EQ(sound->PlayAndRelease(), S_OK);
  Render(20);
  Advance(1000);
  ASSERT_TRUE(Live(sound));
  EXPECT_EQ(sound->references(), 1);
  Advance(1000);
  EXPECT_EQ(sound->references(), 1);  // the watch has ended
  sound->Release();
  EXPECT_FALSE(Live(sound));
}

TEST_F(SoundEngine, FadeTakesAHundredStepsAndReplacesTheEndOfPlayWatch) {
  DSSound* sound = Make(10, 5);
  sound->SetVolume(-5000);
  sound->PlayAndDelete();
  sound->FadeTo(0, 1000);  // a step of 50 every 10 ms
  Render(20);              // the buffer stops; no watch deletes it now
  Advance(10);
  EXPECT_EQ(sound->volume(), -4950);
  for (int i = 0; i < 98; ++i) Advance(10);
  EXPECT_EQ(sound->volume(), -50);
  EXPECT_EQ(BufferVolume(sound), -50);
  Advance(10);
  EXPECT_EQ(sound->volume(), 0);
  Advance(1000);
  EXPECT_TRUE(Live(sound));
  EXPECT_EQ(sound->volume(), 0);
}

TEST_F(SoundEngine, FadeStepsAreWholeHundredthsAndTheLastStepLandsOnTheTarget) {
  DSSound* sound = Make(10, 5);
  sound->SetVolume(-199);
  sound->FadeTo(0, 1000);  // (0 - -199) / 100 = 1 per step
  for (int i = 0; i < 99; ++i) Advance(10);
  EXPECT_EQ(sound->volume(), -100);
  Advance(10);
  EXPECT_EQ(sound->volume(), 0);
}

TEST_F(SoundEngine, AShortFadeEndsInItsTimeOrWithinOneTimerPeriod) {
  struct Case {
    uint32_t duration;
    uint32_t endsBy;       // max(duration, the timer's 10 ms)
    int32_t halfway;       // the volume at half of endsBy
  };
  const Case cases[] = {
      {0, 10, -1000},     // one step of the shortest period
      {50, 50, -600},     // five steps of 200, two of them done at 25 ms
      {100, 100, -500},   // ten steps of 100
      {999, 990, -510},   // 99 steps of 10 (1000 / 99) every 10 ms
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    DSSound* sound = Make(10, 5);
    sound->SetVolume(-1000);
    sound->FadeTo(0, c.duration);
    uint32_t elapsed = 0;
    for (; elapsed < c.endsBy / 2; elapsed += 5) Advance(5);
    EXPECT_EQ(sound->volume(), c.halfway);
    for (; elapsed < c.endsBy; elapsed += 5) Advance(5);
    EXPECT_EQ(sound->volume(), 0);
    EXPECT_EQ(BufferVolume(sound), 0);
    sound->Release();
  }
}

TEST_F(SoundEngine, LengthAndTimeRemaining) {
  DSSound* sound = Make(4410, 5);  // 0.1 s
  double seconds = -1;
  EXPECT_EQ(sound->GetLength(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 0.1);
  EXPECT_EQ(sound->GetRemaining(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 0.1);
  sound->buffer()->Play(0, 0, 0);
  Render(441);
  sound->GetRemaining(&seconds);
  EXPECT_DOUBLE_EQ(seconds, (4410 - 441) * 4 / 176400.0);
  uint32_t offset = 0;
  EXPECT_EQ(sound->GetPlayPosition(&offset), S_OK);
  EXPECT_EQ(offset, 441u * 4);
  sound->buffer()->Play(0, 0, ps::DSBPLAY_LOOPING);
  sound->GetRemaining(&seconds);
  EXPECT_TRUE(std::isinf(seconds));
}

TEST_F(SoundEngine, NamesAreCopiesAndANullNameIsRefused) {
  DSSound* sound = Make(4, 5);
  std::string name = "se001";
  EXPECT_EQ(sound->SetName(name.c_str()), S_OK);
  name[0] = 'X';
  EXPECT_STREQ(sound->name(), "se001");
  EXPECT_EQ(sound->SetName(nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(sound->name(), nullptr);
}

TEST_F(SoundEngine, AnUnplayableFormatFailsWithALogLine) {
  const ps::WaveFormat format = ps::MakePcmFormat(6, 44100, 16);
  DSSound* sound = reinterpret_cast<DSSound*>(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(g_DirectSound->CreateBuffer(&sound, 0, &format, nullptr, 1200), ps::DSERR_BADFORMAT);
  EXPECT_EQ(sound, nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("DirectSound::CreateBuffer: DSERR_BADFORMAT"));
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

TEST_F(SoundEngine, WaveBuffersArePaddedToTheMinimumAndNamedAfterTheirFile) {
  const std::string path = program_.write("sound/blip.wav", StereoWav(25, 300)).string();
  DSSound* sound = nullptr;
  ASSERT_EQ(g_DirectSound->CreateWaveBuffer(path.c_str(), &sound, ps::DSBCAPS_CTRLVOLUME, 4000, 1.0f), S_OK);
  EXPECT_EQ(sound->buffer()->bytes(), 4000u);
  EXPECT_STREQ(sound->name(), path.c_str());
  sound->buffer()->Play(0, 0, 0);
  const std::vector<int16_t> out = Render(30);
  EXPECT_EQ(out[2 * 24], 300);
  EXPECT_EQ(out[2 * 25], 0);

  testing::internal::CaptureStderr();
  EXPECT_EQ(g_DirectSound->CreateWaveBuffer("sound\\none.wav", &sound, 0, 0, 1.0f), E_FAIL);
  EXPECT_EQ(sound, nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("DirectSound::CreateWaveBuffer: E_FAIL \"sound\\none.wav\""));
}

TEST_F(SoundEngine, PlaySoundFilePlaysOnceAndForgetsTheSound) {
  program_.write("sound/click.wav", StereoWav(10, 1000));
  ASSERT_EQ(PlaySoundFile("sound\\click.wav", -2000, ps::DSBCAPS_CTRLVOLUME, 1.0f), S_OK);
  ASSERT_EQ(g_DirectSound->sounds().size(), 1u);
  EXPECT_EQ(Render(1)[0], 100);
  Render(20);
  Advance(1000);
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

// The memory of a destroyed sound may serve the next sound of its size: that sound still starts
// as a new one, holding only its own samples, and memory someone still holds is left alone.
TEST_F(SoundEngine, ASoundMadeAfterADestroyedOneOfItsSizeStartsAsANewOne) {
  const ps::WaveFormat format = ps::MakePcmFormat(2, 44100, 16);
  SetSoundMasterCeiling(-1000);
  DSSound* first = Make(8, 10000, ps::DSBCAPS_CTRLPAN);
  first->SetVolume(-3000);
  first->buffer()->SetPan(-5000);
  first->buffer()->Play(0, 0, ps::DSBPLAY_LOOPING);
  Render(3);
  first->SetName("first");
  const int32_t firstSlot = first->slot();
  first->Destroy();

  DSSound* second = Make(8, 4000, ps::DSBCAPS_CTRLPAN);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->slot(), firstSlot + 1);
  EXPECT_EQ(second->name(), nullptr);
  EXPECT_EQ(second->volume(), 0);
  EXPECT_EQ(BufferVolume(second), -1000);
  EXPECT_EQ(second->GetStatus(), 0u);
  int32_t pan = 1;
  uint32_t position = 1;
  second->buffer()->GetPan(&pan);
  second->buffer()->GetCurrentPosition(&position, nullptr);
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(Render(1)[0], 0) << "nothing plays until the new sound is played";
  second->buffer()->SetVolume(0);
  second->buffer()->Play(0, 0, 0);
  EXPECT_EQ(Render(1), (std::vector<int16_t>{4000, 4000}));
  second->Destroy();

  DSSound* silent = nullptr;
  ASSERT_EQ(g_DirectSound->CreateBuffer(&silent, ps::DSBCAPS_CTRLPAN, &format, nullptr, 32), S_OK);
  silent->buffer()->Play(0, 0, 0);
  EXPECT_EQ(Render(8), std::vector<int16_t>(16, 0)) << "a sound made without samples is silent";
  silent->Destroy();

  SetSoundMasterCeiling(0);
  DSSound* music = Make(8, 1234);
  const std::shared_ptr<ps::Buffer> held = music->sharedBuffer();
  music->Destroy();
  DSSound* next = Make(8, 99);
  EXPECT_NE(next->buffer(), held.get());
  held->Play(0, 0, 0);
  EXPECT_EQ(Render(1), (std::vector<int16_t>{1234, 1234})) << "the held buffer keeps its own samples";
  EXPECT_EQ(g_DirectSound->sounds(), (std::list<DSSound*>{next}));
}

// A new sound takes the spare buffer that fits it most closely, of any size or format its memory
// holds, and plays just its own samples.
TEST_F(SoundEngine, ANewSoundTakesTheClosestFittingSpareBuffer) {
  DSSound* large = Make(400, 1);
  DSSound* medium = Make(40, 2);
  DSSound* small = Make(4, 3);
  const ps::Buffer* const largeBuffer = large->buffer();
  const ps::Buffer* const mediumBuffer = medium->buffer();
  large->Destroy();
  small->Destroy();
  medium->Destroy();

  const std::vector<int16_t> mono(30, 700);  // 60 bytes: more than the small one holds
  const ps::WaveFormat format = ps::MakePcmFormat(1, 22050, 16);
  DSSound* sound = nullptr;
  ASSERT_EQ(g_DirectSound->CreateBuffer(&sound, 0, &format, mono.data(), 60), S_OK);
  EXPECT_EQ(sound->buffer(), mediumBuffer);
  DSSound* longer = Make(100, 4);
  EXPECT_EQ(longer->buffer(), largeBuffer);
  uint32_t bytes = 0;
  sound->buffer()->GetCaps(nullptr, &bytes);
  EXPECT_EQ(bytes, 60u);
  sound->buffer()->Play(0, 0, 0);
  const std::vector<int16_t> out = Render(62);
  EXPECT_EQ(out[0], 700);
  EXPECT_EQ(out[2 * 59], 700);
  EXPECT_EQ(out[2 * 60], 0) << "30 frames at half the mix rate, then silence";
  EXPECT_EQ(sound->GetStatus(), 0u);
}

// Spare buffers keep their memory, so the spares are bounded in bytes (4 MB) as well as in
// number: a longer sound's buffer is let go at once, and beyond the bound the oldest spares go.
TEST_F(SoundEngine, SpareBuffersHoldAtMostFourMegabytes) {
  const auto retired = [this](uint32_t frames) {
    DSSound* sound = Make(frames, 1);
    std::weak_ptr<ps::Buffer> buffer = sound->sharedBuffer();
    sound->Destroy();
    return buffer;
  };
  const uint32_t kFourMegabytes = 1u << 20;  // in frames of 4 bytes
  EXPECT_TRUE(retired(kFourMegabytes + 1).expired()) << "more than the bound alone";
  const std::weak_ptr<ps::Buffer> small = retired(16);
  const std::weak_ptr<ps::Buffer> half = retired(kFourMegabytes / 2 - 4);
  EXPECT_FALSE(small.expired());
  EXPECT_FALSE(half.expired());
  // Too large for either spare: made anew, and kept in the room the oldest leaves.
  const std::weak_ptr<ps::Buffer> larger = retired(kFourMegabytes / 2 + 4);
  EXPECT_TRUE(small.expired());
  EXPECT_FALSE(half.expired()) << "the newer stays while there is room";
  EXPECT_FALSE(larger.expired());
}

// A one-shot sound that ended with nobody holding it serves the next sound, which starts as a new
// one; a sound played again while the first still plays is a sound of its own, and the sounds
// kept are few: beyond them, sounds are made and deleted as before.
TEST_F(SoundEngine, ASoundThatEndedUnheldServesTheNextPlayAndAReplayWhileItPlaysIsASoundOfItsOwn) {
  DSSound* first = Make(10, 300);
  first->SetName("se\\first.wav");
  first->SetVolume(-3000);
  first->group = 7;
  first->channelVolume = 50;
  ASSERT_EQ(first->PlayAndDelete(), S_OK);
  Render(20);
  Advance(1000);
  ASSERT_FALSE(Live(first));

  DSSound* again = Make(10, 300);
  ASSERT_EQ(again, first) << "the ended sound was not kept for the next play";
  EXPECT_EQ(again->references(), 1);
  EXPECT_EQ(again->name(), nullptr);
  EXPECT_EQ(again->volume(), 0);
  EXPECT_EQ(again->group, 0);
  EXPECT_EQ(again->channelVolume, 0);
  EXPECT_EQ(again->GetStatus(), 0u);
  again->SetName("se\\first.wav");
  ASSERT_EQ(again->PlayAndDelete(), S_OK);
  // The same sound again while the first play goes on: both play, each from its own start.
  Render(4);
  DSSound* overlapping = Make(10, 300);
  ASSERT_NE(overlapping, again);
  ASSERT_EQ(overlapping->PlayAndDelete(), S_OK);
  EXPECT_EQ(Render(1), (std::vector<int16_t>{600, 600}));
  EXPECT_EQ(g_DirectSound->sounds(), (std::list<DSSound*>{again, overlapping}));
  EXPECT_STREQ(again->name(), "se\\first.wav");
  Render(20);
  Advance(1000);
  EXPECT_TRUE(g_DirectSound->sounds().empty());

  // Kept sounds played again get watches of their own: still playing, they live on.
  DSSound* held = Make(100, 5);
  held->AddRef();
  ASSERT_EQ(held->PlayAndRelease(), S_OK);
  DSSound* longer = Make(100000, 5);
  ASSERT_EQ(longer->PlayAndDelete(), S_OK);
  Advance(1000);
  EXPECT_TRUE(Live(held));
  EXPECT_TRUE(Live(longer));

  // Forty ended at once: the engine keeps some and deletes the rest; forty new sounds then all
  // work, each holding its own samples.
  std::vector<DSSound*> many;
  for (int i = 0; i < 40; ++i) many.push_back(Make(4, static_cast<int16_t>(i)));
  for (DSSound* sound : many) sound->Release();
  std::vector<DSSound*> made;
  for (int i = 0; i < 40; ++i) made.push_back(Make(4, static_cast<int16_t>(1000 + i)));
  longer->Destroy();
  held->Destroy();
  for (int i = 0; i < 40; ++i) {
    ASSERT_NE(made[i], nullptr);
    ASSERT_TRUE(Live(made[i])) << i;
    EXPECT_EQ(std::count(made.begin(), made.end(), made[i]), 1) << i;
    made[i]->buffer()->Play(0, 0, 0);
    EXPECT_EQ(Render(1)[0], 1000 + i) << i;
    made[i]->buffer()->Stop();
  }
}

// Effect sounds played and left to end, as a battle's effects play them: once the busiest moment
// has passed, the next sounds take the ended ones' buffers, records and names, whatever their
// lengths and the lengths of their paths, without asking the heap.
TEST_F(SoundEngine, EffectSoundsPlayedAfterEndedOnesAllocateNothing) {
  const ps::WaveFormat format = ps::MakePcmFormat(2, 44100, 16);
  const std::vector<int16_t> samples(2 * 600, 9);
  const std::string longPath = "sound\\effect\\" + std::string(90, 'x') + ".ogg";
  const std::string longerPath = "sound\\" + longPath;
  std::vector<int16_t> out(2 * 601);
  auto playRound = [&](const char* path, uint32_t frames) {
    for (int i = 0; i < 8; ++i) ASSERT_EQ(PlaySoundSamples(path, format, samples.data(), frames * 4, -100, 0), S_OK);
    g_DirectSound->device()->render(out.data(), frames + 1);
    Advance(1000);
  };
  playRound("sound\\se\\first.wav", 600);
  ASSERT_TRUE(g_DirectSound->sounds().empty());
  const test_support::AllocationCount allocations;
  playRound(longPath.c_str(), 300);
  playRound("se\\b.wav", 600);
  playRound(longerPath.c_str(), 600);
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

TEST_F(SoundEngine, ReinitialisingDestroysEverySound) {
  Make(4, 1);
  Make(4, 2);
  ASSERT_EQ(g_DirectSound->sounds().size(), 2u);
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  EXPECT_TRUE(g_DirectSound->sounds().empty());
  EXPECT_EQ(g_DirectSound->masterCeiling(), 0);
}

TEST_F(SoundEngine, WithoutAnEngineTheCeilingIsStoredAndRequestsFail) {
  DestroyDirectSound();
  EXPECT_EQ(PlaySoundFile("sound\\click.wav", 0, 0, 1.0f), E_FAIL);
  SetSoundMasterCeiling(-10000);
  EXPECT_EQ(GetSoundMasterCeiling(), -10000);
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  EXPECT_EQ(GetSoundMasterCeiling(), 0);
}

TEST(SoundEngineStartup, TheDummyDriverIsRecordedAndLogged) {
  test_support::UseTemporaryHomeOnce();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ps::SetOutputKind(ps::OutputKind::System);
  testing::internal::CaptureStderr();
  ASSERT_EQ(DirectSound::Initialize(), S_OK);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(GetSoundDriverList().size(), 1u);
  EXPECT_EQ(GetSoundDriverList()[0].file, "dummy");
  EXPECT_THAT(log, HasSubstr("Sound Driver Name: " + GetSoundDriverList()[0].name));
  EXPECT_THAT(log, HasSubstr("Driver File Name: dummy"));
  EXPECT_THAT(log, ::testing::ContainsRegex("Driver Version: [0-9]+\\.[0-9][0-9]\\.[0-9][0-9]\\.0000"));
  DestroyDirectSound();
}

TEST(SoundEngineStartup, WithoutAnAudioDriverTheGameHasNoSound) {
  test_support::UseTemporaryHomeOnce();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ps::SetOutputKind(ps::OutputKind::System);
  testing::internal::CaptureStderr();
  EXPECT_EQ(DirectSound::Initialize(), ps::DSERR_NODRIVER);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("DirectSound::Initialize: DSERR_NODRIVER"));
  EXPECT_EQ(g_DirectSound, nullptr);
  EXPECT_TRUE(GetSoundDriverList().empty());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
