// Sprites placed in the 3D scene on a headless device: where a cell's quad lands for the
// sprite's position, distance and anchor; which cells each blend pass takes; the depths that
// keep a frame's cells in order; the lit, turned and upright forms; and the folding of the
// scene's lights into one normal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sprite/sprite.h"
#include "device/sprite/sprite_3d.h"
#include "device/sprite/sprite_3d_light.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/image/image.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// Two fixtureless tests check the light arithmetic by numbers alone; the rest go through
// Sprite3DTest, which sets up a camera with round figures so that expected pixels can be worked
// out by hand. A test writes a small sprite file with Load, adjusts the returned sprite, then
// either asks GetSpriteScreenRects3D for rectangles or draws inside DrawScene and reads single
// pixels back. Viewport, projection, view and world must be in place before the screen transform
// is updated, and the sprites must be gone before the device is. The fixture owns each loaded
// sprite, so the pointers stay valid until TearDown.
constexpr int kSize = 64;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGrey = 0xFF404040;
constexpr uint32_t kPlay = ISprite::kPlaying;
// Depth of a point 4 units in front of the camera with near 1 and far 100.
constexpr float kDepthAt4 = 100.0f / 99.0f * (1.0f - 1.0f / 4.0f);

// Expects the colours in the order top-left, top-right, bottom-left, bottom-right, since the lower
// half adds 2 to the index and the right half adds 1. In an 8 x 8 picture, pixel (5, 2) gives 0 +
// 1, the top-right colour.
std::string QuadrantPng(uint32_t size, const uint32_t (&colours)[4]) {
  std::vector<uint32_t> pixels(size_t{size} * size);
  for (uint32_t y = 0; y < size; ++y) {
    for (uint32_t x = 0; x < size; ++x) {
      pixels[size_t{y} * size + x] = colours[(y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0)];
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
  // used in a function that returns a string.
  EXPECT_TRUE(platform::image::EncodePng(
      {size, size, size * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, false, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

// A whole 8 x 8 picture centred on the position.
const std::vector<sprite_test::Cell> kCentred = {{0, 1, 0, 0, 8, 8, -4, -4}};
// The left half of each texture: texture 0 left of the position, texture 1 right of it.
const std::vector<sprite_test::Cell> kTwoHalves = {{0, 1, 0, 0, 4, 8, -4, -4},
                                                   {1, 1, 0, 0, 4, 8, 0, -4}};

// The camera 4 units in front of the origin looking along +z, a 90-degree view over a 64 x 64
// viewport: one world unit at the origin is 8 pixels, and with 2 pixels per unit a sprite's
// file pixel is 4 screen pixels.
class Sprite3DTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A failed device creation ends SetUp here; the calls below need a device.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kSize, kSize));
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
    g_TextureReduce = 1;
    g_TextureMipLevels = 1;
    program_.write("sprite/pic/quad.png", QuadrantPng(8, {kRed, kGreen, kBlue, kWhite}));
    program_.write("sprite/pic/grey.png", QuadrantPng(8, {kGrey, kGrey, kGrey, kGrey}));
    const D3DVIEWPORT9 viewport{0, 0, kSize, kSize, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    // With 90 degrees the half height of the view equals the distance: 4 units at the origin fill
    // 32 pixels, hence 8 pixels per unit.
    ASSERT_EQ(D3D_SetPerspective(D3DX_PI / 2, 1.0f, 1.0f, 100.0f), D3D_OK);
    const D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3D_SetTransform(D3DTS_WORLD, &identity);
    // Comes last because it has to see the viewport, projection, view and world set above; a test
    // that changed one of them would have to call it again.
    D3D_UpdateScreenTransform();
  }
  void TearDown() override {
    // Sprites go first, while the device that their textures were made on still exists; the base
    // class's TearDown comes last for the same reason.
    sprites_.clear();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Builds a one-frame sprite whose two textures carry the given blend parameters, and starts its
  // animation. The cells must belong to frame 1, the frame that "p1" shows. Returns null after
  // recording a failure, so callers check the pointer before using it.
  ISprite* Load(const std::vector<sprite_test::Cell>& cells, int32_t blend0 = 0,
                int32_t blend1 = 0) {
    sprite_test::File file;
    file.textures = {{"pic\\quad.png", blend0}, {"pic\\grey.png", blend1}};
    file.cells = cells;
    file.animations = {{"a", "p1"}};
    // Sprite data is shared by name while it is loaded, and earlier sprites stay alive until
    // TearDown. A repeated name would therefore bring back the first file's cells, so each call
    // takes a new number.
    const std::string name = "placed" + std::to_string(++files_);
    program_.write("sprite/" + name + ".spr", file.Bytes());
    sprites_.emplace_back(ISprite::Create(name.c_str(), 1));
    ISprite* sprite = sprites_.back().get();
    EXPECT_NE(sprite, nullptr);
    if (!sprite) return nullptr;
    EXPECT_TRUE(sprite->SetAnimation("a", kPlay, 0.0));
    // Two file pixels per unit make the 8-pixel picture 4 units wide, which is 32 screen pixels at
    // the origin.
    sprite->pixelsPerUnit = 2;
    sprite->cameraPull = 0;
    return sprite;
  }

  uint32_t Pixel(int x, int y) {
    return test_support::BackBufferPixel(device_, x, y);
  }

  // Runs the callable between BeginScene and EndScene from a known state: black target, depth 1,
  // depth test and writes on, blending and lighting off. A callable that needs another state sets
  // it itself, as the lit test does. The fatal assertions only leave this function, so callers
  // wrap it in ASSERT_NO_FATAL_FAILURE.
  template <class Draw>
  void DrawScene(Draw draw) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    // At equal depth the later draw wins, so order matters between cells that are not pushed
    // apart.
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  // The four quadrants of the centred picture at 16..48.
  void ExpectCentredPicture() {
    // Samples lie 4 pixels inside the outer edges, well away from the borders where rounding could
    // choose the neighbouring texel.
    EXPECT_EQ(Pixel(20, 20), kRed);
    EXPECT_EQ(Pixel(44, 20), kGreen);
    EXPECT_EQ(Pixel(20, 44), kBlue);
    EXPECT_EQ(Pixel(44, 44), kWhite);
    // These four lie 4 pixels outside the middle of each edge and catch a quad that is too large
    // or shifted.
    EXPECT_EQ(Pixel(12, 32), kBlack);
    EXPECT_EQ(Pixel(52, 32), kBlack);
    EXPECT_EQ(Pixel(32, 12), kBlack);
    EXPECT_EQ(Pixel(32, 52), kBlack);
  }

  test_support::TempFolder program_;
  std::vector<std::unique_ptr<ISprite>> sprites_;
  int files_ = 0;
};

// Each expected rectangle follows from 8 pixels per unit at distance 4. One unit up moves the
// picture 8 pixels towards smaller y, from 16 to 8. At z = 4 the distance is 8 and a unit is 4
// pixels, so the 4-unit picture shrinks to 16 pixels, 24 to 40. Mirroring flips the cell about the
// position, not about its own middle: a cell spanning 32 to 64 lands on 0 to 32.
TEST_F(Sprite3DTest, ScreenRectFollowsTheProjectedPositionAndAnchor) {
  struct Case {
    const char* what;
    D3DXVECTOR3 position;
    D3DXVECTOR3 script;
    int16_t offsetX, offsetY;
    uint32_t flags;
    SpriteScreenRect expected;
  };
  const Case cases[] = {
      {"centred at the origin", {0, 0, 0}, {0, 0, 0}, -4, -4, 0, {16, 16, 48, 48}},
      {"one unit right", {1, 0, 0}, {0, 0, 0}, -4, -4, 0, {24, 16, 56, 48}},
      {"one unit up", {0, 1, 0}, {0, 0, 0}, -4, -4, 0, {16, 8, 48, 40}},
      {"script offset adds", {0, 0, 0}, {1, 0, 0}, -4, -4, 0, {24, 16, 56, 48}},
      {"twice as far is half the size", {0, 0, 4}, {0, 0, 0}, -4, -4, 0, {24, 24, 40, 40}},
      {"top-left at the position", {0, 0, 0}, {0, 0, 0}, 0, 0, 0, {32, 32, 64, 64}},
      {"mirrored to the left", {0, 0, 0}, {0, 0, 0}, 0, 0, ISprite::kMirrorX, {0, 32, 32, 64}},
      {"mirrored upward", {0, 0, 0}, {0, 0, 0}, 0, 0, ISprite::kMirrorY, {32, 0, 64, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ISprite* sprite = Load({{0, 1, 0, 0, 8, 8, c.offsetX, c.offsetY}});
    ASSERT_NE(sprite, nullptr);
    // The mirror flags travel with the animation flags, so the animation is set a second time with
    // them.
    ASSERT_TRUE(sprite->SetAnimation("a", kPlay | c.flags, 0.0));
    sprite->x = c.position.x;
    sprite->y = c.position.y;
    sprite->z = c.position.z;
    sprite->scriptX = c.script.x;
    sprite->cameraPull = 3;  // moves only the depth points
    std::vector<SpriteScreenRect> rects;
    // The returned depth belongs to the position itself; the pull of 3 set above must not show in
    // it or in the rectangle.
    const float depth = GetSpriteScreenRects3D(*sprite, 0, rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].left, c.expected.left, 1e-3);
    EXPECT_NEAR(rects[0].top, c.expected.top, 1e-3);
    EXPECT_NEAR(rects[0].right, c.expected.right, 1e-3);
    EXPECT_NEAR(rects[0].bottom, c.expected.bottom, 1e-3);
    // The eye stands at z = -4. For z = 0 the depth is about 0.758, for z = 4 about 0.884.
    const float distance = 4 + c.position.z;
    EXPECT_NEAR(depth, 100.0f / 99.0f * (1.0f - 1.0f / distance), 1e-5);
  }
}

TEST_F(Sprite3DTest, ScreenRectsScaleByTheCellAndLeaveOutCellsBeyondTheDepthRange) {
  ISprite* sprite = Load(kCentred);
  ASSERT_NE(sprite, nullptr);
  // Changes the loaded data directly, which is harmless to other sprites because Load gave this
  // one a file of its own. Doubling the width about the position turns -4..4 into -8..8 file
  // pixels, 0 to 64 on screen, while the top stays at 16.
  sprite->data->cells[0].scale[0] = 2;
  std::vector<SpriteScreenRect> rects;
  GetSpriteScreenRects3D(*sprite, 0, rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].left, 0, 1e-3);
  EXPECT_NEAR(rects[0].right, 64, 1e-3);
  EXPECT_NEAR(rects[0].top, 16, 1e-3);

  sprite->data->cells[0].scale[0] = 0;
  sprite->data->cells[0].scale[1] = 0;  // both 0: not scaled at all
  rects.clear();
  GetSpriteScreenRects3D(*sprite, 0, rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].left, 16, 1e-3);

  sprite->z = 200;  // beyond the far plane
  // Even with this flag set, a cell 204 units away yields no rectangle, and the returned depth is
  // 0.
  sprite->flags |= ISprite::kNoDepthRangeCull3D;
  rects.clear();
  EXPECT_EQ(GetSpriteScreenRects3D(*sprite, 0, rects), 0.0f);
  EXPECT_TRUE(rects.empty());
}

TEST_F(Sprite3DTest, DrawnCellLandsOnItsProjectedPixels) {
  ISprite* sprite = Load(kCentred);
  ASSERT_NE(sprite, nullptr);
  // Cleared first, so that finding it true afterwards proves this draw set it.
  sprite->drawn = false;
  ASSERT_NO_FATAL_FAILURE(DrawScene([&] { DrawSprite3D(*sprite, 0); }));
  ExpectCentredPicture();
  EXPECT_TRUE(sprite->drawn);
}

// A cell's pass comes from its texture's blend parameter, with the sprite's own mode stepping in
// for parameter 0 when that mode is 1. Drawing and measuring differ for pass 5: it draws cells
// with parameters below 5, but counts rectangles for cells with parameter 5. In the last case the
// right cell is drawn while the one rectangle comes from the left cell.
TEST_F(Sprite3DTest, EachPassTakesItsCells) {
  struct Case {
    int32_t mode, blend0, blend1;
    int pass;
    bool left, right;
    size_t rects;
  };
  const Case cases[] = {
      {5, 0, 2, 5, true, true, 0},    // pass 5: parameters below 5, 2 included
      {5, 0, 2, 0, true, false, 1},
      {5, 0, 2, 2, false, true, 1},
      {1, 0, 3, 1, true, false, 1},   // the sprite's mode, but 3 follows the texture
      {1, 0, 3, 3, false, true, 1},
      {1, 0, 3, 5, true, true, 0},
      {5, 5, 0, 5, false, true, 1},   // the rectangles of pass 5 are the cells of blend 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " blends " << c.blend0 << ","
                                    << c.blend1 << " pass " << c.pass);
    ISprite* sprite = Load(kTwoHalves, c.blend0, c.blend1);
    ASSERT_NE(sprite, nullptr);
    sprite->blendMode = c.mode;
    ASSERT_NO_FATAL_FAILURE(DrawScene([&] { DrawSprite3D(*sprite, c.pass); }));
    // The left cell covers 16 to 32 and shows the red quadrant at the top; the right one covers 32
    // to 48 in plain grey.
    EXPECT_EQ(Pixel(20, 20), c.left ? kRed : kBlack);
    EXPECT_EQ(Pixel(36, 20), c.right ? kGrey : kBlack);
    std::vector<SpriteScreenRect> rects;
    GetSpriteScreenRects3D(*sprite, c.pass, rects);
    EXPECT_EQ(rects.size(), c.rects);
  }
}

TEST_F(Sprite3DTest, LaterCellsOfAFrameComeNearerInDepth) {
  // A wall at depth 0.7 hides what lies at the sprite's depth (about 0.74 to 0.77); the second
  // cell is pushed 1.75 units toward the camera (about 0.49 to 0.62).
  for (float factor : {1.0f, 0.0f}) {
    SCOPED_TRACE(factor);
    ISprite* sprite = Load(kTwoHalves);
    ASSERT_NE(sprite, nullptr);
    // Scales the push that separates the cells of a frame. At distance 4 the depth is about 0.758,
    // behind the wall; 1.75 units nearer it is about 0.561, in front of it. A factor of 0 leaves
    // both cells behind.
    sprite->depthFactor = factor;
    ASSERT_NO_FATAL_FAILURE(DrawScene([&] {
      const float saved = g_Depth2D;
      // The fill takes its depth from this global, which is put back at once so later 2D drawing
      // is unaffected.
      g_Depth2D = 0.7f;
      D3D_ColorFill(nullptr, kBlue);
      g_Depth2D = saved;
      DrawSprite3D(*sprite, 0);
    }));
    // The first cell of the frame gets no push, so the wall hides it with either factor.
    EXPECT_EQ(Pixel(20, 20), kBlue);
    EXPECT_EQ(Pixel(36, 20), factor != 0 ? kGrey : kBlue);
  }
}

TEST_F(Sprite3DTest, TransparentColourSubmitsNothingButMarksTheSpriteDrawn) {
  ISprite* sprite = Load(kCentred);
  ASSERT_NE(sprite, nullptr);
  // Alpha is 0 but the colour channels are full, so only the alpha can be what suppresses the
  // picture.
  sprite->colour = 0x00FFFFFF;
  sprite->drawn = false;
  ASSERT_NO_FATAL_FAILURE(DrawScene([&] { DrawSprite3D(*sprite, 0); }));
  EXPECT_EQ(Pixel(20, 20), kBlack);
  EXPECT_EQ(Pixel(44, 44), kBlack);
  // The mark means the sprite was handled, not that pixels were written.
  EXPECT_TRUE(sprite->drawn);
}

TEST_F(Sprite3DTest, SpriteRotationTurnsTheQuadAboutThePosition) {
  ISprite* sprite = Load(kCentred);
  ASSERT_NE(sprite, nullptr);
  // A half turn gives the same result in either direction: each quadrant changes places with the
  // one diagonally opposite.
  sprite->rotation = D3DX_PI;
  ASSERT_NO_FATAL_FAILURE(DrawScene([&] { DrawSprite3D(*sprite, 0); }));
  EXPECT_EQ(Pixel(20, 20), kWhite);
  EXPECT_EQ(Pixel(44, 20), kBlue);
  EXPECT_EQ(Pixel(44, 44), kRed);
}

TEST_F(Sprite3DTest, UprightCellReachingBelowThePositionKeepsItsPicture) {
  // Six vertices with the middle row at the position's screen y; with a level camera the
  // lying point falls behind the eye, and the cell is still drawn whole.
  for (uint32_t flag : {ISprite::kUpright3D, uint32_t{0x40000}}) {
    SCOPED_TRACE(flag);
    ISprite* sprite = Load(kCentred);
    ASSERT_NE(sprite, nullptr);
    // Sets the animation again with the extra flag; both flag values must lead to the same picture
    // as a plain draw.
    ASSERT_TRUE(sprite->SetAnimation("a", kPlay | flag, 0.0));
    sprite->pixelsPerUnit = 2;
    sprite->cameraPull = 0;
    ASSERT_NO_FATAL_FAILURE(DrawScene([&] { DrawSprite3D(*sprite, 0); }));
    ExpectCentredPicture();
  }
}

TEST_F(Sprite3DTest, LitSpriteTakesItsColourFromTheMaterial) {
  ISprite* sprite = Load(kCentred);
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay | ISprite::kLit3D, 0.0));
  sprite->pixelsPerUnit = 2;
  sprite->cameraPull = 0;
  // Under full white ambient light the picture's 0xFF becomes about 0x80, with a tolerance of 2
  // for rounding.
  sprite->brightness = 0.5f;
  D3DMATERIAL9 before{};
  // An unusual value that marks the caller's material, so the check at the end can tell it from
  // the one used for the sprite.
  before.Power = 7;
  device_->SetMaterial(&before);
  ASSERT_NO_FATAL_FAILURE(DrawScene([&] {
    // Switched on inside the callable because DrawScene turns lighting off just before calling it.
    device_->SetRenderState(D3DRS_LIGHTING, 1);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    DrawSprite3D(*sprite, 0);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
  }));
  const uint32_t red = Pixel(20, 20);
  EXPECT_NEAR(static_cast<int>((red >> 16) & 0xFF), 0x80, 2);
  EXPECT_EQ(red & 0xFFFF, 0u);
  EXPECT_NEAR(static_cast<int>(Pixel(44, 44) & 0xFF), 0x80, 2);
  EXPECT_EQ(Pixel(12, 32), kBlack);
  D3DMATERIAL9 after{};
  device_->GetMaterial(&after);
  EXPECT_EQ(after.Power, 7.0f);  // put back
}

