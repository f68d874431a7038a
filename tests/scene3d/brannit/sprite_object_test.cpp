// The sprite object: direction modes, the hysteresis around direction boundaries, animation
// names from patterns, and the animation switches of its update on a real sprite file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/sprite.h"
#include "model/field_setting.h"
#include "scene3d/brannit/sprite_direction.h"
#include "scene3d/brannit/sprite_object.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

// Covers the way from a viewing angle to a drawn sprite. The angle between object and camera is
// snapped away from direction boundaries, turned into a number and a mirror flag, and the number
// is put into a name pattern. The first tests call these steps one by one; the fixture's tests
// then run them together through Load, PlayAnimation and Update on a small sprite file. The
// snapped angle is fed back as the previous one, which is what keeps a direction steady.
constexpr float kPi = 3.14159265f;

TEST(SpriteDirectionTest, ModesGiveNumberAndMirror) {
  struct Case {
    int mode;
    double degrees;
    int number;
    bool mirror;
  };
  // In modes 2, 4 and 8 one drawing serves both sides: mode 8 gives number 2 at 91 and at 269
  // degrees, mirrored only at 91. Negative modes never mirror and number the sides apart, so -8
  // gives 6 at 91. Modes outside the known set, such as 0, 3 and 16, give number 0 unmirrored.
  const Case cases[] = {
      {1, 10, 1, false},   {1, 200, 1, false},  {2, 10, 1, true},    {2, 190, 1, false},  {4, 91, 1, true},
      {4, 181, 1, false},  {4, 46, 3, true},    {4, 300, 3, false},  {8, 1, 4, false},    {8, 46, 3, true},
      {8, 91, 2, true},    {8, 136, 1, true},   {8, 181, 0, false},  {8, 226, 1, false},  {8, 269, 2, false},
      {8, 359, 4, false},  {-1, 91, 0, false},  {-2, 91, 1, false},  {-2, 181, 7, false}, {-4, 46, 5, false},
      {-4, 91, 7, false},  {-4, 181, 1, false}, {-4, 300, 3, false}, {-8, 1, 4, false},   {-8, 91, 6, false},
      {-8, 226, 1, false}, {-8, 359, 4, false}, {0, 91, 0, false},   {3, 91, 0, false},   {16, 46, 0, false},
  };
  for (const Case& c : cases) {
    const brannit::sprite_direction_t d = brannit::DirectionForMode(c.mode, c.degrees);
    EXPECT_EQ(d.number, c.number) << c.mode << " " << c.degrees;
    EXPECT_EQ(d.mirror, c.mirror) << c.mode << " " << c.degrees;
  }
}

TEST(SpriteDirectionTest, BoundariesSnapWithADegreeOfHysteresis) {
  // Results are compared exactly, so this has to yield the very same floats as the function under
  // test.
  auto rad = [](float degrees) { return degrees * 0.017453292f; };
  struct Case {
    float rel;
    float previous;
    float snapped;  // degrees; 0 means unchanged
  };
  // The previous angle picks the side of a boundary: 60 lands on 46 after 224 but on 44 after 225,
  // where the shorter way round changes. Near 90 and 270 the result is 91 and 269 whatever came
  // before. Angles such as 22 or 67 are clear of the boundaries and pass unchanged.
  const Case cases[] = {
      {0, 0, 1},       {350, 0, 1},     {350, 200, 359}, {10, 300, 359}, {90, 0, 91},     {100, 300, 91},
      {170, 100, 179}, {170, 190, 181}, {199, 181, 181}, {260, 0, 269},  {45, 0, 44},     {45, 46, 46},
      {60, 224, 46},   {60, 225, 44},   {135, 0, 134},   {120, 136, 136}, {210, 46, 224}, {240, 300, 226},
      {300, 136, 314}, {330, 0, 316},   {22, 0, 0},      {67, 0, 0},     {158, 0, 0},     {337, 0, 0},
  };
  for (const Case& c : cases) {
    const float snapped = brannit::SnapRelativeAngle(rad(c.rel), rad(c.previous));
    // Zero can mark "unchanged" because no case snaps to 0 degrees; an angle near 0 becomes 1 or
    // 359.
    const float expected = c.snapped == 0 ? rad(c.rel) : rad(c.snapped);
    EXPECT_EQ(snapped, expected) << c.rel << " after " << c.previous;
  }
  // Turning back and forth across 45 degrees keeps the side it came from.
  float last = rad(40);
  std::vector<int> sides;
  for (float rel : {44.0f, 46.0f, 50.0f, 44.0f, 40.0f, 46.0f}) {
    // The snapped result, not the raw angle, becomes the next previous one. After 44 an input of
    // 46 or even 50 therefore still gives 44.
    last = brannit::SnapRelativeAngle(rad(rel), last);
    sides.push_back(last == rad(46) ? 46 : last == rad(44) ? 44 : 0);
  }
  EXPECT_EQ(sides, (std::vector<int>{44, 44, 44, 44, 44, 44}));
}

