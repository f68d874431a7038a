// Sprites drawn flat on a headless device: the cells of the current frame at the sprite's
// position, mirroring, scaling with and without whole-pixel truncation, blend factors from the
// texture or the sprite, the screen rotation and the cell angles, and the frame's pass over
// the sprites nobody drew.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sprite/sprite.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/image/image.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace image = platform::image;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Leaves out ISprite::kShown. A direct call to Draw paints without that flag, as the mirroring
// test proves; what does depend on it is the DrawUnownedSprites pass in the last test.
constexpr uint32_t kPlay = ISprite::kPlaying;

// Colour order is top left, top right, bottom left, bottom right. With size 8, pixel (5, 2) gives
// index 0 + 1 and pixel (5, 6) gives 2 + 1, so a single probed pixel tells which quarter landed
// there and whether it was flipped or turned.
std::string QuadrantPng(uint32_t size, const uint32_t (&colours)[4]) {
  std::vector<uint32_t> pixels(size_t{size} * size);
  for (uint32_t y = 0; y < size; ++y) {
    for (uint32_t x = 0; x < size; ++x) {
      pixels[size_t{y} * size + x] = colours[(y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0)];
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  // EXPECT, not ASSERT: a fatal assertion can't be used in a function that returns a value. If
  // encoding fails the test is marked failed and goes on with whatever bytes are in the file
  // string.
  EXPECT_TRUE(image::EncodePng({size, size, size * 4, reinterpret_cast<const uint8_t*>(pixels.data())},
                               false, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

// Renders to a 64 x 64 back buffer and reads single pixels back. A test goes through Load,
// SetAnimation, DrawScene and then Pixel, in that order. The program folder, the image cache
// switch and the texture settings are global state, so they are set up before the first Load.
class SpriteDrawTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    // Both pictures are written under the same names for each test. With the cache emptied and
    // off, a picture kept from an earlier test can't stand in for the file just written.
    SetImageCacheEnabled(false);
    g_TextureReduce = 1;
    g_TextureMipLevels = 1;
    program_.write("sprite/pic/quad.png", QuadrantPng(8, {kRed, kGreen, kBlue, kWhite}));
    program_.write("sprite/pic/grey.png", QuadrantPng(8, {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040}));
  }
  void TearDown() override {
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // A sprite of one animation "a" over the cells given, textures "pic\quad.png" (normal) and
  // "pic\grey.png" with `greyBlend`.
  ISprite* Load(const std::vector<sprite_test::Cell>& cells, const std::string& script,
                const char* signature = "SPA4", int32_t greyBlend = 0,
                std::vector<sprite_test::Transform> transforms = {}) {
    sprite_test::File file;
    file.signature = signature;
    // The order fixes the texture index that a cell names in its first field: 0 is the coloured
    // picture, 1 the grey one.
    file.textures = {{"pic\\quad.png", 0}, {"pic\\grey.png", greyBlend}};
    file.cells = cells;
    file.transforms = std::move(transforms);
    file.animations = {{"a", script}};
    // The counter gives each Load within a test its own file name, so two sprites never share one
    // file and the blend test can change the texture's blend between loads.
    const std::string name = "drawn" + std::to_string(++files_);
    program_.write("sprite/" + name + ".spr", file.Bytes());
    sprites_.emplace_back(ISprite::Create(name.c_str(), 1));
    EXPECT_NE(sprites_.back(), nullptr);
    // The fixture keeps ownership; the pointer is valid until sprites_ is cleared or destroyed. It
    // is null when creation failed, which the EXPECT above reports without stopping, so callers
    // assert on it before use.
    return sprites_.back().get();
  }

  uint32_t Pixel(int x, int y) {
    return test_support::BackBufferPixel(device_, x, y);
  }

  // The callback runs between BeginScene and EndScene, after the clear, so nothing from an earlier
  // scene remains in the pixels. A failed ASSERT here leaves this helper but not the calling test.
  template <class Draw>
  void DrawScene(Draw draw, uint32_t background = kBlack) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // Clear touches the colour target alone and the depth buffer keeps its old content, so depth
    // testing is off to stop that content from hiding a sprite.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  test_support::TempFolder program_;
  std::vector<std::unique_ptr<ISprite>> sprites_;  // released before the device goes
  int files_ = 0;
};

// Fields are texture, frame, left, top, width, height, then the x and y offset from the sprite's
// position.
const std::vector<sprite_test::Cell> kTwoFrames = {
    {0, 1, 0, 0, 8, 8, 0, 0},  // frame 1: the whole picture
    {0, 2, 4, 0, 4, 4, 2, 2},  // frame 2: its green quarter, 2 pixels in
};

TEST_F(SpriteDrawTest, DrawsTheCellsOfTheCurrentFrameAtThePosition) {
  ISprite* sprite = Load(kTwoFrames, "s100 p1 p2");
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->SetAnimation("a", ISprite::kShown | ISprite::kPlaying, 0.0));
  sprite->x = 10;
  sprite->y = 20;
  DrawScene([&] { sprite->Draw(true); });
  EXPECT_EQ(Pixel(10, 20), kRed);
  EXPECT_EQ(Pixel(17, 20), kGreen);
  EXPECT_EQ(Pixel(10, 27), kBlue);
  EXPECT_EQ(Pixel(17, 27), kWhite);
  EXPECT_EQ(Pixel(9, 20), kBlack);
  EXPECT_EQ(Pixel(18, 27), kBlack);
  // Right and bottom are exclusive: 8 pixels from 10 end at 18, while the last painted column is
  // 17.
  const platform::win::RECT bounds = sprite->GetBounds();
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.top, 20);
  EXPECT_EQ(bounds.right, 18);
  EXPECT_EQ(bounds.bottom, 28);
  EXPECT_TRUE(sprite->drawn);

  // 0.15 s exceeds the 0.1 s delay once, not twice, so the sprite moves on by one frame. Frame 2
  // then covers x 12..15 and y 22..25: position plus the cell's offset of 2, 4 pixels wide and
  // high.
  sprite->Advance(0.15);
  ASSERT_EQ(sprite->frame, 2);
  DrawScene([&] { sprite->Draw(true); });
  EXPECT_EQ(Pixel(12, 22), kGreen);
  EXPECT_EQ(Pixel(15, 25), kGreen);
  EXPECT_EQ(Pixel(11, 22), kBlack);
  EXPECT_EQ(Pixel(16, 22), kBlack);
}

TEST_F(SpriteDrawTest, MirroringFlipsThePictureAboutThePosition) {
  ISprite* sprite = Load(kTwoFrames, "p1");
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay | ISprite::kMirrorX, 0.0));
  sprite->x = 20;
  sprite->y = 20;
  DrawScene([&] { sprite->Draw(true); });
  // Left of the position, right half first.
  EXPECT_EQ(Pixel(12, 20), kGreen);
  EXPECT_EQ(Pixel(19, 20), kRed);
  EXPECT_EQ(Pixel(12, 27), kWhite);
  EXPECT_EQ(Pixel(20, 20), kBlack);
  EXPECT_EQ(sprite->GetBounds().left, 12);
  EXPECT_EQ(sprite->GetBounds().right, 20);

  // The new flags replace the old ones: x runs right from 20 again, and now y runs up from 20,
  // covering rows 12..19 with the blue lower half on top.
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay | ISprite::kMirrorY, 0.0));
  DrawScene([&] { sprite->Draw(true); });
  EXPECT_EQ(Pixel(20, 12), kBlue);
  EXPECT_EQ(Pixel(27, 19), kGreen);
  EXPECT_EQ(Pixel(20, 20), kBlack);
}

