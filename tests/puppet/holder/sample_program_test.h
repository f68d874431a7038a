#pragma once
// A headless 64 x 64 device with the built sample archive as the program folder and sound
// started, as the holders that load models need them. For test files built with
// MARROWEN_SAMPLE_PAK.
#include <gtest/gtest.h>

#include <string>

#include "device/sound/direct_sound.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace holder_test {

class SampleProgramTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    test_support::UseTemporaryHomeOnce();
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    loggingEnabled = 1;
  }
  void TearDown() override {
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  test_support::TempFolder folder_;
};

}  // namespace holder_test
