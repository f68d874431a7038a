// Sprite playback without a device (files without textures still animate): frame timing,
// moves, events, the end of an animation, looping, callbacks and the global sprite list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/sprite/sprite.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

class SpritePlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramFolder(program_.path().wstring()); }
  void TearDown() override { SetProgramFolder(L""); }

  // A sprite of a file holding the given animations, in the given family.
  std::unique_ptr<ISprite> Sprite(std::vector<sprite_test::Animation> animations,
                                  const char* signature = "SPA4") {
    sprite_test::File file;
    file.signature = signature;
    file.animations = std::move(animations);
    const std::string name = "anim" + std::to_string(++files_);
    program_.write("sprite/" + name + ".spr", file.Bytes());
    std::unique_ptr<ISprite> sprite(ISprite::Create(name.c_str(), 1));
    EXPECT_NE(sprite, nullptr);
    return sprite;
  }

  test_support::TempFolder program_;
  int files_ = 0;
};

constexpr uint32_t kPlay = ISprite::kShown | ISprite::kPlaying;
constexpr uint32_t kPlayLoop = kPlay | ISprite::kLoop;

// The frame shown after each of `steps` advances by `dt`.
std::vector<int> Frames(ISprite& sprite, double dt, int steps) {
  std::vector<int> frames;
  for (int i = 0; i < steps; ++i) {
    sprite.Advance(dt);
    frames.push_back(sprite.frame);
  }
  return frames;
}

