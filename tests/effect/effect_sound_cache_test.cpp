// The decoded effect sounds kept by name: a kept sound plays again without its file, a sound
// that fails to load is looked for again, the cache keeps a bounded count and size dropping the
// least recently played, and a new program folder forgets it. A stream of effects that play
// sounds every frame asks the heap for nothing once warm.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effect/effect.h"
#include "effect/effect_sound.h"
#include "effect/effect_sound_cache.h"
#include "effect/effect_update.h"
#include "tests/effect/recording_sound_player.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace efEffect;
using effect_test::U16;
using effect_test::U32;
using ::testing::EndsWith;

// A 16-bit mono WAV of `sampleBytes` bytes of samples.
std::string MonoWav(uint32_t sampleBytes) {
  std::string bytes = "RIFF" + U32(36 + sampleBytes) + "WAVEfmt " + U32(16) + U16(1) + U16(1) + U32(22050) +
                      U32(44100) + U16(2) + U16(16) + "data" + U32(sampleBytes);
  bytes.append(sampleBytes, '\x10');
  return bytes;
}

class EffectSoundCacheTest : public effect_test::RecordingSoundTest {
 protected:
  void SetUp() override {
    RecordingSoundTest::SetUp();
    ClearEffectSoundCache();
  }
  void TearDown() override {
    ClearEffectSoundCache();
    RecordingSoundTest::TearDown();
  }

  // Plays `name` as a fresh frame would (its repeat guard cleared first).
  int Play(const char* name) {
    ClearEffectSounds();
    return PlayEffectSound(name, 100);
  }
};

}  // namespace

TEST_F(EffectSoundCacheTest, AKeptSoundPlaysAgainAfterItsFileIsGone) {
  ASSERT_EQ(Play("blip"), 0);
  EXPECT_TRUE(IsEffectSoundCached("blip"));
  std::filesystem::remove(program_.path() / "sound" / "blip.wav");
  EXPECT_EQ(Play("blip"), 0);
  const std::vector<effect_test::played_t> played = Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_THAT(played[1].path, EndsWith("sound\\blip.wav"));
  EXPECT_EQ(g_DirectSound->sounds().back()->buffer()->bytes(), g_DirectSound->sounds().front()->buffer()->bytes());
  EXPECT_EQ(CachedEffectSoundCount(), 1u);
}

TEST_F(EffectSoundCacheTest, ASoundThatFailsToLoadIsNotKeptAndLoadsOnceItsFileAppears) {
  testing::internal::CaptureStderr();
  EXPECT_LT(Play("late"), 0);
  program_.write("sound/bad.wav", "RIFF but nothing after");
  EXPECT_LT(Play("bad"), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(CachedEffectSoundCount(), 0u);
  EXPECT_EQ(CachedEffectSoundBytes(), 0u);

  program_.write("sound/late.wav", effect_test::ToneWav());
  program_.write("sound/bad.wav", effect_test::ToneWav());
  EXPECT_EQ(Play("late"), 0);
  EXPECT_EQ(Play("bad"), 0);
  EXPECT_EQ(CachedEffectSoundCount(), 2u);
  EXPECT_EQ(Played().size(), 2u);
}

TEST_F(EffectSoundCacheTest, PastTheCountTheLeastRecentlyPlayedSoundIsDropped) {
  std::vector<std::string> names;
  for (size_t i = 0; i < kMostCachedEffectSounds; ++i) {
    names.push_back("tone" + std::to_string(i));
    program_.write("sound/" + names.back() + ".wav", MonoWav(64));
  }
  for (const std::string& name : names) ASSERT_EQ(Play(name.c_str()), 0) << name;
  ASSERT_EQ(CachedEffectSoundCount(), kMostCachedEffectSounds);
  ASSERT_EQ(Play(names[0].c_str()), 0);  // the oldest is the most recent again

  ASSERT_EQ(Play("blip"), 0);
  EXPECT_EQ(CachedEffectSoundCount(), kMostCachedEffectSounds);
  EXPECT_TRUE(IsEffectSoundCached("blip"));
  EXPECT_TRUE(IsEffectSoundCached(names[0].c_str()));
  EXPECT_FALSE(IsEffectSoundCached(names[1].c_str()));
  EXPECT_TRUE(IsEffectSoundCached(names[2].c_str()));
}

TEST_F(EffectSoundCacheTest, PastTheByteBoundOlderSoundsAreDroppedAndALargerSoundIsNotKept) {
  constexpr uint32_t kTwoFifths = static_cast<uint32_t>(kMostCachedEffectSoundBytes / 5 * 2);
  program_.write("sound/first.wav", MonoWav(kTwoFifths));
  program_.write("sound/second.wav", MonoWav(kTwoFifths));
  program_.write("sound/third.wav", MonoWav(kTwoFifths));
  program_.write("sound/huge.wav", MonoWav(static_cast<uint32_t>(kMostCachedEffectSoundBytes) + 2));

  for (const char* name : {"first", "second", "blip", "third"}) ASSERT_EQ(Play(name), 0) << name;
  EXPECT_FALSE(IsEffectSoundCached("first"));
  EXPECT_TRUE(IsEffectSoundCached("second"));
  EXPECT_TRUE(IsEffectSoundCached("blip"));
  EXPECT_TRUE(IsEffectSoundCached("third"));
  EXPECT_LE(CachedEffectSoundBytes(), kMostCachedEffectSoundBytes);

  EXPECT_EQ(Play("huge"), 0);
  EXPECT_FALSE(IsEffectSoundCached("huge"));
  EXPECT_EQ(CachedEffectSoundCount(), 3u);
  EXPECT_EQ(g_DirectSound->sounds().back()->buffer()->bytes(), kMostCachedEffectSoundBytes + 2);
}

TEST_F(EffectSoundCacheTest, ANewProgramFolderForgetsTheKeptSounds) {
  ASSERT_EQ(Play("blip"), 0);
  test_support::TempFolder other;
  other.write("sound/blip.wav", MonoWav(10));
  SetProgramFolder(other.path().wstring());
  ASSERT_EQ(Play("blip"), 0);
  EXPECT_EQ(g_DirectSound->sounds().back()->buffer()->bytes(), 10u);
  EXPECT_THAT(Played().back().path, EndsWith("sound\\blip.wav"));
  EXPECT_EQ(CachedEffectSoundCount(), 1u);
  SetProgramFolder(program_.path().wstring());
}

namespace {

// Lives a few frames and asks for a sound every update, as the library's spells do.
class ChimingEffect final : public CEffect {
 public:
  explicit ChimingEffect(const char* sound)
      : CEffect(3, kEffectAllGroups, kEffectAllGroups, 0.0, kRegisterInsert), sound_(sound) {}

  bool Update(double) override {
    PlayEffectSound(sound_, 80);
    return elapsed < 0.05;
  }

 private:
  const char* sound_;
};

}  // namespace

TEST_F(EffectSoundCacheTest, ARollingStreamOfEffectsPlayingSoundsAllocatesNothingOnceWarmWithoutAnEngine) {
  DestroyDirectSound();
  constexpr double kFrame = 1.0 / 60.0;
  auto frame = [] {
    new ChimingEffect("blip");
    new ChimingEffect("ping");
    UpdateEffects(kFrame);
  };
  for (int i = 0; i < 30; ++i) frame();
  const test_support::AllocationCount allocations;
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(allocations.count(), 0);
}
