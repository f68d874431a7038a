// The generated message window art loads as the windows expect it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/graphics/planes/d3d_plane.h"
#include "device/sprite/sprite.h"
#include "script/message/message_log.h"
#include "script/message_window/message_window.h"
#include "script/message_window/window_planes.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/script/message_window_fixture.h"
#include "tests/support/headless_device.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

// The sprites' textures load onto a device.
class MessageSampleArt : public test_support::HeadlessDeviceTest {
 protected:
  // ASSERT checks inside a helper return only from that helper, so the wrapper is what stops SetUp
  // when CreateDevice has failed.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    InitResourceTables(L"Ostrelan\\marrowen_1", nullptr);
    SetProgramFolder(WidePathFromNarrow(MARROWEN_SAMPLE_ART_DIR) + L"/");
  }
  void TearDown() override {
    // The program folder outlives the fixture object, so it is emptied here, or a later test in
    // the same process would still look in the sample art folder.
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }
};

TEST_F(MessageSampleArt, FrameSpriteHasTheFrameAndEveryButtonLook) {
  std::unique_ptr<ISprite> sprite(ISprite::Create("message", 1));
  ASSERT_NE(sprite, nullptr);
  EXPECT_GE(sprite->FindAnimation("FRAME"), 0);
  // Eight buttons with four looks give 32 names, from "SKIP_ENABLE" to "QLOAD_DISABLE". EXPECT
  // lets one run report every missing name.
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

TEST_F(MessageSampleArt, TheWindowBackgroundPictureLoadsFromTheSpriteFiles) {
  // The plane is given up through Release, not delete. Only EXPECT checks stand in between, so a
  // failed load still reaches the Release.
  D3DPlane* plane = new D3DPlane();
  EXPECT_TRUE(SUCCEEDED(plane->LoadTexture(GetResourcePathA(5, "MsgBack.png"), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)));
  EXPECT_EQ(plane->width, 1280);
  EXPECT_GT(plane->height, 0);
  plane->Release();
}

TEST_F(MessageSampleArt, FaceStandsLeftOrMirroredRightAndSlidesOutWhileHidden) {
  // SetUp of this fixture leaves the window state alone, so the test resets it here and once more
  // at its end, while the device still exists.
  message_window_test::ResetMessageWindowState();
  MessageWindowRecord& window = CurrentMessageWindow();
  ShowFace("rina");
  ASSERT_TRUE(window.face_plane);
  EXPECT_EQ(window.face_right, 0);
  EXPECT_EQ(window.face_plane->pivot.x, 0.0f);
  EXPECT_EQ(window.face_plane->position.x, 0.0f);
  EXPECT_EQ(window.face_y, 720);
  EXPECT_EQ(GetMessageWindow().current.face, "rina");
  // Closed (hidden) the face slides out by its width and fades.
  window.face_plane->updateCallback(window.face_plane.get(), 0.0, window.face_plane->updateData);
  // Position is minus the whole width, and the colour's top byte, its alpha, is 0.
  EXPECT_EQ(window.face_plane->position.x, -static_cast<float>(window.face_plane->width));
  EXPECT_EQ(window.face_plane->colour >> 24, 0u);

  // The same face is shown again after the flag changes, so ShowFace must take up the new side
  // even for an unchanged name.
  g_SystemFlags[kFaceRight] = 1;
  ShowFace("rina");
  ASSERT_TRUE(window.face_plane);
  EXPECT_EQ(window.face_right, 1);
  EXPECT_TRUE(window.face_plane->flags & D3DPlane::kMirrorU);
  EXPECT_EQ(window.face_plane->position.x, 1280.0f);

  // The first name has to drop the face left from above; the other two show that an empty name and
  // one without a picture create no plane either.
  for (const char* none : {"*rina", "", "nobody"}) {
    ShowFace(none);
    EXPECT_FALSE(window.face_plane) << none;
  }
  message_window_test::ResetMessageWindowState();
}

}  // namespace
