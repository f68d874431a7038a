// The title's easing curves and what an item's tracks make of it, without a device.
#include "script/title/title_draw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "script/title/title_curves.h"

namespace {

// Builds a track for state mask 1 with the pair p0, p1 stored twice, so kinds that read two
// parameters and kinds that read four both get defined values.
TitleAnimTrack Track(int32_t kind, int32_t curve, float p0, float p1, float duration, float elapsed) {
  TitleAnimTrack track;
  track.state_mask = 1;
  track.kind = kind;
  track.curve = curve;
  track.p[0] = p0;
  track.p[1] = p1;
  track.p[2] = p0;
  track.p[3] = p1;
  track.duration = duration;
  track.elapsed = elapsed;
  return track;
}

TEST(TitleEaseCurves, KnownPointsOfEveryFamily) {
  struct Row {
    int curve;
    double t;
    float value;
  } rows[] = {
      {0, 0.3, 1.0f},     {1, 0.25, 0.25f},  {2, 1.0, 1.0f},       {3, 0.5, 0.5f},       {4, 0.25, 0.5f},
      {5, 0.0625, 0.5f},  {6, 1.0 / 256, 0.5f}, {7, 0.0, 0.0f},    {8, 0.7, 1.0f},       {9, 0.5, 0.25f},
      {10, 0.5, 0.125f},  {11, 0.5, 0.0625f}, {12, 0.25, 0.5f},    {12, 0.75, 0.5f},     {13, 0.5, 1.0f},
      {14, 0.0, 0.0f},    {14, 0.5, 1.0f},   {15, 0.125, 0.5f},    {19, 0.2, 1.0f},      {20, 0.25, 0.25f},
      {21, 0.5, 1.0f},    {22, 0.75, 0.0625f},
  };
  for (const Row& row : rows) {
    EXPECT_NEAR(TitleEaseCurves[row.curve](row.t), row.value, 1e-6) << "curve " << row.curve << " at " << row.t;
  }
  // A square root of a negative number is NaN and is passed on, not clamped, so callers have to
  // keep t at zero or above.
  EXPECT_TRUE(std::isnan(TitleEaseCurves[4](-0.25))) << "roots of a negative argument";
  // The single-precision pi leaves sin(pi) a little above zero.
  EXPECT_EQ(TitleEaseCurves[13](1.0), static_cast<float>(std::sin(3.1415927410125732)));
}

// Linear at half time: 0.5 x 100 = 50 and 0.5 x -40 = -20. The scale stays at 1 because a move
// leaves the other parts of the pose alone.
TEST(TitleTracks, AMoveTrackAtHalfTimeShiftsHalfway) {
  const TitleItemPose pose = EvaluateTitleTracks({Track(1, 1, 100.0f, -40.0f, 1.0f, 0.5f)}, 0);
  EXPECT_FLOAT_EQ(pose.dx, 50.0f);
  EXPECT_FLOAT_EQ(pose.dy, -20.0f);
  EXPECT_FLOAT_EQ(pose.sx, 1.0f);
}

TEST(TitleTracks, DelaysStateMasksAndBoundsShapeTheTime) {
  TitleAnimTrack waiting = Track(1, 1, 100.0f, 0.0f, 1.0f, 0.2f);
  // Elapsed time includes the wait: 0.2 is less than the delay of 0.5, so the track is held at its
  // start.
  waiting.delay = 0.5f;
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({waiting}, 0).dx, 0.0f) << "still waiting: as at t = 0";
  // Progress is elapsed over duration, 2 / 4 = 0.5, so a duration above one second is not cut
  // short.
  TitleAnimTrack long_track = Track(1, 1, 100.0f, 0.0f, 4.0f, 2.0f);
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({long_track}, 0).dx, 50.0f) << "long tracks play to their end";
  TitleAnimTrack pressed_only = Track(1, 1, 100.0f, 0.0f, 1.0f, 1.0f);
  // Mask 2 misses state 1 and matches state 2, so the mask must not be read as one shifted left by
  // the state number.
  pressed_only.state_mask = 2;
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({pressed_only}, 1).dx, 0.0f);
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({pressed_only}, 2).dx, 100.0f);
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({Track(1, 1, 100.0f, 0.0f, 0.0f, 0.5f)}, 0).dx, 0.0f) << "inactive";
  // An unknown kind (5) or a curve outside 0 to 22 leaves the pose neutral: no shift and full
  // colour. Without the bounds check, 23 or -1 would index outside the curve table.
  for (const TitleAnimTrack& bad : {Track(5, 1, 9.0f, 9.0f, 1.0f, 1.0f), Track(1, 23, 9.0f, 9.0f, 1.0f, 1.0f),
                                    Track(1, -1, 9.0f, 9.0f, 1.0f, 1.0f)}) {
    const TitleItemPose pose = EvaluateTitleTracks({bad}, 0);
    EXPECT_FLOAT_EQ(pose.dx, 0.0f);
    EXPECT_FLOAT_EQ(pose.colour[0], 1.0f);
  }
}