TEST_F(SpriteDrawTest, ScaledPositionIsTruncatedUnlessPlacedExactly) {
  ISprite* sprite = Load(kTwoFrames, "p1");
  ASSERT_NE(sprite, nullptr);
  sprite->scaleX = sprite->scaleY = 2;
  sprite->x = 10.7f;
  sprite->y = 4.7f;
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay, 0.0));
  DrawScene([&] { sprite->Draw(true); });
  // 10.7 and 4.7 are cut to 10 and 4, and 8 pixels at scale 2 make 16, so the last painted pixel
  // is (25, 19).
  EXPECT_EQ(Pixel(10, 4), kRed);   // 10 + 0 .. 10 + 16
  EXPECT_EQ(Pixel(25, 19), kWhite);
  EXPECT_EQ(Pixel(26, 19), kBlack);
  EXPECT_TRUE(sprite->NeedsFiltering());

  ASSERT_TRUE(sprite->SetAnimation("a", kPlay | ISprite::kExactPosition, 0.0));
  DrawScene([&] { sprite->Draw(true); });
  EXPECT_EQ(Pixel(10, 4), kBlack);  // 10.7 .. 26.7
  EXPECT_EQ(Pixel(11, 5), kRed);
  EXPECT_EQ(Pixel(26, 20), kWhite);

  // Unscaled and on whole pixels, texels fall one to one on screen pixels and no filtering is
  // needed.
  sprite->scaleX = sprite->scaleY = 1;
  sprite->x = 3;
  sprite->y = 4;
  EXPECT_FALSE(sprite->NeedsFiltering());
}

