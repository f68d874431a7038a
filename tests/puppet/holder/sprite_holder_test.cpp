// Sprite holders without a device: variant choice at play, lengths, the three play operations
// and their ends, direction changes that keep the phase, cloning, and the factory's letters.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "device/sprite/sprite.h"
#include "puppet/holder/holder.h"
#include "puppet/holder/sprite_holder.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using velkor::puppet::sprite_t;

float degrees(float value) { return value * 0.017453292f; }

class SpriteHolder : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramFolder(program_.path().wstring()); }
  void TearDown() override { SetProgramFolder(L""); }

  // A holder of a sprite file with the given animations.
  std::unique_ptr<sprite_t> holder(std::vector<sprite_test::Animation> animations, int pattern = 0) {
    sprite_test::File file;
    file.animations = std::move(animations);
    // A fresh name for each call, so that holders in one test do not overwrite each other's files.
    // The first is holder1, a name the factory test counts on.
    const std::string name = "holder" + std::to_string(++files_);
    program_.write("sprite/" + name + ".spr", file.Bytes());
    auto made = velkor::puppet::make_holder('S', name.c_str(), false, 0, pattern, nullptr);
    return std::unique_ptr<sprite_t>(static_cast<sprite_t*>(made.release()));
  }

  // A one-second motion in all five directions.
  std::unique_ptr<sprite_t> five_way() {
    std::vector<sprite_test::Animation> animations;
    // Five digits cover the whole circle because one side is the mirror of the other: at 270
    // degrees STAND_2 is shown as it is, at 90 degrees it is flipped.
    for (int digit = 0; digit < 5; ++digit) animations.push_back({"STAND_" + std::to_string(digit), "s100 p1-10"});
    return holder(animations);
  }

  // Advances in whole steps of dt. The small slack keeps rounding in the running sum from adding a
  // step: 0.10 seconds are two steps of 0.05, not three.
  static void step(sprite_t& holder, double seconds, double dt = 0.05) {
    for (double t = 0.0; t < seconds - 1e-9; t += dt) holder.update(dt);
  }

  test_support::TempFolder program_;
  int files_ = 0;
};

}  // namespace

TEST_F(SpriteHolder, FactoryClearsTheShownFlagAndUnknownLettersGiveAnEmptyHolder) {
  auto made = holder({{"STAND_0", "s100 p1-10"}});
  ASSERT_NE(made->sprite(), nullptr);
  EXPECT_EQ(made->sprite()->flags & ISprite::kShown, 0u);
  // The lower-case letter is here because the factory tells case apart.
  for (char letter : {'X', 's', '\0'}) {
    // The file holder1 exists by now, so it is the letter and not a missing file that makes the
    // holder empty.
    auto empty = velkor::puppet::make_holder(letter, "holder1", false, 0, 0, nullptr);
    EXPECT_FALSE(empty->play("STAND", false)) << letter;
    EXPECT_EQ(empty->motion_length("STAND"), 0.0) << letter;
    velkor::puppet::resource_list_t resources;
    empty->collect_resources(resources);
    EXPECT_TRUE(resources.empty());
  }
  auto missing = velkor::puppet::make_holder('S', "absent", false, 0, 0, nullptr);
  EXPECT_FALSE(missing->play_repeat("STAND", 0.0, 1));
  // Updating a holder that has no sprite must do nothing rather than fail.
  missing->update(0.1);
}

TEST_F(SpriteHolder, PlayPicksTheVariantOfTheFacingAndMirrorsIt) {
  auto sprites = five_way();
  sprites->facing_angle = degrees(180.0f);
  ASSERT_TRUE(sprites->play("STAND", false));
  EXPECT_EQ(sprites->sprite()->animationName, "STAND_0");
  EXPECT_TRUE(sprites->playing);
  EXPECT_EQ(sprites->current_key, "STAND");
  // The facing of 90 degrees asks for a mirrored variant and mirror_inversion turns that round
  // again, so the variant counts as mirrored while the effective mirror is off.
  sprites->facing_angle = degrees(90.0f);
  sprites->mirror_inversion = true;
  ASSERT_TRUE(sprites->play("STAND", false));
  EXPECT_EQ(sprites->sprite()->animationName, "STAND_2");
  EXPECT_TRUE(sprites->direction_mirror);
  EXPECT_FALSE(sprites->effective_mirror);
}

