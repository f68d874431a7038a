// The sample's battle voices and sounds through the real sound layer: the player's line from the
// voice table plays and makes its speaker busy, and the battle view's sounds are there to play.
#include <gtest/gtest.h>

#include <memory>

#include "device/sound/direct_sound.h"
#include "device/sound/sound_cache.h"
#include "device/sound/sound_play.h"
#include "interface/speech/speak.h"
#include "platform/fs/folders.h"
#include "platform/sound/audio_output.h"
#include "platform/win/message_queue.h"
#include "scene/core/core.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// Goes into the voice cue as its speaker and is also the key looked up in speech_busy_times(); the
// two constants below are the kinds of line asked of that speaker.
constexpr std::int32_t kPlayerInfo = 10;
constexpr std::int32_t kTrapAvoided = 13;
constexpr std::int32_t kAppearing = 1;

class SpeechSampleTest : public ::testing::Test {
 protected:
  // The output kind is chosen before DirectSound is initialized, and TearDown puts it back after
  // DirectSound is destroyed, so the kind does not change under a live sound layer.
  void SetUp() override {
    // A fatal failure inside the helper would by itself just return from the helper; the macro
    // makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(
        test_support::UseExtractedArchive(platform::fs::executable_folder() + "sample.pak", folder_.path()));
    platform::sound::SetOutputKind(platform::sound::OutputKind::Manual);
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    velkor::sound::reset_cache();
    velkor::Interface::speech_busy_times().clear();
  }
  // GoogleTest runs this even when an assertion in SetUp has failed, so it can follow a
  // half-finished setup. The cache is emptied while the sound layer still exists.
  void TearDown() override {
    velkor::Interface::speech_busy_times().clear();
    velkor::sound::reset_cache();
    DestroyDirectSound();
    platform::win::ResetMessageQueue();
    platform::sound::SetOutputKind(platform::sound::OutputKind::System);
    SetProgramFolder(L"");
  }

  // The comma expression switches to the temporary home before the folder is created, and core_ is
  // built after both.
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::shared_ptr<velkor::core::core_t> core_ = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
};

TEST_F(SpeechSampleTest, ThePlayersLinesPlayFromTheVoiceTableAndMakeItBusy) {
  for (std::int32_t kind : {kTrapAvoided, kAppearing}) {
    SCOPED_TRACE(kind);
    // Without this clear, the entry left by kind 13 would satisfy the count for kind 1 even if
    // that line stayed silent.
    velkor::Interface::speech_busy_times().clear();
    velkor::Interface::speak_one(core_.get(), velkor::sound::voice_t{kPlayerInfo, 0, kind}, {});
    EXPECT_EQ(velkor::Interface::speech_busy_times().count(kPlayerInfo), 1u) << "the line did not play";
  }
}

TEST_F(SpeechSampleTest, TheBattleViewsSoundsPlayByName) {
  // "sc025" is also the sound that speech_test.cpp expects along with voice kinds 33 and 34.
  for (const char* name : {"sc025", "sc113", "sb036"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(velkor::sound::play(name, 1.0f, 0.0f, nullptr), nullptr);
  }
}

}  // namespace
