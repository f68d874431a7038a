// The generated message window art loads as the windows expect it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/sprite/sprite.h"
#include "tests/support/headless_device.h"
#include "vlib/file_layer.h"
#include "vlib/resource_names.h"

namespace {

// The sprites' textures load onto a device.
class MessageSampleArt : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    InitResourceTables(L"Ostrelan\\marrowen_1", nullptr);
    SetProgramFolder(WidePathFromNarrow(MARROWEN_SAMPLE_ART) + L"/");
  }
  void TearDown() override {
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }
};

TEST_F(MessageSampleArt, FrameSpriteHasTheFrameAndEveryButtonLook) {
  std::unique_ptr<ISprite> sprite(ISprite::Create("message", 1));
  ASSERT_NE(sprite, nullptr);
  EXPECT_GE(sprite->FindAnimation("FRAME"), 0);
  for (const char* button : {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"}) {
    for (const char* look : {"ENABLE", "OVER", "DOWN", "DISABLE"}) {
      const std::string name = std::string(button) + "_" + look;
      EXPECT_GE(sprite->FindAnimation(name.c_str()), 0) << name;
    }
  }
}

TEST_F(MessageSampleArt, CursorSpriteHasTheSevenModeAnimations) {
  std::unique_ptr<ISprite> sprite(ISprite::Create("vexo", 1));
  ASSERT_NE(sprite, nullptr);
  for (const char* name : {"STANDARD", "AUTO_BEGIN", "AUTO", "AUTO_END", "SKIP_BEGIN", "SKIP", "SKIP_END"}) {
    EXPECT_GE(sprite->FindAnimation(name), 0) << name;
  }
}

}  // namespace
