// Standing pictures on a headless device: the slot table, showing, the same picture, another
// expression taking the old one's place, moves, side files, removal and the _stand command.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "platform/image/image.h"
#include "script/scene_draw.h"
#include "script/standing_pictures.h"
#include "script/system_flags.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kBlack = 0xFF000000;

uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A 320 x 180 back buffer with the game area filling it at a quarter of the base screen.
class StandingPictures : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 180));
    g_SceneGameArea = {0, 0, 320, 180};
    g_SceneScreenScale = 0.25f;
    InitResourceTables(L"Ostrelan\\marrowen_1", nullptr);
    SetProgramFolder(program_.path().wstring() + L"/");
    for (const char* name : {"s_rina_1", "s_rina_10", "s_rinb_1", "s_a1b"}) WritePicture(name, kRed);
    for (const char* name : {"s_rina_2", "s_rina_11", "s_a1c"}) WritePicture(name, kGreen);
    WritePicture("s_aki_1r", kBlue);
    WritePicture("s_bo_1l", kYellow);
    WritePicture("s_bo_1r", kBlue);
  }
  void TearDown() override {
    SceneLayerList().clear();
    SetProgramFolder(L"");
    g_SceneGameArea = {0, 0, 1280, 720};
    g_SceneScreenScale = 1.0f;
    g_SceneScreenOffsetX = g_SceneScreenOffsetY = 0.0f;
    g_LastLayerName.clear();
    ResetSystemFlagsToStart();
    g_SystemFlags[kAdvEffectEnableFlag] = 0;
    HeadlessDeviceTest::TearDown();
  }
  // A 160 x 320 picture of one colour: 40 x 80 pixels at slot 2.
  void WritePicture(const std::string& name, uint32_t colour) {
    const std::vector<uint32_t> pixels(160 * 320, colour);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(platform::image::EncodePng({160, 320, 160 * 4, reinterpret_cast<const uint8_t*>(pixels.data())},
                                           false, file, error));
    program_.write("bmp/stand/" + name + ".png", std::string(file.begin(), file.end()));
  }
  void Draw() {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawSceneLayers(1.0f);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }
  LayerEntry* Entry(const char* name) {
    for (LayerEntry& entry : SceneLayerList()) {
      if (entry.name == name) return &entry;
    }
    return nullptr;
  }

  test_support::TempFolder program_;
};