TEST_F(SpritePlaybackTest, FirstFrameShowsAtOnceAndTheNextWhenTheDelayIsExceeded) {
  auto sprite = Sprite({{"run", "s250 p1-4"}});
  ASSERT_TRUE(sprite->SetAnimation("RUN", kPlay, 0.0));
  EXPECT_EQ(sprite->frame, 1);
  EXPECT_EQ(sprite->animationName, "run");
  EXPECT_DOUBLE_EQ(sprite->runDuration, 1.0);
  // Exactly one delay is not enough: the accumulator must exceed it.
  EXPECT_EQ(Frames(*sprite, 0.25, 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(sprite->flags & ISprite::kPlaying);
  // The run's time runs out: the end code stops the animation on its last frame.
  sprite->Advance(0.25);
  EXPECT_EQ(sprite->frame, 4);
  EXPECT_FALSE(sprite->flags & ISprite::kPlaying);
  EXPECT_EQ(Frames(*sprite, 0.25, 2), (std::vector<int>{4, 4}));
}

TEST_F(SpritePlaybackTest, StartTimeAndSpeedScaleElapsedTime) {
  auto sprite = Sprite({{"run", "s100 p1-9"}});
  ASSERT_TRUE(sprite->SetAnimation("run", kPlay, 0.35));
  EXPECT_EQ(sprite->frame, 4);  // 0.35 s is past three delays of 0.1 s
  sprite->speed = 2;
  sprite->Advance(0.1);
  EXPECT_EQ(sprite->frame, 6);
  EXPECT_DOUBLE_EQ(sprite->totalTime, 0.55);
}

TEST_F(SpritePlaybackTest, DelayChangesBetweenRunsAndLoopingCarriesTheRunTimeOver) {
  auto sprite = Sprite({{"a", "s40 p1,2 s10 p3"}});
  ASSERT_EQ(sprite->data->GetAnimation("a")->durationMs, 90u);
  ASSERT_TRUE(sprite->SetAnimation("a", kPlayLoop, 0.0));
  // 7 ms steps: frame 1 for 40 ms+, frame 2 for 40 ms, frame 3 for 10 ms, then around again
  // (the second pass starts 1 ms into its first run).
  std::vector<int> frames = Frames(*sprite, 0.007, 25);
  std::vector<int> runs;
  for (int frame : frames) {
    if (runs.empty() || runs.back() != frame) runs.push_back(frame);
  }
  EXPECT_EQ(runs, (std::vector<int>{1, 2, 3, 1, 2, 3}));
  EXPECT_TRUE(sprite->flags & ISprite::kPlaying);
  EXPECT_LT(sprite->totalTime, 0.09);  // the total starts over with each pass
}

TEST_F(SpritePlaybackTest, SpaMoveIsSpreadOverTheRunInWholePixels) {
  auto sprite = Sprite({{"walk", "s100 p1-4 m10,-6"}});
  ASSERT_TRUE(sprite->SetAnimation("walk", kPlay, 0.0));
  EXPECT_EQ(sprite->x, 2.0f);  // 2.5 truncated, taken with the first frame
  EXPECT_EQ(sprite->y, -1.0f);
  Frames(*sprite, 0.1001, 3);
  EXPECT_EQ(sprite->frame, 4);
  EXPECT_EQ(sprite->x, 8.0f);
  EXPECT_EQ(sprite->y, -4.0f);
  EXPECT_EQ(sprite->scriptX, 0.0f);

  // Mirrored horizontally the x moves go the other way.
  sprite->x = sprite->y = 0;
  ASSERT_TRUE(sprite->SetAnimation("walk", kPlay | ISprite::kMirrorX, 0.0));
  Frames(*sprite, 0.1001, 3);
  EXPECT_EQ(sprite->x, -8.0f);
  EXPECT_EQ(sprite->y, -4.0f);
}

TEST_F(SpritePlaybackTest, SpxMoveAddsToTheScriptOffsetWhateverTheMirroring) {
  auto sprite = Sprite({{"fly", "s100 p1-4 m10,-6,1"}}, "SPX4");
  ASSERT_TRUE(sprite->SetAnimation("fly", kPlay | ISprite::kMirrorX | ISprite::kMirrorY, 0.0));
  Frames(*sprite, 0.1001, 3);
  EXPECT_FLOAT_EQ(sprite->scriptX, 10.0f);
  EXPECT_FLOAT_EQ(sprite->scriptY, -6.0f);
  EXPECT_FLOAT_EQ(sprite->scriptZ, 1.0f);
  EXPECT_EQ(sprite->x, 0.0f);
}

struct EventLog {
  std::vector<int> events;
  std::vector<double> ends;
  int stopAtEvent = -1;
};

int RecordEvent(ISprite*, int event, void* user) {
  auto* log = static_cast<EventLog*>(user);
  log->events.push_back(event);
  return event == log->stopAtEvent ? 0 : 1;
}

int RecordEnd(ISprite* sprite, double runTime, void* user) {
  // The playing flag is still set when the end callback runs.
  static_cast<EventLog*>(user)->ends.push_back((sprite->flags & ISprite::kPlaying) ? runTime : -1);
  return 1;
}

TEST_F(SpritePlaybackTest, SkippedFramesStillFireTheirEventsAndTakeTheirSteps) {
  auto sprite = Sprite({{"hit", "s100 p1 a 2 b 3 c 4 m10,0"}});
  EventLog log;
  sprite->eventCallback = RecordEvent;
  sprite->eventUser = &log;
  ASSERT_TRUE(sprite->SetAnimation("hit", kPlay, 0.0));
  EXPECT_EQ(sprite->x, 2.0f);
  EXPECT_TRUE(log.events.empty());
  // Far past the run: the rest of it is walked at once.
  sprite->Advance(0.45);
  EXPECT_EQ(log.events, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(sprite->frame, 4);
  EXPECT_EQ(sprite->x, 8.0f);  // 2.5 truncated to 2 for each of the four frames
  EXPECT_FALSE(sprite->flags & ISprite::kPlaying);
}

TEST_F(SpritePlaybackTest, MoveStepGoesOnOverLaterRunsUntilAnotherMove) {
  auto sprite = Sprite({{"a", "s100 p1-2 m4,0 p3-4 p5 m0,0 p6"}});
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay, 0.0));
  std::vector<float> xs = {sprite->x};
  for (int i = 0; i < 5; ++i) {
    sprite->Advance(0.1001);
    xs.push_back(sprite->x);
  }
  EXPECT_EQ(sprite->frame, 6);
  EXPECT_EQ(xs, (std::vector<float>{2, 4, 6, 8, 8, 8}));
}

TEST_F(SpritePlaybackTest, EndCallbackRunsBeforeThePlayingFlagIsCleared) {
  auto sprite = Sprite({{"once", "s100 p1-2"}});
  EventLog log;
  sprite->endCallback = RecordEnd;
  sprite->endUser = &log;
  ASSERT_TRUE(sprite->SetAnimation("once", kPlay, 0.0));
  sprite->Advance(0.25);
  ASSERT_EQ(log.ends.size(), 1u);
  EXPECT_NEAR(log.ends[0], 0.05, 1e-9);
  EXPECT_EQ(sprite->frame, 2);
  EXPECT_FALSE(sprite->flags & ISprite::kPlaying);
}

TEST_F(SpritePlaybackTest, CallbackReturningZeroStopsTheAdvance) {
  auto sprite = Sprite({{"a", "s100 p1-5"}});
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay, 0.0));
  sprite->timeCallback = [](ISprite*, double, void*) { return 0; };
  EXPECT_EQ(sprite->Advance(0.25), 0);
  EXPECT_EQ(sprite->frame, 1);  // the frames were not stepped
  EXPECT_DOUBLE_EQ(sprite->totalTime, 0.25);
}