TEST_F(SpriteDrawTest, BlendComesFromTheTextureOrTheSprite) {
  struct Case {
    int32_t textureBlend;
    int32_t spriteMode;
    uint32_t expected;  // grey 0x40 drawn over grey 0x80
  };
  // Worked for one channel: additive is 0x80 + 0x40 = 0xC0; subtractive is 128 x (1 - 64/255),
  // about 96 or 0x60; normal alpha with an opaque source simply replaces the background, giving
  // 0x40. The first row also shows that a texture blend of 2 wins over the sprite's own mode.
  const Case cases[] = {
      {2, 5, 0xFFC0C0C0},  // additive
      {2, 0, 0xFFC0C0C0},  // 2 and 3 always follow the texture
      {3, 0, 0xFF606060},  // subtractive: destination x (1 - source)
      {7, 2, 0xFFC0C0C0},  // the sprite's mode for other textures
      {4, 0, 0xFF404040},  // normal alpha
      {0, 5, 0xFF404040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.textureBlend << " " << c.spriteMode);
    ISprite* sprite = Load({{1, 1, 0, 0, 8, 8, 0, 0}}, "p1", "SPA4", c.textureBlend);
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(sprite->SetAnimation("a", kPlay, 0.0));
    sprite->blendMode = c.spriteMode;
    DrawScene([&] { sprite->Draw(true); }, 0xFF808080);
    const uint32_t pixel = Pixel(3, 3);
    // Compares blue, green and red and leaves alpha out. The tolerance of 2 allows for rounding in
    // the blend, as the subtractive result isn't a whole number.
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR((pixel >> shift) & 0xFF, (c.expected >> shift) & 0xFF, 2) << std::hex << pixel;
    }
    sprites_.clear();
  }
}

TEST_F(SpriteDrawTest, ScreenRotationTurnsAboutTheQuadCentreWithoutAPivot) {
  ISprite* sprite = Load(kTwoFrames, "p1");
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay, 0.0));
  sprite->x = 20;
  sprite->y = 20;
  // Half a turn sends a point (x, y) to (40 - x, 48 - y). The red corner at (20, 20) therefore
  // goes to (20, 28), which makes (19, 27) the red pixel nearest to it.
  sprite->rotation = D3DX_PI;
  // About (20, 24): the picture turns to x 12..20, y 20..28.
  DrawScene([&] { sprite->Draw(true); });
  EXPECT_EQ(Pixel(13, 21), kWhite);
  EXPECT_EQ(Pixel(19, 21), kBlue);
  EXPECT_EQ(Pixel(13, 27), kGreen);
  EXPECT_EQ(Pixel(19, 27), kRed);
  EXPECT_EQ(Pixel(21, 24), kBlack);

  // A pivot 2 units above the position: about (20, 18), the picture lands at y 8..16.
  sprite->pivot = 2;
  // Rows now map to 36 - y, so 20..28 becomes 16..8. The last probe lies inside the previous
  // picture's area and must be black.
  DrawScene([&] { sprite->Draw(true); });
  EXPECT_EQ(Pixel(13, 9), kWhite);
  EXPECT_EQ(Pixel(19, 15), kRed);
  EXPECT_EQ(Pixel(15, 21), kBlack);
}

