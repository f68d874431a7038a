// Frame animations of picture layers: preloaded patches painted by number, the set's clock and
// the difference-picture limit and marker.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sprite/frame_anime.h"
#include "device/sprite/layer_pages.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "device/sprite/texture_patches.h"
#include "platform/codepage/codepage.h"
#include "platform/image/image.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/random/random_engine.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Encodes a square of one colour, with rows of size * 4 bytes. A function that returns a value
// can't use ASSERT, so a failed encoding marks the test as failed but still returns whatever the
// buffer holds.
std::string SolidPng(uint32_t size, uint32_t colour) {
  std::vector<uint32_t> pixels(size_t{size} * size, colour);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(
      platform::image::EncodePng({size, size, size * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, false, file,
                                 error))
      << error;
  return std::string(file.begin(), file.end());
}

std::filesystem::path MarkerFile() {
  return platform::codepage::wide_to_utf8(GetResourcePathW(0, L"LimitDifferenceCGCheck.dat"));
}

// Kept at namespace scope so that the lambda installed in SetUp can read it without a capture.
bool g_limitOn = false;

// Gives each test a small device, a temporary program folder and a layer "BG" showing a 16x16 red
// picture. Two 4x4 pictures, green and blue, serve as patches, so the colour of a pixel tells
// which patch was painted last at that place.
class FrameAnimeTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
    SetProgramFolder(program_.path().wstring());
    // Tests reuse the same picture names in different folders; the cache is emptied here and in
    // TearDown so that one test's pictures can't answer for another's.
    ClearImageCache();
    g_limitOn = false;
    g_LimitDifferenceCG = [] { return g_limitOn; };
    program_.write("bmp/visual/base.png", SolidPng(16, kRed));
    program_.write("bmp/visual/green.png", SolidPng(4, kGreen));
    program_.write("bmp/visual/blue.png", SolidPng(4, kBlue));
    ASSERT_EQ(CreateImageLayer("BG", 0, "visual\\base", 0, 1.0f, 1.0f, true), S_OK);
    layer_ = FindLayerPlane("BG");
    ASSERT_NE(layer_, nullptr);
  }
  void TearDown() override {
    // Undoes SetUp from the layer outwards: the layers go while the device still exists, and the
    // base class ends the device last. From here on layer_ must not be used.
    SceneLayerList().clear();
    g_LimitDifferenceCG = nullptr;
    ClearImageCache();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Returns the number of the last patch kept, which is this file's number only if it could be
  // loaded. A missing file leaves the count alone, so the previous number comes back, or -1 if
  // there is none.
  int32_t Preload(const char* file, int32_t x, int32_t y) {
    const std::string path = GetResourcePathA(17, file);
    PreloadTexturePatch(LayerPatchTarget(*layer_), path.c_str(), x, y);
    return PreloadedPatchCount(LayerPatchTarget(*layer_)) - 1;
  }

  // Draws one frame and reads a pixel back. It also changes the layer: the pending picture is
  // copied first, which clears pendingCopy, so a test that checks the flag must mind where it
  // draws.
  uint32_t DrawnPixel(int x, int y) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    CopyPendingLayerPicture(*layer_);
    layer_->Draw(true);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return test_support::BackBufferPixel(device_, x, y);
  }

  test_support::TempFolder program_;
  CLayer* layer_ = nullptr;
};

TEST_F(FrameAnimeTest, PreloadedPatchesArePaintedByNumberIntoTheSharedPictureAndCopiedAtTheDraw) {
  EXPECT_EQ(Preload("visual\\green", 0, 0), 0);
  EXPECT_EQ(Preload("visual\\missing", 0, 0), 0);  // nothing kept: still the last number
  EXPECT_EQ(Preload("visual\\blue", 4, 0), 1);
  EXPECT_EQ(DrawnPixel(1, 1), kRed);
  // Patch 1 is the blue square at (4, 0), covering x 4 to 7 and y 0 to 3. The pixel at (5, 1)
  // turns blue, while (1, 1) stays red because patch 0 was loaded but not applied.
  ApplyPreloadedPatch(*layer_, 1);
  EXPECT_TRUE(layer_->pendingCopy);
  EXPECT_EQ(DrawnPixel(5, 1), kBlue);
  EXPECT_EQ(DrawnPixel(1, 1), kRed);
  ApplyPreloadedPatch(*layer_, 2);  // past the last patch: nothing
  EXPECT_FALSE(layer_->pendingCopy);
  EXPECT_FALSE(std::filesystem::exists(MarkerFile()));
}

TEST_F(FrameAnimeTest, TheLimitSkipsPatchesWhoseCornerLiesAt512OrBeyond) {
  struct Case {
    int32_t x, y;
    bool limit, painted;
  };
  // 511 is the last coordinate allowed, one coordinate at 512 is enough to skip the patch, and
  // without the limit 512 is painted as well.
  const Case cases[] = {{511, 511, true, true}, {512, 0, true, false}, {0, 512, true, false}, {512, 0, false, true}};
  for (const Case& c : cases) {
    g_limitOn = c.limit;
    EXPECT_EQ(DifferenceCGLimited(c.x, c.y), !c.painted) << c.x << "," << c.y << " limit " << c.limit;
  }
  g_limitOn = true;
  const int32_t far = Preload("visual\\green", 512, 0);
  // Without this draw the flag would still be set from creating the layer, and the check below
  // could not show that the patch was skipped.
  EXPECT_EQ(DrawnPixel(1, 1), kRed);  // takes the first copy
  ApplyPreloadedPatch(*layer_, far);
  EXPECT_FALSE(layer_->pendingCopy);
}