TEST(SpriteDirectionTest, OnlyTheTrailingNumberPlaceholderIsFormatted) {
  EXPECT_EQ(brannit::FormatAnimationName("STAND_%d", 4), "STAND_4");
  // A pattern is not used as a printf format: %s, and %n below, stay plain text, where printf
  // would look for arguments that are not there.
  EXPECT_EQ(brannit::FormatAnimationName("%s_%d", 4), "%s_4");
  EXPECT_EQ(brannit::FormatAnimationName("A%dB", 4), "A%dB");
  EXPECT_EQ(brannit::FormatAnimationName("%n%d", 7), "%n7");
  const std::string long_name(40, 'X');
  // Names are cut to 31 bytes after formatting, so the number at the end of a long name is lost as
  // well.
  EXPECT_EQ(brannit::FormatAnimationName(long_name + "%d", 1), std::string(31, 'X'));
  // A double-byte character across byte 31 is left out whole.
  const std::string wide = std::string(30, 'X') + "\x82\xA0" + "%d";
  EXPECT_EQ(brannit::FormatAnimationName(wide, 1), std::string(30, 'X'));
}

// Puts a sprite file into a temporary program folder and restores the global field setting
// afterwards.
class SpriteObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    saved_ = GlobalFieldSetting();
    // With the camera's yaw at 0 the relative angle depends on the object's yaw alone.
    GlobalFieldSetting().camera.yaw = 0.0f;
    sprite_test::File file;
    // Direction numbers exist only for 2 and 4, the ones the turning test reaches; plain STAND
    // serves the pattern without a number.
    file.animations = {{"STAND_4", "s100 p1-9"}, {"STAND_2", "s100 p1-9"}, {"RUN_2", "s100 p1-9"},
                       {"STAND", "s100 p1-9"}};
    program_.write("sprite/walker.spr", file.Bytes());
  }
  void TearDown() override {
    GlobalFieldSetting() = saved_;
    SetProgramFolder(L"");
  }
  test_support::TempFolder program_;
  SFieldSetting saved_;
};

TEST_F(SpriteObjectTest, LoadMakesAnOwnerDrivenSpriteAtFortyPixelsPerUnit) {
  brannit::CSpriteObj object;
  // A failed Load leaves the object without a sprite, and the same object can still be loaded
  // afterwards.
  EXPECT_FALSE(object.Load("missing"));
  EXPECT_FALSE(object.sprite);
  object.Update(1.0);  // nothing to do without a sprite
  ASSERT_TRUE(object.Load("walker"));
  EXPECT_EQ(object.sprite->pixelsPerUnit, 40.0f);
  EXPECT_TRUE(object.sprite->ownerDriven);
  EXPECT_EQ(g_TextureReduce, 1u);
  EXPECT_TRUE(object.HasAnimation("stand_4"));
  EXPECT_FALSE(object.HasAnimation("JUMP0_1"));
  // The file's durations are in milliseconds, the object answers in seconds; an unknown name gives
  // 0.
  EXPECT_DOUBLE_EQ(object.GetAnimationLength("STAND_4"), object.sprite->data->animations[0].durationMs * 0.001);
  EXPECT_GT(object.GetAnimationLength("STAND_4"), 0.0);
  EXPECT_EQ(object.GetAnimationLength("JUMP0_1"), 0.0);
}