// Scale runs from 1 towards the parameter, 1 + (1.2 - 1) x curve. The triangle is 1 at half time,
// giving 1.2, and 0 at the end, giving 1.0 again.
TEST(TitleTracks, ScaleOnTheTriangleRisesAndFalls) {
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({Track(2, 12, 1.2f, 1.2f, 1.0f, 0.5f)}, 0).sx, 1.2f);
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({Track(2, 12, 1.2f, 1.2f, 1.0f, 1.0f)}, 0).sy, 1.0f);
}

// A run is a stretch of neighbouring tracks of one kind, so the order in the list decides the
// result. An ended track, with duration 0, does not use up the run's place, and the next one
// applies.
TEST(TitleTracks, OnlyTheFirstActiveTrackOfARunOfOneKindApplies) {
  const TitleAnimTrack first = Track(4, 1, 0.0f, 0.0f, 1.0f, 1.0f);
  const TitleAnimTrack second = Track(4, 0, 0.5f, 0.5f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({first, second}, 0).colour[0], 0.0f);
  TitleAnimTrack ended = first;
  ended.duration = 0.0f;
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({ended, second}, 0).colour[0], 0.5f);
  // Another kind in between lets the second colour track replace the first.
  const TitleAnimTrack move = Track(1, 1, 10.0f, 0.0f, 1.0f, 1.0f);
  // The later colour replaces the earlier one rather than multiplying it: the result is 0.5, where
  // a product with 0 would be black.
  const TitleItemPose pose = EvaluateTitleTracks({first, move, second}, 0);
  EXPECT_FLOAT_EQ(pose.colour[0], 0.5f);
  EXPECT_FLOAT_EQ(pose.dx, 10.0f);
}

// A rotation is counted around one full turn: 1 + 0.5 x 0.5 = 1.25, and reversed 1 - 0.25 = 0.75.
// The angle is turns times two pi, while an untouched pose reports 0.
TEST(TitleTracks, AReversedRotationTurnsTheOtherWay) {
  TitleAnimTrack turn = Track(3, 1, 0.5f, 0.0f, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({turn}, 0).turns, 1.25f);
  turn.reverse = 1;
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({turn}, 0).turns, 0.75f);
  EXPECT_FLOAT_EQ(EvaluateTitleTracks({turn}, 0).angle(), 0.75f * 6.2831855f);
  EXPECT_FLOAT_EQ(TitleItemPose{}.angle(), 0.0f);
}

// The end comes at delay plus duration, 0.25 + 1.0 = 1.25 s, and reaching it exactly is enough.
// Setting duration to 0 is the mark for an ended track, after which evaluation skips it and the
// shift returns to 0.
TEST(TitleTracks, TheUpdateEndsATrackOnceItsDelayAndDurationHavePassed) {
  CTitleItems list;
  list.items.push_back(std::make_unique<CTitleItem>());
  TitleAnimTrack track = Track(1, 1, 100.0f, 0.0f, 1.0f, 0.0f);
  track.delay = 0.25f;
  list.items[0]->tracks.push_back(track);
  AdvanceTitleTracks(list, 1.0);
  EXPECT_FLOAT_EQ(list.items[0]->tracks[0].elapsed, 1.0f);
  EXPECT_NE(list.items[0]->tracks[0].duration, 0.0f);
  AdvanceTitleTracks(list, 0.25);
  EXPECT_EQ(list.items[0]->tracks[0].duration, 0.0f);
  EXPECT_FLOAT_EQ(EvaluateTitleTracks(list.items[0]->tracks, 0).dx, 0.0f) << "the item snaps back";
}

TEST(TitleChannels, RoundHalfUpAndClamp) {
  EXPECT_EQ(TitleChannel(1.5f), 255u);
  EXPECT_EQ(TitleChannel(1.0f), 255u);
  EXPECT_EQ(TitleChannel(-0.1f), 0u);
  EXPECT_EQ(TitleChannel(0.5f), 128u);
  EXPECT_EQ(TitleChannel(0.625f), 159u);
  EXPECT_EQ(TitleChannel(0.001f), 0u);
}

}  // namespace
