#pragma once
// A temporary home and program folder, the sound engine on the manual (silent) output, WAV
// voices written by the test, and the voice state back at its program-start values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/temp_folder.h"

namespace script_test {

// A mono 16-bit 8000 Hz WAV of `frames` frames.
std::string MonoWav(uint32_t frames);

class ScenarioSoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes program/voice/<name>.wav of `frames` frames (8000 frames a second).
  void WriteVoice(const std::string& name, uint32_t frames);
  // The 32-bit registry value under "voice", or -1.
  static int StoredVoiceValue(const char* name);
  static void StoreVoiceValue(const char* name, int value);
  // The log since the test began, in code page 932.
  std::string LogText() const;

  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
  test_support::TempFolder program_;
};

}  // namespace script_test