TEST_F(SpriteObjectTest, TurningKeepsTheTimeAndANewPatternStartsAtTheStep) {
  brannit::CSpriteObj object;
  ASSERT_TRUE(object.Load("walker"));
  object.desc.directions = 8;
  // Yaw 0 snaps to 1 degree, which in mode 8 is number 4, unmirrored.
  object.PlayAnimation("STAND_%d", true, 0.0);
  EXPECT_EQ(object.current_animation, "STAND_4");
  EXPECT_EQ(object.sprite->flags & ISprite::kMirrorX, 0u);
  EXPECT_EQ(object.sprite->flags & ISprite::kLoop, ISprite::kLoop);
  object.Update(0.25);
  EXPECT_NEAR(object.sprite->totalTime, 0.25, 1e-9);

  // A quarter turn is 90 degrees, which snaps to 91: number 2, mirrored.
  object.SetYaw(kPi / 2);
  object.Update(0.125);
  EXPECT_EQ(object.current_animation, "STAND_2");
  EXPECT_EQ(object.sprite->animationName, "STAND_2");
  // 0.25 + 0.125: the name changed only because of the turn, so the time runs on.
  EXPECT_NEAR(object.sprite->totalTime, 0.375, 1e-9);
  EXPECT_NE(object.sprite->flags & ISprite::kMirrorX, 0u);
  EXPECT_FLOAT_EQ(object.last_angle, 91 * 0.017453292f);

  // Changing the pattern, unlike turning, starts the animation anew, so the 0.375 s already played
  // are dropped.
  object.animation_pattern = "RUN_%d";
  object.Update(0.125);
  EXPECT_EQ(object.current_animation, "RUN_2");
  EXPECT_NEAR(object.sprite->totalTime, 0.25, 1e-9);  // started at 0.125, then advanced

  // Without a placeholder the name is used as it stands, and the start time of 0.5 applies at once
  // without an Update.
  object.PlayAnimation("STAND", true, 0.5);
  EXPECT_EQ(object.current_animation, "STAND");
  EXPECT_NEAR(object.sprite->totalTime, 0.5, 1e-9);
}

TEST_F(SpriteObjectTest, PlacementTakesOffsetHeightScaleColourAndRoll) {
  brannit::CSpriteObj object;
  ASSERT_TRUE(object.Load("walker"));
  object.desc.scale = 2.0f;
  object.desc.height_offset = 3.0f;
  object.SetPosition(1.0f, 2.0f, 3.0f);
  object.SetOffset(0.5f, 0.5f, 0.5f);
  object.SetScale(1.5f, 0.5f, 7.0f);
  // Values outside 0 to 1 are clamped: red 1.5 gives 0xFF, blue -1 gives 0x00. Green 0.5 rounds to
  // 0x80 and alpha 0.2 * 255 = 51 is 0x33.
  object.SetColor(1.5f, 0.5f, -1.0f, 0.2f);
  object.SetRotation(0.0f, 0.0f, 0.25f);
  object.PlayAnimation("STAND", false, 0.0);
  EXPECT_EQ(object.sprite->x, 1.5f);
  // 2 + 0.5 + 3: the height offset is added unscaled although desc.scale is 2.
  EXPECT_EQ(object.sprite->y, 5.5f);
  EXPECT_EQ(object.sprite->z, 3.5f);
  // Each axis is multiplied by desc.scale: 1.5 * 2 = 3 and 0.5 * 2 = 1.
  EXPECT_EQ(object.sprite->scaleX, 3.0f);
  EXPECT_EQ(object.sprite->scaleY, 1.0f);
  EXPECT_EQ(object.sprite->colour, 0x33FF8000u);
  EXPECT_EQ(object.sprite->rotation, 0.25f);
  EXPECT_NE(object.sprite->timeCallback, nullptr);
  EXPECT_EQ(object.sprite->timeCallback(object.sprite.get(), 0.0, object.sprite->timeUser), 1);
}

}  // namespace