TEST_F(SpriteHolder, SecondPatternAndPlainKeysFindTheirNames) {
  // With pattern 1 the key RUN is looked up with two digits, as RUN_00.
  auto long_names = holder({{"RUN_00", "s100 p1-10"}}, 1);
  ASSERT_TRUE(long_names->play("RUN", false));
  EXPECT_EQ(long_names->sprite()->animationName, "RUN_00");
  auto plain = holder({{"IDLE", "s100 p1-5"}});
  ASSERT_TRUE(plain->play("IDLE", false));
  // A key that exists without any digit is played under its own name and leaves the selector in
  // mode 0.
  EXPECT_EQ(plain->selector.mode, 0);
  EXPECT_EQ(plain->sprite()->animationName, "IDLE");
}

TEST_F(SpriteHolder, MotionLengthTriesDigitOneFirstThenTwoAndAnimationLengthNeedsTheExactName) {
  // There is no RUN_1, so the length comes from RUN_2, half a second, although RUN_0 exists and
  // lasts a whole one.
  auto sprites = holder({{"RUN_0", "s100 p1-10"}, {"RUN_2", "s100 p1-5"}});
  EXPECT_DOUBLE_EQ(sprites->motion_length("RUN"), 0.5);
  EXPECT_DOUBLE_EQ(sprites->animation_length("RUN_0"), 1.0);
  EXPECT_EQ(sprites->animation_length("RUN"), 0.0);
  EXPECT_EQ(sprites->motion_length("WALK"), 0.0);
}

TEST_F(SpriteHolder, MissingKeyLeavesTheRunningMotionExceptForPlayAt) {
  auto sprites = five_way();
  ASSERT_TRUE(sprites->play("STAND", false));
  EXPECT_FALSE(sprites->play("JUMP", false));
  EXPECT_FALSE(sprites->play_repeat("JUMP", 0.0, 1));
  EXPECT_TRUE(sprites->playing);
  // The key records what was last asked for, even when that failed; the motion still running is
  // STAND.
  EXPECT_EQ(sprites->current_key, "JUMP");
  EXPECT_FALSE(sprites->play_at("JUMP", 0.0));
  EXPECT_FALSE(sprites->playing);
}

// Starting at 0.25, three passes of a second last 0.75 + 1 + 1 = 2.75 seconds. At 2.70 the last
// pass is still running and counted as left; at 2.80 everything has stopped.
TEST_F(SpriteHolder, RepeatPlaysTheRestOfThePassThenTheWholePassesAndStops) {
  auto sprites = five_way();
  ASSERT_TRUE(sprites->play_repeat("STAND", 0.25, 3));
  EXPECT_EQ(sprites->passes_left(), 3);
  step(*sprites, 2.70);
  EXPECT_TRUE(sprites->playing);
  EXPECT_EQ(sprites->passes_left(), 1);
  step(*sprites, 0.10);
  EXPECT_FALSE(sprites->playing);
  EXPECT_EQ(sprites->sprite()->endCallback, nullptr);
  EXPECT_EQ(sprites->sprite()->flags & (ISprite::kPlaying | ISprite::kLoop), 0u);
  // The frame has to stay where the motion ended, however much time is added afterwards.
  const int last = sprites->sprite()->frame;
  step(*sprites, 0.5);
  EXPECT_EQ(sprites->sprite()->frame, last);
}

TEST_F(SpriteHolder, RepeatWithNoPassLeftEndsAtOnce) {
  auto sprites = five_way();
  // Both passes lie before the start of 2.5, so there is nothing to play. The call still returns
  // true, since the key was found; callers have to look at playing to know whether a motion runs.
  ASSERT_TRUE(sprites->play_repeat("STAND", 2.5, 2));
  EXPECT_FALSE(sprites->playing);
  EXPECT_EQ(sprites->sprite()->endCallback, nullptr);
  ASSERT_TRUE(sprites->play_repeat("STAND", std::numeric_limits<double>::infinity(), 5));
  EXPECT_FALSE(sprites->playing);
}

TEST_F(SpriteHolder, PlayAtInfinityStartsAtTheEndAndKeepsLooping) {
  auto sprites = holder({{"STAND_0", "s100 p1-20"}});
  ASSERT_TRUE(sprites->play_at("STAND", std::numeric_limits<double>::infinity()));
  step(*sprites, 3.0);
  // The holder's own flag and the sprite's differ here: the holder counts as playing and the loop
  // flag stays set, while the sprite rests on its end with its playing flag off.
  EXPECT_TRUE(sprites->playing);
  EXPECT_NE(sprites->sprite()->flags & ISprite::kLoop, 0u);
  EXPECT_EQ(sprites->sprite()->flags & ISprite::kPlaying, 0u);
}