TEST_F(FrameAnimeTest, TheMarkerHoldsOneWhileAPatchIsPaintedAndGoesAfterwards) {
  // The temporary folder holds just the pictures so far, so the marker's own folder is made first.
  std::filesystem::create_directories(MarkerFile().parent_path());
  {
    DifferenceCGMarker marker;
    // Declared after the marker, so the stream closes before the marker's destructor removes the
    // file.
    std::ifstream file(MarkerFile(), std::ios::binary);
    ASSERT_TRUE(file.good());
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A 32-bit 1 with its low byte first. The length is passed because the string would otherwise
    // end at the first zero byte.
    EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00", 4));
  }
  EXPECT_FALSE(std::filesystem::exists(MarkerFile()));
  Preload("visual\\green", 0, 0);
  ApplyPreloadedPatch(*layer_, 0);
  EXPECT_TRUE(layer_->pendingCopy);
  EXPECT_FALSE(std::filesystem::exists(MarkerFile()));
}

TEST_F(FrameAnimeTest, TheSetShowsTheStepUnderItsClockAndStopsAtItsEnd) {
  Preload("visual\\green", 0, 0);
  Preload("visual\\blue", 0, 0);
  FrameAnimeSet& set = layer_->animeSets["blink"];
  // The first field is the kind of step: 0 shows the patch whose number follows, 1 waits, 2 picks
  // one of the named sets. Then come the bounds of the wait and the duration. This set shows green
  // for 0.1 s, waits 0.5 s and shows blue for 0.1 s, 0.7 s in all.
  set.push_back({0, 0, 0, 0, 0.1, {}});
  set.push_back({1, 0, 0.5, 0.5, 0.0, {}});  // a wait of 0.5 s once played
  set.push_back({0, 1, 0, 0, 0.1, {}});
  PlayLayerAnime(*layer_, "blink");
  EXPECT_EQ(set[1].duration, 0.5);
  EXPECT_EQ(layer_->animeIndex, -1);
  // The clock adds up over the calls: 0.05 lies in step 0, 0.35 in the wait that runs from 0.1 to
  // 0.6, and 5.35 is cut to 0.7, which leaves the last step showing.
  RunLayerPages(*layer_, 0.05);
  EXPECT_EQ(layer_->animeIndex, 0);
  EXPECT_EQ(DrawnPixel(1, 1), kGreen);
  RunLayerPages(*layer_, 0.3);  // in the wait
  EXPECT_EQ(layer_->animeIndex, 1);
  EXPECT_EQ(DrawnPixel(1, 1), kGreen);
  RunLayerPages(*layer_, 5.0);  // past the end: the clock stops at the set's length
  EXPECT_DOUBLE_EQ(layer_->animeElapsed, 0.7);
  EXPECT_EQ(layer_->animeIndex, 2);
  EXPECT_EQ(DrawnPixel(1, 1), kBlue);
  // The same step is not painted again.
  RunLayerPages(*layer_, 0.1);
  // The draw above took the pending copy, so a set flag here would mean that blue had been painted
  // again.
  EXPECT_FALSE(layer_->pendingCopy);
}

TEST_F(FrameAnimeTest, ARandomStepStartsOneOfItsSetsFromItsBeginning) {
  // The engine is shared by the whole process, so its state is put back at the end for the tests
  // that follow.
  const velkor::Xorshift::xorshift128_t saved = velkor::global_random_engine();
  velkor::seed_global_random_engine({123456789u, 362436069u, 521288629u, 88675123u});
  // No set named "x" is added, so the checks after the run have to hold for a name without steps
  // too.
  layer_->animeSets["a"].push_back({2, 0, 0, 0, 0.1, {"x", "y"}});
  layer_->animeSets["y"].push_back({1, 0, 1.0, 3.0, 2.0, {}});
  PlayLayerAnime(*layer_, "a");
  RunLayerPages(*layer_, 0.05);
  // The first draw, 3701687786, wraps in 0..2^31-1 by rejection: whichever name it picks, the
  // set restarted from its beginning.
  EXPECT_TRUE(layer_->animeName == "x" || layer_->animeName == "y");
  // The restarted set does not use up the rest of the 0.05 s; its first step comes with the next
  // run.
  EXPECT_EQ(layer_->animeIndex, -1);
  EXPECT_EQ(layer_->animeElapsed, 0.0);
  PlayLayerAnime(*layer_, "y");
  // Playing the set replaces the stored 2.0 with a length drawn from 1.0 up to, but not including,
  // 3.0.
  EXPECT_GE(layer_->animeSets["y"][0].duration, 1.0);
  EXPECT_LT(layer_->animeSets["y"][0].duration, 3.0);
  velkor::global_random_engine() = saved;
}

}  // namespace