TEST_F(SpritePlaybackTest, EventCallbackReturningZeroDestroysTheSprite) {
  auto owned = Sprite({{"a", "s100 p1 x 2"}});
  ISprite* sprite = owned.release();
  EventLog log;
  log.stopAtEvent = 23;
  sprite->eventCallback = RecordEvent;
  sprite->eventUser = &log;
  const size_t live = LiveSpriteCount();
  ASSERT_TRUE(sprite->SetAnimation("a", kPlay, 0.0));
  EXPECT_EQ(sprite->Advance(0.15), 0);
  EXPECT_EQ(log.events, (std::vector<int>{23}));
  EXPECT_EQ(LiveSpriteCount(), live - 1);
}

TEST_F(SpritePlaybackTest, LoopsThatTakeNoTimeDoNotHang) {
  for (const char* script : {"", "s0 p1-3", "s100", "p1 #", "s0 p1 m5,0"}) {
    SCOPED_TRACE(script);
    auto sprite = Sprite({{"a", script}});
    ASSERT_TRUE(sprite->SetAnimation("a", kPlayLoop, 0.0));
    EXPECT_EQ(sprite->Advance(0.5), 1);
    EXPECT_EQ(sprite->Advance(1e6), 1);
    EXPECT_TRUE(sprite->flags & ISprite::kPlaying);
  }
}

TEST_F(SpritePlaybackTest, UnknownAnimationLeavesTheSpriteAsItWas) {
  auto sprite = Sprite({{"a", "s100 p3-5"}});
  ASSERT_TRUE(sprite->SetAnimation("a", kPlayLoop, 0.0));
  EXPECT_FALSE(sprite->SetAnimation("b", kPlay, 0.0));
  EXPECT_EQ(sprite->frame, 3);
  EXPECT_EQ(sprite->flags, kPlayLoop);
  EXPECT_EQ(sprite->animationName, "a");
  EXPECT_FALSE(sprite->StartAnimation(nullptr, kPlay, 0.0));

  ISprite empty;
  EXPECT_EQ(empty.Advance(0.1), 0);
  EXPECT_FALSE(empty.SetAnimation("a", kPlay, 0.0));
  EXPECT_EQ(empty.FindAnimation("a"), -1);
  const platform::win::RECT bounds = empty.GetBounds();
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.right, -1);
  EXPECT_EQ(bounds.bottom, -1);
}

TEST_F(SpritePlaybackTest, AdvanceAllSpritesSkipsOwnedSpritesAndThoseDestroyedOnTheWay) {
  auto owned = Sprite({{"a", "s100 p1-9"}});
  auto free = Sprite({{"a", "s100 p1-9"}});
  auto victim = Sprite({{"a", "s100 p1-9"}});
  for (ISprite* s : {owned.get(), free.get(), victim.get()}) {
    ASSERT_TRUE(s->SetAnimation("a", kPlay, 0.0));
  }
  owned->ownerDriven = true;
  // The first sprite of the pass destroys the last one from its time callback.
  struct Killer {
    std::unique_ptr<ISprite>* victim;
  } killer{&victim};
  free->timeUser = &killer;
  free->timeCallback = [](ISprite*, double, void* user) {
    static_cast<Killer*>(user)->victim->reset();
    return 1;
  };

  AdvanceAllSprites(0.15);
  EXPECT_EQ(owned->frame, 1);
  EXPECT_EQ(free->frame, 2);
  EXPECT_EQ(victim, nullptr);

  // dt 0 only clears the drawn marks.
  owned->drawn = free->drawn = true;
  AdvanceAllSprites(0.0);
  EXPECT_FALSE(owned->drawn);
  EXPECT_FALSE(free->drawn);
  EXPECT_EQ(free->frame, 2);
  EXPECT_DOUBLE_EQ(free->totalTime, 0.15);
}

TEST_F(SpritePlaybackTest, CopyTakesThePlayStateWithANewSerial) {
  auto source = Sprite({{"a", "s100 p1-9 m9,0"}});
  ASSERT_TRUE(source->SetAnimation("a", kPlay, 0.25));
  source->userBlock[7] = 42;
  ISprite copy;
  const uint32_t before = copy.serial;
  copy.CopyFrom(*source);
  EXPECT_GT(copy.serial, before);
  EXPECT_EQ(copy.data, source->data);
  EXPECT_EQ(source->data->refCount, 2);
  EXPECT_EQ(copy.userBlock[7], 42);
  // Both go on from the same point.
  copy.Advance(0.1);
  source->Advance(0.1);
  EXPECT_EQ(copy.frame, source->frame);
  EXPECT_EQ(copy.x, source->x);
  EXPECT_EQ(copy.frame, 4);
}

TEST(SpriteSerial, EveryNewSpriteCountsUp) {
  ISprite a;
  ISprite b;
  EXPECT_EQ(b.serial, a.serial + 1);
  EXPECT_GE(a.serial, 1u);
}

}  // namespace