TEST(StandSlotTable, SlotTwoIsStoredAsItsFloatsAndTheRangeEndsAtTen) {
  const StandSlot* two = FindStandSlot(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(FloatBits(two->x), 0x3F000000u);
  EXPECT_EQ(FloatBits(two->y), 0x3F0F5C29u);  // 0.5600000023841858
  EXPECT_EQ(static_cast<double>(two->y), 0.5600000023841858);
  EXPECT_EQ(two->scale, 1.0f);
  EXPECT_EQ(two->priority, 120);
  EXPECT_EQ(static_cast<double>(FindStandSlot(3)->y), 0.44999998807907104);
  EXPECT_NE(FindStandSlot(0), nullptr);
  EXPECT_NE(FindStandSlot(10), nullptr);
  EXPECT_EQ(FindStandSlot(-1), nullptr);
  EXPECT_EQ(FindStandSlot(11), nullptr);
}

TEST_F(StandingPictures, SlotTwoPlacesThePictureExactlyOnTheBaseScreenAndInAWiderBackBuffer) {
  g_SceneGameArea = {0, 0, 1280, 720};
  g_SceneScreenScale = 1.0f;
  CLayer* layer = ShowStandPicture("s_rina_1", 2, 0.0, 0, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->position.x, 640.0f);
  EXPECT_EQ(static_cast<double>(layer->position.y), 403.20001220703125);
  EXPECT_EQ(layer->scale.x, 1.0f);
  EXPECT_EQ(layer->standSlot, 2);
  EXPECT_EQ(layer->baseScale, 1.0f);
  EXPECT_EQ(Entry("s_rina_1")->priority, 120);
  EXPECT_EQ(Entry("s_rina_1")->kind, 1);

  // A 16:10 back buffer of 1280 x 800 holds the game area 40 pixels down.
  g_SceneGameArea = {0, 40, 1280, 760};
  g_SceneScreenOffsetY = 40.0f;
  layer = ShowStandPicture("s_rina_2", 2, 0.0, 0, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(static_cast<double>(layer->position.y), 443.20001220703125);
}

TEST_F(StandingPictures, APictureIsDrawnAtItsSlotAtTheSlotScale) {
  ASSERT_NE(ShowStandPicture("s_rina_1", 2, 0.0, 0, nullptr), nullptr);
  ASSERT_NO_FATAL_FAILURE(Draw());
  // 40 x 80 centred on (160, 100.8).
  EXPECT_EQ(Pixel(160, 100), kRed);
  EXPECT_EQ(Pixel(141, 62), kRed);
  EXPECT_EQ(Pixel(178, 139), kRed);
  EXPECT_EQ(Pixel(138, 100), kBlack);
  EXPECT_EQ(Pixel(182, 100), kBlack);
  EXPECT_EQ(Pixel(160, 59), kBlack);
}

TEST_F(StandingPictures, TheSamePictureStaysUnlessItIsSentToAnotherSlot) {
  CLayer* first = ShowStandPicture("s_rina_1", 2, 0.0, 0, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ShowStandPicture("s_rina_1", 2, 0.5, 0, nullptr), first);
  EXPECT_EQ(ShowStandPicture("s_rina_1", 1, 0.5, 0, nullptr), first);
  EXPECT_EQ(ShowStandPicture("s_rina", 1, 0.5, 0, nullptr), first);  // a prefix names it too
  EXPECT_TRUE(first->pages.empty());
  EXPECT_EQ(SceneLayerList().size(), 1u);
  EXPECT_EQ(first->standSlot, 2);
}

TEST_F(StandingPictures, WhichShownPictureANewNameTakesThePlaceOf) {
  struct Row {
    const char* shown;
    const char* next;
    int slot;
    bool replaced;  // the shown picture gives its place to the new one
  };
  const Row rows[] = {
      {"s_rina_1", "s_rina_2", 1, true},    // another number after a non-letter
      {"s_rina_10", "s_rina_11", 1, true},  // the difference is a digit
      {"s_a1b", "s_a1c", 1, true},          // the difference follows a digit
      {"s_rina_1", "s_rinb_1", 1, false},   // another character
      {"s_rina_1", "s_rina_2", 4, false},   // only slot 1 keeps the place of the variant
  };
  for (const Row& row : rows) {
    SceneLayerList().clear();
    ASSERT_NE(ShowStandPicture(row.shown, 6, 0.0, 0, nullptr), nullptr) << row.shown;
    CLayer* next = ShowStandPicture(row.next, row.slot, 0.0, 0, nullptr);
    ASSERT_NE(next, nullptr) << row.next;
    EXPECT_EQ(Entry(row.shown) == nullptr, row.replaced) << row.shown << " " << row.next;
    EXPECT_EQ(next->standSlot, row.replaced ? 6 : (row.slot == 1 ? 3 : row.slot)) << row.next;
  }
}

TEST_F(StandingPictures, AnotherExpressionCrossfadesInThePlaceOfTheFirst) {
  ASSERT_NE(ShowStandPicture("s_rina_1", 4, 0.0, 0, nullptr), nullptr);
  const CLayer* old = Entry("s_rina_1")->layer;
  const float x = old->position.x, y = old->position.y, scale = old->scale.x;
  ASSERT_NO_FATAL_FAILURE(Draw());
  CLayer* next = ShowStandPicture("s_rina_2", 1, 1.0, 0, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Entry("s_rina_1"), nullptr);
  EXPECT_EQ(next->position.x, x);
  EXPECT_EQ(next->position.y, y);
  EXPECT_EQ(next->scale.x, scale);
  EXPECT_EQ(next->standSlot, 4);
  EXPECT_EQ(Entry("s_rina_2")->priority, 108);
  ASSERT_NE(Entry("FADE"), nullptr);
  EXPECT_EQ(Entry("FADE")->priority, 199);

  UpdateSceneLayers(0.0);
  UpdateSceneLayers(0.5);
  ASSERT_NO_FATAL_FAILURE(Draw());
  const uint32_t halfway = Pixel(80, 81);
  EXPECT_NEAR(static_cast<int>((halfway >> 16) & 0xFF), 128, 3);
  EXPECT_NEAR(static_cast<int>((halfway >> 8) & 0xFF), 127, 3);
  UpdateSceneLayers(0.6);
  EXPECT_EQ(Entry("FADE"), nullptr);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(Pixel(80, 81), kGreen);
}

TEST_F(StandingPictures, MovingToAnotherSlotRunsTimedPagesToItsPlaceScaleAndPriority) {
  CLayer* layer = ShowStandPicture("s_rina_1", 2, 0.0, 0, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(ShowStandPicture("s_rina_1", 4, 1.0, 0, nullptr), layer);
  EXPECT_EQ(layer->standSlot, 4);
  EXPECT_EQ(Entry("s_rina_1")->priority, 108);
  ASSERT_EQ(layer->pages.size(), 2u);
  EXPECT_EQ(layer->pages[0].type, 2);
  EXPECT_EQ(layer->pages[0].flags, 1);  // the move runs beside the scale
  EXPECT_EQ(layer->pages[1].type, 5);
  EXPECT_EQ(layer->pages[1].flags, 3);

  UpdateSceneLayers(0.0);
  UpdateSceneLayers(0.5);
  EXPECT_FLOAT_EQ(layer->position.x, 120.0f);  // halfway from 160 to 80
  EXPECT_FLOAT_EQ(layer->scale.x, 0.225f);
  UpdateSceneLayers(0.5);
  EXPECT_EQ(layer->position.x, 80.0f);
  EXPECT_FLOAT_EQ(layer->position.y, 81.0f);
  EXPECT_FLOAT_EQ(layer->scale.y, 0.2f);
  EXPECT_EQ(layer->standSlot, 4);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(Pixel(80, 81), kRed);
  EXPECT_EQ(Pixel(160, 100), kBlack);
}

TEST_F(StandingPictures, AMoveDuringTheFadeInFinishesTheFadeBriefly) {
  CLayer* layer = ShowStandPicture("s_rina_1", 2, 1.0, 0, nullptr);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->pages.size(), 2u);  // at once to 0, then to 255 over the fade
  UpdateSceneLayers(0.0);
  UpdateSceneLayers(0.5);
  ASSERT_EQ(ShowStandPicture("s_rina_1", 5, 2.0, 0, nullptr), layer);
  ASSERT_EQ(layer->pages.size(), 3u);
  EXPECT_EQ(layer->pages[2].type, 4);
  EXPECT_EQ(layer->pages[2].value1, 255u);
  EXPECT_DOUBLE_EQ(layer->pages[2].duration, 0.3);
}

TEST_F(StandingPictures, AMissingPictureShowsItsSideVariant) {
  CLayer* right = ShowStandPicture("s_aki_1", 5, 0.0, 0, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(Pixel(240, 81), kBlue);
  EXPECT_EQ(ShowStandPicture("s_aki_1", 1, 0.0, 0, nullptr), right);

  SceneLayerList().clear();
  EXPECT_EQ(ShowStandPicture("s_aki_1", 4, 0.0, 0, nullptr), nullptr);  // no "l" picture
  EXPECT_TRUE(SceneLayerList().empty());

  ASSERT_NE(ShowStandPicture("s_bo_1", 9, 0.0, 0, nullptr), nullptr);
  ASSERT_NE(ShowStandPicture("s_bo_1", 10, 0.0, 0, "s_bo_1_right"), nullptr);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(Pixel(64, 81), kYellow);
  EXPECT_EQ(Pixel(256, 81), kBlue);
}

TEST_F(StandingPictures, AnEmptyPictureRemovesThePictureInItsSlot) {
  ASSERT_NE(ShowStandPicture("s_rina_1", 4, 0.0, 0, nullptr), nullptr);
  ASSERT_NE(ShowStandPicture("s_aki_1", 5, 0.0, 0, nullptr), nullptr);
  EXPECT_EQ(ShowStandPicture("", 4, 0.0, 0, nullptr), nullptr);
  EXPECT_EQ(Entry("s_rina_1"), nullptr);  // at once
  ASSERT_NE(Entry("s_aki_1"), nullptr);

  EXPECT_EQ(ShowStandPicture("", 5, 0.5, 0, nullptr), nullptr);
  ASSERT_NE(Entry("s_aki_1"), nullptr);
  UpdateSceneLayers(0.0);
  UpdateSceneLayers(0.25);
  ASSERT_NE(Entry("s_aki_1"), nullptr);
  EXPECT_NEAR(static_cast<int>(Entry("s_aki_1")->layer->colour >> 24), 128, 2);
  UpdateSceneLayers(0.3);
  EXPECT_EQ(Entry("s_aki_1"), nullptr);
}

TEST_F(StandingPictures, BadSlotsAndNamesShowNothingAndLoseNothing) {
  ASSERT_NE(ShowStandPicture("s_rina_1", 4, 0.0, 0, nullptr), nullptr);
  ASSERT_EQ(CreateColorLayer("BG", kBlack, 0, 1280, 720), S_OK);
  EXPECT_EQ(ShowStandPicture("s_rina_2", 11, 0.0, 0, nullptr), nullptr);
  EXPECT_EQ(ShowStandPicture("s_rina_2", -1, 0.0, 0, nullptr), nullptr);
  EXPECT_EQ(ShowStandPicture("..\\..\\s_rina_2", 4, 0.0, 0, nullptr), nullptr);
  EXPECT_EQ(ShowStandPicture("s_none", 4, 0.0, 0, nullptr), nullptr);  // the file is missing
  EXPECT_NE(Entry("s_rina_1"), nullptr);
  EXPECT_EQ(Entry("FADE"), nullptr);
  // Slot 0 finds no ordinary layer to replace: only standing pictures own a slot.
  EXPECT_NE(ShowStandPicture("s_rinb_1", 0, 0.0, 0, nullptr), nullptr);
  EXPECT_NE(Entry("BG"), nullptr);

  g_LastLayerName = "BG";
  RunStandCommand("s_rina_2", 12, 0.0, 0);
  EXPECT_EQ(g_LastLayerName, "BG");
}

TEST_F(StandingPictures, TheCommandTakesItsFadeFromTheEffectsSettingAndSkipping) {
  struct Row {
    int effects;
    int skipping;
    double fade;
    double expected;
  };
  const Row rows[] = {{1, 0, 0.5, 0.5}, {1, 0, -1.0, 0.3}, {0, 0, 0.5, 0.0}, {1, 1, 0.5, 0.0}};
  for (const Row& row : rows) {
    SceneLayerList().clear();
    g_SystemFlags[kAdvEffectEnableFlag] = row.effects;
    g_SystemFlags[kMsgSkipFlag] = row.skipping;
    RunStandCommand("s_rina_1", 2, row.fade, 0);
    EXPECT_EQ(g_LastLayerName, "s_rina_1");
    CLayer* layer = FindLayerPlane("s_rina_1");
    ASSERT_NE(layer, nullptr);
    const double duration = layer->pages.empty() ? 0.0 : layer->pages.back().duration;
    EXPECT_DOUBLE_EQ(duration, row.expected) << row.fade;
  }
}

TEST_F(StandingPictures, AnEmptyPictureAtSlotOneFadesTheScreenAndClearsEveryStandingPicture) {
  g_SystemFlags[kAdvEffectEnableFlag] = 1;
  ASSERT_EQ(CreateColorLayer("BG", kBlack, 0, 1280, 720), S_OK);
  RunStandCommand("s_rina_1", 4, 0.0, 0);
  RunStandCommand("s_aki_1", 5, 0.0, 0);
  RunStandCommand("", 1, -1.0, 0);
  EXPECT_EQ(Entry("s_rina_1"), nullptr);
  EXPECT_EQ(Entry("s_aki_1"), nullptr);
  EXPECT_NE(Entry("BG"), nullptr);
  EXPECT_EQ(g_LastLayerName, "s_aki_1");
  ASSERT_NE(Entry("FADE"), nullptr);
  EXPECT_DOUBLE_EQ(Entry("FADE")->layer->pages.front().duration, 0.3);

  g_SystemFlags[kMsgSkipFlag] = 1;
  RunStandCommand("", 1, -1.0, 0);
  EXPECT_DOUBLE_EQ(Entry("FADE")->layer->pages.front().duration, 0.0);
}

TEST_F(StandingPictures, TheSampleFiguresShowTheirExpressionsAndSideVariant) {
  SceneLayerList().clear();
  std::filesystem::remove_all(program_.path() / "bmp" / "stand");
  const std::filesystem::path art = MARROWEN_SAMPLE_ART_DIR;
  for (const char* name : {"s_rina_1.png", "s_rina_2.png", "s_aki_1r.png"}) {
    std::ifstream in(art / "bmp" / "stand" / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty()) << name;
    program_.write(std::string("bmp/stand/") + name, bytes);
  }
  CLayer* rina = ShowStandPicture("s_rina_1", 2, 0.0, 0, nullptr);
  ASSERT_NE(rina, nullptr);
  EXPECT_EQ(rina->width, 288);
  EXPECT_EQ(rina->height, 512);
  ASSERT_NE(ShowStandPicture("s_rina_2", 1, 0.0, 0, nullptr), nullptr);
  EXPECT_EQ(Entry("s_rina_1"), nullptr);
  EXPECT_NE(ShowStandPicture("s_aki_1", 5, 0.0, 0, nullptr), nullptr);
  EXPECT_EQ(ShowStandPicture("s_aki_1", 4, 0.0, 0, "s_aki_left"), nullptr);  // no left variant
  UpdateSceneLayers(0.0);
  ASSERT_NO_FATAL_FAILURE(Draw());
  // 72 x 128 around (160, 100.8): the corner is transparent, the face is skin.
  EXPECT_EQ(Pixel(126, 40), kBlack);
  const uint32_t face = Pixel(160, 70);
  EXPECT_NEAR(static_cast<int>((face >> 16) & 0xFF), 250, 3);
  EXPECT_NEAR(static_cast<int>((face >> 8) & 0xFF), 222, 3);
  EXPECT_NEAR(static_cast<int>(face & 0xFF), 200, 3);
}

}  // namespace
