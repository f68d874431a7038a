/*
 * Builds WAV data in memory and brings sound, settings and scenario state to known values around
 * each test. SetUp points the home and program folders at temporary ones, picks the manual output
 * and starts the sound engine; TearDown stops the voices, destroys the engine and resets the
 * shared state. Between the two, tests write voice files into the program folder, exchange values
 * with the settings store and read the log back as narrow text.
 */
#include "tests/script/scenario_sound_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/sound/direct_sound.h"
#include "device/sound/sound_volume.h"
#include "platform/codepage/codepage.h"
#include "platform/sound/audio_output.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "script/voice/speaker_voice_state.h"
#include "script/voice/voice_player.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/registry_settings.h"

namespace script_test {

namespace {

// Low byte first, as WAV files need: 1000 is 0x03E8 and gives the bytes E8 03.
std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

}  // namespace

std::string MonoWav(uint32_t frames) {
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus 2
  // bytes a frame: 800 frames give 1636, and a data size of 1600.
  std::string bytes = "RIFF" + U32(36 + frames * 2) + "WAVEfmt " + U32(16) + U16(1) + U16(1) + U32(8000) +
                      U32(16000) + U16(2) + U16(16) + "data" + U32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) bytes += U16(static_cast<uint16_t>(i % 2 ? 1000 : -1000));
  return bytes;
}

void ScenarioSoundTest::SetUp() {
  test_support::UseTemporaryHome(home_.path());
  SetProgramFolder(program_.path().wstring());
  loggingEnabled = 1;
  platform::sound::SetOutputKind(platform::sound::OutputKind::Manual);
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  velkor::sound::set_volume_settings({});
  SetScenarioSettingsLinks({});
  ResetSpeakerVoiceStatesForTest();
  ResetSystemFlagsToStart();
  g_VoiceReplayTagging = false;
}

void ScenarioSoundTest::TearDown() {
  StopAllVoices();
  DestroyDirectSound();
  SetSoundMasterCeiling(0);
  platform::sound::SetOutputKind(platform::sound::OutputKind::System);
  SetProgramFolder(L"");
  velkor::sound::set_volume_settings({});
  ResetSpeakerVoiceStatesForTest();
  ResetSystemFlagsToStart();
  SetScenarioSettingsLinks({});
}

void ScenarioSoundTest::WriteVoice(const std::string& name, uint32_t frames) {
  program_.write("voice/" + name + ".wav", MonoWav(frames));
}

int ScenarioSoundTest::StoredVoiceValue(const char* name) {
  int32_t value = -1;
  // A failed read and a stored -1 give the same result, so a test cannot tell them apart.
  return ReadSetting(kVoiceRegistryKey, kUserSettingsRoot, name, &value, sizeof value, nullptr) ? value : -1;
}

void ScenarioSoundTest::StoreVoiceValue(const char* name, int value) {
  WriteSetting(kVoiceRegistryKey, kUserSettingsRoot, name, REG_DWORD, &value, sizeof value);
}

std::string ScenarioSoundTest::LogText() const {
  std::ifstream in(std::filesystem::path(GetLogFilePath()), std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), {});
  std::u16string units;
  // Starts after the two bytes at the head of the file and joins pairs low byte first. The
  // unsigned casts keep a byte of 0x80 or more from sign-extending over the other half, and an odd
  // last byte is dropped.
  for (size_t i = 2; i + 1 < raw.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8));
  }
  std::string narrow;
  platform::codepage::from_wide(platform::codepage::utf16_to_wide(units), platform::codepage::kAnsi, narrow);
  return narrow;
}

}  // namespace script_test