TEST(SpriteLights, RecordsWeighByAttenuationRangeAndColour) {
  const D3DXVECTOR3 sprite(0, 0, 0), eye(0, 0, -4);
  D3DLIGHT9 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
  point.Position = {0, 2, 0};
  point.Range = 10;
  point.Attenuation0 = 1;
  point.Attenuation1 = 0.5f;  // weight 1 / (1 + 0.5 x 2) = 0.5
  SpriteLightRecord record;
  // The strength is the attenuation weight times the colour term: 0.5 x 0.5 = 0.25. The direction
  // adds the unit vectors from light to sprite (0, -1, 0) and from eye to sprite (0, 0, 1), then
  // normalises the sum.
  ASSERT_TRUE(MakeSpriteLightRecord(3, point, sprite, eye, &record));
  EXPECT_EQ(record.index, 3u);
  EXPECT_FLOAT_EQ(record.strength, 0.5f * (1.0f + 0.0f) / 2);
  // Half-way between straight down and straight ahead.
  EXPECT_NEAR(record.direction.x, 0, 1e-6);
  EXPECT_NEAR(record.direction.y, -std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(record.direction.z, std::sqrt(0.5f), 1e-6);

  // The light is 2 units away, so a range of 1.5 excludes it; the range is restored next so that
  // the following refusal has only the attenuation as its cause.
  point.Range = 1.5f;
  EXPECT_FALSE(MakeSpriteLightRecord(0, point, sprite, eye, &record));  // out of range
  point.Range = 10;
  point.Attenuation0 = point.Attenuation1 = 0;
  EXPECT_FALSE(MakeSpriteLightRecord(0, point, sprite, eye, &record));  // no attenuation
  // The copy keeps the zero attenuation that just disqualified the point light; a directional
  // light is accepted regardless.
  D3DLIGHT9 dark = point;
  dark.Type = D3DLIGHT_DIRECTIONAL;
  dark.Direction = {0, -1, 0};
  dark.Diffuse = {-1.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_FALSE(MakeSpriteLightRecord(0, dark, sprite, eye, &record));  // strength below 0
  dark.Diffuse = {0.2f, 0.2f, 0.2f, 1.0f};
  ASSERT_TRUE(MakeSpriteLightRecord(0, dark, sprite, eye, &record));  // directional weighs 1
  EXPECT_FLOAT_EQ(record.strength, 0.2f);
}

// The blended direction is 0.75 x (1, 0, 0) + 0.25 x (0, 1, 0), normalised and then negated,
// because light directions point away from the light and a normal points towards it. The result is
// about (-0.949, -0.316, 0).
TEST(SpriteLights, StrongestLightLeadsAndEachFurtherOnePullsByHalfItsShare) {
  SpriteLightRecord records[2];
  records[0].strength = 1;
  records[0].direction = {0, 1, 0};
  records[1].strength = 2;
  records[1].direction = {1, 0, 0};
  // Sorted: (1,0,0) of strength 2 first; the other pulls by 1 / 2 x 0.5 = 0.25.
  const D3DXVECTOR3 normal = BlendSpriteLightNormal(records, 2);
  const float length = std::sqrt(0.75f * 0.75f + 0.25f * 0.25f);
  EXPECT_NEAR(normal.x, -0.75f / length, 1e-6);
  EXPECT_NEAR(normal.y, -0.25f / length, 1e-6);
  EXPECT_NEAR(normal.z, 0, 1e-6);
  // The sort happens in the caller's array, so an index kept from before the call may now name
  // another record.
  EXPECT_EQ(records[0].strength, 2.0f);

  // With no lights the result is the zero vector, not a unit normal, and a caller has to allow for
  // that.
  const D3DXVECTOR3 none = BlendSpriteLightNormal(records, 0);
  EXPECT_EQ(none, D3DXVECTOR3(0, 0, 0));
}

}  // namespace
