// A motion's sound event plays through the sound layer and keeps nothing of the sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_cache.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/sound_codes.h"
#include "platform/sound/volume_scale.h"
#include "platform/win/message_queue.h"
#include "puppet/event/event_kinds.h"
#include "puppet/implement.h"
#include "tests/support/fixture_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace ps = platform::sound;

// The clock that the message queue reads in these tests. It moves only when a test adds to it, so
// nothing depends on real time.
uint32_t testTicks = 0;
uint32_t TestTicks() { return testTicks; }

// Runs the sound layer on a program folder that holds one sound, se01, with the test's own clock
// and a manual output. The cache is emptied before and after each test, so sounds do not carry
// over.
class SoundEvent : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    program_.write("sound/se01.wav", test_support::FixtureBytes("sound/list_chunk.wav"));
    SetProgramFolder(program_.path().wstring());
    platform::win::SetTickSource(&TestTicks);
    // With manual output the test mixes the sound itself by calling render, so a sound cannot end
    // before it has been checked.
    ps::SetOutputKind(ps::OutputKind::Manual);
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    velkor::sound::reset_cache();
  }
  void TearDown() override {
    velkor::sound::reset_cache();
    DestroyDirectSound();
    platform::win::ResetMessageQueue();
    platform::win::SetTickSource(nullptr);
    ps::SetOutputKind(ps::OutputKind::System);
    SetProgramFolder(L"");
  }

  test_support::TempFolder program_;
  velkor::puppet::implement_t puppet{1.0f};
};

TEST_F(SoundEvent, EachFirePlaysTheNamedSoundAtItsVolumeAndLetsItGoWhenItEnds) {
  const velkor::puppet::sound_t event("se01", 0.5f);
  event.fire(nullptr, puppet);
  event.fire(nullptr, puppet);
  // Firing twice gives two separate sounds, not a restart of the first.
  ASSERT_EQ(g_DirectSound->sounds().size(), 2u);
  for (DSSound* sound : g_DirectSound->sounds()) {
    EXPECT_EQ(sound->GetStatus() & ps::DSBSTATUS_PLAYING, ps::DSBSTATUS_PLAYING);
    EXPECT_EQ(sound->volume(), ScaleDSVolume(0, 0.5));
    EXPECT_EQ(sound->references(), 1) << "the event keeps no reference";
  }

  // A millisecond of sound at 8 kHz, mixed at 44.1 kHz.
  std::vector<int16_t> out(2 * 64);
  g_DirectSound->device()->render(out.data(), 64);
  // Moves the clock on before the queue is emptied, so that timed messages are due when the loop
  // looks for them.
  testTicks += 1000;
  platform::win::MSG message;
  while (platform::win::PeekMessage(&message, nullptr, 0, 0, platform::win::PM_REMOVE))
    platform::win::DispatchMessage(&message);
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

TEST_F(SoundEvent, AnEmptyOrUnknownNamePlaysNothing) {
  velkor::puppet::sound_t(velkor::string_t(), 1.0f).fire(nullptr, puppet);
  // SetUp writes only se01, so this name has no file behind it.
  velkor::puppet::sound_t("se02", 1.0f).fire(nullptr, puppet);
  EXPECT_TRUE(g_DirectSound->sounds().empty());
}

}  // namespace