TEST_F(SpriteDrawTest, CellAnglesFromTheFileTurnTheCell) {
  sprite_test::Transform quarter;
  quarter.frame = 1;
  quarter.angle[2] = D3DX_PI / 2;
  // SPA5 is passed because that version has a transform section to carry the angle.
  ISprite* sprite = Load(kTwoFrames, "p1", "SPA5", 0, {quarter});
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay, 0.0));
  EXPECT_FLOAT_EQ(sprite->data->cells[0].angle[2], D3DX_PI / 2);
  sprite->x = 20;
  sprite->y = 20;
  // Unmirrored the Z angle is negated: a quarter turn anticlockwise on screen.
  DrawScene([&] { sprite->Draw(true); });
  // The turn is about the cell's own centre, so the square stays at 20..28 and just its quarters
  // move: green goes from top right to top left, red from top left to bottom left.
  EXPECT_EQ(Pixel(21, 21), kGreen);
  EXPECT_EQ(Pixel(26, 21), kWhite);
  EXPECT_EQ(Pixel(21, 26), kRed);
  EXPECT_EQ(Pixel(26, 26), kBlue);
}

TEST_F(SpriteDrawTest, SamplerStatesAndDepthAreLeftAsTheyWere) {
  ISprite* sprite = Load(kTwoFrames, "p1");
  ASSERT_NE(sprite, nullptr);
  // kUseZ with a z of 0.5 differs from the global depth of 0.25 on purpose: if the draw left its
  // own depth behind, the check on g_Depth2D would see it.
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay | ISprite::kUseZ, 0.0));
  sprite->z = 0.5f;
  sprite->textureFilter = D3DTEXF_LINEAR;
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  g_Depth2D = 0.25f;
  DrawScene([&] { sprite->Draw(true); });
  uint32_t value = 0;
  device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &value);
  EXPECT_EQ(value, static_cast<uint32_t>(D3DTEXF_POINT));
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, static_cast<uint32_t>(D3DTEXF_LINEAR));
  EXPECT_EQ(g_Depth2D, 0.25f);
  // The depth is global and would otherwise carry over into later tests.
  g_Depth2D = 0;
}

TEST_F(SpriteDrawTest, FrameDrawsShownSpritesThatNobodyDrew) {
  ISprite* shown = Load(kTwoFrames, "p1");
  ISprite* owned = Load(kTwoFrames, "p1");
  ISprite* hidden = Load(kTwoFrames, "p1");
  ISprite* already = Load(kTwoFrames, "p1");
  ASSERT_TRUE(shown && owned && hidden && already);
  // Pictures are 8 wide and stand 16 apart, so they can't overlap and one probe speaks for one
  // sprite.
  const int columns[] = {0, 16, 32, 48};
  ISprite* sprites[] = {shown, owned, hidden, already};
  for (int i = 0; i < 4; ++i) {
    // Index 2 is the hidden sprite. Together with the two marks set below, each of the three
    // skipped sprites has exactly one reason to be skipped.
    ASSERT_TRUE(sprites[i]->SetAnimation("a", i == 2 ? kPlay : kPlay | ISprite::kShown, 0.0));
    sprites[i]->x = static_cast<float>(columns[i]);
  }
  owned->ownerDriven = true;
  already->drawn = true;
  DrawScene([&] { DrawUnownedSprites(); });
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(17, 1), kBlack);
  EXPECT_EQ(Pixel(33, 1), kBlack);
  EXPECT_EQ(Pixel(49, 1), kBlack);
  EXPECT_TRUE(shown->drawn);
  // Still unmarked, so the owned sprite was passed over, not drawn somewhere out of sight.
  EXPECT_FALSE(owned->drawn);
  // The next frame's advance clears the marks, and then it is drawn again.
  AdvanceAllSprites(0.0);
  EXPECT_FALSE(shown->drawn);
}

}  // namespace