TEST_F(SpriteHolder, DirectionChangeAtPlacementKeepsThePhaseAndTheEndCallback) {
  auto sprites = five_way();
  sprites->facing_angle = degrees(225.0f);
  ASSERT_TRUE(sprites->play_repeat("STAND", 0.0, 1));
  // Puts the first facing in place, so that the later placement sees a change of angle.
  sprites->place({});
  step(*sprites, 0.3);
  const double time = sprites->sprite()->totalTime;
  sprites->facing_angle = degrees(270.0f);
  sprites->place({});
  EXPECT_EQ(sprites->sprite()->animationName, "STAND_2");
  EXPECT_DOUBLE_EQ(sprites->sprite()->totalTime, time);
  EXPECT_TRUE(sprites->playing);
  EXPECT_NE(sprites->sprite()->endCallback, nullptr);
  // 0.3 + 0.75 passes the one-second end. Had the new variant started from the beginning, it would
  // still be running.
  step(*sprites, 0.75);
  EXPECT_FALSE(sprites->playing);
}

TEST_F(SpriteHolder, PlacementWithTheSameAnglesDoesNotSelectAgain) {
  auto sprites = five_way();
  sprites->facing_angle = degrees(90.0f);
  ASSERT_TRUE(sprites->play("STAND", false));
  sprites->place({});
  // A value that a new selection for 90 degrees would overwrite; if it survives the next
  // placement, none took place.
  sprites->selector.direction = 1;  // as if chosen earlier
  sprites->place({});
  EXPECT_EQ(sprites->selector.direction, 1);
}

TEST_F(SpriteHolder, PlacementMirrorsTheFlipAndTheRotation) {
  auto sprites = five_way();
  sprites->facing_angle = degrees(90.0f);
  velkor::puppet::placement_t placement;
  placement.position = {1.0f, 2.0f, 3.0f};
  placement.size = {2.0f, 3.0f};
  placement.rotation = 0.5f;
  placement.pivot = 0.25f;
  // A ground that is not a number leaves the exact position flag off; the real value of 0 used
  // further down turns it on.
  placement.ground = std::numeric_limits<float>::quiet_NaN();
  placement.colour = 0x80FFFFFF;
  sprites->place(placement);
  // The reference stays good for the second half of the test because placing changes the same
  // sprite and does not replace it.
  const ISprite& sprite = *sprites->sprite();
  EXPECT_NE(sprite.flags & ISprite::kMirrorX, 0u);
  EXPECT_EQ(sprite.flags & ISprite::kExactPosition, 0u);
  // The angle changes sign with the flip, so a mirrored sprite leans the mirrored way.
  EXPECT_EQ(sprite.rotation, -0.5f);
  EXPECT_EQ(sprite.pivot, 0.25f);
  EXPECT_EQ(sprite.colour, 0x80FFFFFFu);
  EXPECT_EQ(sprite.scaleY, 3.0f);
  placement.ground = 0.0f;
  sprites->facing_angle = degrees(270.0f);
  sprites->place(placement);
  EXPECT_EQ(sprite.flags & ISprite::kMirrorX, 0u);
  EXPECT_NE(sprite.flags & ISprite::kExactPosition, 0u);
  EXPECT_EQ(sprite.rotation, 0.5f);
}

TEST_F(SpriteHolder, CloneKeepsTheFrameSharesTheDataAndOwnsItsCallback) {
  auto sprites = five_way();
  ASSERT_TRUE(sprites->play_repeat("STAND", 0.0, 2));
  step(*sprites, 0.35);
  // Only the difference is compared, so the test does not depend on how many others hold the data.
  const int references = sprites->sprite()->data->refCount;
  auto copy = sprites->clone();
  auto* clone = static_cast<sprite_t*>(copy.get());
  EXPECT_EQ(sprites->sprite()->data->refCount, references + 1);
  EXPECT_EQ(clone->sprite()->frame, sprites->sprite()->frame);
  EXPECT_FALSE(clone->playing);
  EXPECT_EQ(clone->current_key, "STAND");
  EXPECT_EQ(clone->sprite()->endUser, clone);
  // The original goes first. The end of a pass in the clone must then reach the clone, since a
  // callback still aimed at the original would use a destroyed holder.
  sprites.reset();
  step(*clone, 3.0);
  EXPECT_EQ(clone->passes_left(), 0);
}

// The collected copy can outlive the holder, so it shares the sprite data but must not carry a
// callback that leads back to it.
TEST_F(SpriteHolder, CollectedCopiesShareTheDataWithoutTheHoldersCallback) {
  auto sprites = five_way();
  ASSERT_TRUE(sprites->play_repeat("STAND", 0.0, 2));
  velkor::puppet::resource_list_t resources;
  sprites->collect_resources(resources);
  ASSERT_EQ(resources.size(), 1u);
  auto* copy = static_cast<ISprite*>(resources.front().get());
  EXPECT_EQ(copy->data, sprites->sprite()->data);
  EXPECT_EQ(copy->endCallback, nullptr);
}
