#pragma once
// Sounds played on the sound engine with no output: they stay listed with their path, volume and
// flags, so a test sees what played. The sound folder holds two short tones, "blip" and "ping";
// the sound-effect setting is the fixture's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_volume.h"
#include "platform/sound/audio_output.h"
#include "platform/win/message_queue.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace effect_test {

inline std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// A short 16-bit stereo tone.
inline std::string ToneWav() {
  constexpr uint32_t kFrames = 64;
  std::string bytes = "RIFF" + U32(36 + kFrames * 4) + "WAVEfmt " + U32(16) + U16(1) + U16(2) + U32(44100) +
                      U32(176400) + U16(4) + U16(16) + "data" + U32(kFrames * 4);
  for (uint32_t i = 0; i < kFrames * 2; ++i) bytes += U16(1000);
  return bytes;
}

struct played_t {
  std::string path;
  int32_t volume;
  uint32_t flags;
};

class RecordingSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    program_.write("sound/blip.wav", ToneWav());
    program_.write("sound/ping.wav", ToneWav());
    SetProgramFolder(program_.path().wstring());
    platform::sound::SetOutputKind(platform::sound::OutputKind::Manual);
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    velkor::sound::volume_settings_t settings;
    settings.sound_level = [this] { return setting_; };
    velkor::sound::set_volume_settings(std::move(settings));
    effect_test::ResetEffectEngine();
  }
  void TearDown() override {
    effect_test::ResetEffectEngine();
    velkor::sound::set_volume_settings({});
    DestroyDirectSound();
    platform::win::ResetMessageQueue();
    platform::sound::SetOutputKind(platform::sound::OutputKind::System);
    SetProgramFolder(L"");
  }

  // Every sound the engine holds, oldest first.
  std::vector<played_t> Played() const {
    std::vector<played_t> played;
    for (const DSSound* sound : g_DirectSound->sounds()) {
      played.push_back({sound->name() ? sound->name() : "", sound->volume(), sound->flags()});
    }
    return played;
  }

  // The held sounds' file names without folder and extension, oldest first.
  std::vector<std::string> PlayedNames() const {
    std::vector<std::string> names;
    for (const played_t& sound : Played()) {
      const size_t slash = sound.path.rfind('\\');
      const std::string file = sound.path.substr(slash + 1);
      names.push_back(file.substr(0, file.size() - 4));
    }
    return names;
  }

  test_support::TempFolder program_;
  int setting_ = 10000;
};

}  // namespace effect_test
