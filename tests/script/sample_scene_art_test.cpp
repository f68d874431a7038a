// The sample scene's pictures as the scenario commands use them: the room, its night patch
// inside the patch limit, and the wipe rule with its alpha.
#include <gtest/gtest.h>

#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sprite/frame_anime.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "platform/codepage/file_names.h"
#include "script/layer_patch_commands.h"
#include "script/picture_layer_commands.h"
#include "script/rule_transition_command.h"
#include "tests/support/headless_device.h"
#include "vlib/files/file_layer.h"

namespace {

class SampleSceneArt : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 36));
    SetProgramFolder(platform::codepage::file_name_to_wide(MARROWEN_SAMPLE_ART_DIR));
    // Emptied here and again in TearDown, so no picture cached under another program folder
    // answers for one of these names.
    ClearImageCache();
    // Puts the patch limit in force; without it the patch below would say nothing about its
    // corner.
    g_LimitDifferenceCG = [] { return true; };
  }
  void TearDown() override {
    // Layers hold textures, so they and the cache are emptied before the base class tears down.
    SceneLayerList().clear();
    g_LimitDifferenceCG = nullptr;
    ClearImageCache();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }
};

TEST_F(SampleSceneArt, TheRoomTakesItsNightPatchAndTheWipeRuleLoads) {
  ASSERT_EQ(CreateImageLayer("BG", 0, "visual\\bg_room", 0, 1.0f, 1.0f, true), S_OK);
  CLayer* room = FindLayerPlane("BG");
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->width, 1280);
  EXPECT_EQ(room->height, 720);
  // Lowered by hand, so that a raised flag after the patch command can only come from the patch.
  room->pendingCopy = false;
  RunPatchCommand("BG", "bg_room_night", 120, 80);  // the corner lies inside the limit
  EXPECT_TRUE(room->pendingCopy);

  // The rule picture is smaller than the layer it wipes: 320 x 180 is a quarter of 1280 x 720 on
  // each side, with the same 16:9 shape.
  RunTransCommand("BG", "wipe", 0.0f);
  const LayerEntry* entry = FindLayerEntry("BG");
  ASSERT_TRUE(entry->ruleTexture);
  EXPECT_EQ(entry->ruleTexture->imageWidth, 320u);
  EXPECT_EQ(entry->ruleTexture->imageHeight, 180u);
}

// The gallery's scripts show their pictures as `_layer("room01", "", ...)` does.
TEST_F(SampleSceneArt, TheGalleryPicturesLoadAsTheRoomScriptsShowThem) {
  for (const char* picture : {"room01", "room02"}) {
    SCOPED_TRACE(picture);
    // Both pictures land on the layer "BG", which the arguments leave to its default. Emptying the
    // list first makes sure that the layer found below was made by this round's picture.
    SceneLayerList().clear();
    PictureLayerArgs args;
    args.file = picture;
    args.a = 255;
    RunLayerCommand(args);
    CLayer* layer = FindLayerPlane("BG");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->texture, nullptr);
    EXPECT_EQ(layer->width, 1280);
    EXPECT_EQ(layer->height, 720);
  }
}

}  // namespace
