// The animation controller: callback keys fired once as time crosses them, tracks blended by
// weight, keyed weight and enable events, and clones that go their own way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/animation/d3dx_animation_controller.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

// Builds short keyframed animation sets, puts them on a controller's tracks and moves time forward
// in chosen steps, then checks what came out. Results return three ways: callback keys reach a
// handler, blended poses land in variables bound through RegisterAnimationOutput, and track state
// is read back with GetTrackDesc. A set has to be on its track, and an output bound, before the
// AdvanceTime whose effect is checked, since the pose is written during that call. The callback
// tests share a fixture whose integers serve only as distinct addresses and whose handler keeps
// its calls until a test clears them.
constexpr double kTicksPerSecond = 30.0;

// One animation "bone" moving from `from` to `to` along x (and turning about y by `turn`) over
// one second.
ComPtr<ID3DXKeyframedAnimationSet> MakeSet(const char* name, D3DXPLAYBACK_TYPE playback, float from,
                                           float to, float turn = 0.0f,
                                           const std::vector<D3DXKEY_CALLBACK>& callbacks = {}) {
  ComPtr<ID3DXKeyframedAnimationSet> set;
  // A set without callbacks passes a count of zero and a null pointer, so the data pointer of an
  // empty vector is never handed over.
  EXPECT_EQ(D3DXCreateKeyframedAnimationSet(
                name, kTicksPerSecond, playback, 1, uint32_t(callbacks.size()),
                callbacks.empty() ? nullptr : callbacks.data(), set.put()),
            D3D_OK);
  const D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION turned;
  D3DXQuaternionRotationAxis(&turned, &axis, turn);
  // Key times are in ticks, not seconds: at 30 ticks per second the key at 30 lies at 1.0 s, which
  // makes the period one second. With from 0 and to 10, a position of 0.25 s is tick 7.5 and gives
  // x = 2.5.
  const D3DXKEY_VECTOR3 moves[] = {{0.0f, {from, 0, 0}}, {30.0f, {to, 0, 0}}};
  // Both rotation keys hold the same turn, so the rotation is constant over the whole set and only
  // the translation depends on time.
  const D3DXKEY_QUATERNION turns[] = {{0.0f, turned}, {30.0f, turned}};
  EXPECT_EQ(set->RegisterAnimationSRTKeys("bone", 0, 2, 2, nullptr, turns, moves, nullptr), D3D_OK);
  return set;
}

ComPtr<ID3DXAnimationController> MakeController(uint32_t maxEvents = 8) {
  ComPtr<ID3DXAnimationController> controller;
  // Room for 4 outputs, 4 sets and 2 tracks, so tracks 0 and 1 are the valid ones. Only the number
  // of events varies between tests.
  EXPECT_EQ(D3DXCreateAnimationController(4, 4, 2, maxEvents, controller.put()), D3D_OK);
  return controller;
}

// Keeps the track number and data pointer of each callback in the order they arrive, so a test can
// check both the sequence and which track a key came from.
class RecordingHandler final : public ID3DXAnimationCallbackHandler {
 public:
  HRESULT HandleCallback(uint32_t track, void* data) override {
    calls.push_back({track, data});
    return S_OK;
  }
  std::vector<std::pair<uint32_t, void*>> calls;
};

// The addresses of the three integers are the callback data, so a pointer comparison tells which
// key fired; their values are not used.
struct AnimationCallbackKeys : testing::Test {
  int early = 0, middle = 0, late = 0;
  std::vector<D3DXKEY_CALLBACK> Keys() {
    // Listed out of time order on purpose. At 30 ticks per second they lie at 0.5 s, 0 s and about
    // 0.967 s, and the tests expect them to fire by time, not by place in this list.
    return {{15.0f, &middle}, {0.0f, &early}, {29.0f, &late}};
  }
  RecordingHandler handler;

  // Drops the track numbers and leaves the data pointers in firing order, for tests where only the
  // sequence matters.
  std::vector<void*> Fired() const {
    std::vector<void*> data;
    for (const auto& call : handler.calls) data.push_back(call.second);
    return data;
  }
};

TEST_F(AnimationCallbackKeys, EachKeyFiresOnceAsTheLoopPassesIt) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet("loop", D3DXPLAY_LOOP, 0, 1, 0, Keys());
  ASSERT_EQ(controller->SetTrackAnimationSet(0, set.get()), D3D_OK);
  // Eight steps of 0.25 s cover exactly two loops. A step includes its start and leaves out its
  // end: the key at 0 fires in the first step, the one at 0.5 s in the step that begins there, and
  // the step ending at 2.0 s does not yet fire the first key of a third loop. Hence six calls, not
  // seven.
  for (int step = 0; step < 8; ++step) ASSERT_EQ(controller->AdvanceTime(0.25, &handler), D3D_OK);
  EXPECT_EQ(Fired(), (std::vector<void*>{&early, &middle, &late, &early, &middle, &late}));
  for (const auto& call : handler.calls) EXPECT_EQ(call.first, 0u);
  EXPECT_DOUBLE_EQ(controller->GetTime(), 2.0);
}

TEST_F(AnimationCallbackKeys, OneStepAcrossTheLoopWrapFiresTheKeysOnBothSidesInOrder) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet("loop", D3DXPLAY_LOOP, 0, 1, 0, Keys());
  controller->SetTrackAnimationSet(0, set.get());
  controller->SetTrackPosition(0, 0.9);
  // Goes from 0.9 s to 1.1 s: the late key at about 0.967 s comes before the wrap and the early
  // key, at 1.0 s on the unwrapped line, after it. The middle key lies outside the step.
  controller->AdvanceTime(0.2, &handler);
  EXPECT_EQ(Fired(), (std::vector<void*>{&late, &early}));
  handler.calls.clear();
  // A step of zero length crosses nothing, so keys already passed must not fire again.
  controller->AdvanceTime(0.0, &handler);
  EXPECT_TRUE(handler.calls.empty());
}

TEST_F(AnimationCallbackKeys, APlayOnceSetFiresItsKeysOnlyOnce) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet("once", D3DXPLAY_ONCE, 0, 1, 0, Keys());
  controller->SetTrackAnimationSet(0, set.get());
  // Runs for about 3 s, three times the period. Once the set has reached its end the position
  // stays there, and neither the later steps nor the hold may repeat a key.
  for (int step = 0; step < 30; ++step) controller->AdvanceTime(0.1, &handler);
  EXPECT_EQ(Fired(), (std::vector<void*>{&early, &middle, &late}));
}

TEST_F(AnimationCallbackKeys, PingPongPassesTheKeysBackwardsOnTheWayBack) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet("pp", D3DXPLAY_PINGPONG, 0, 1, 0, Keys());
  controller->SetTrackAnimationSet(0, set.get());
  // The way back mirrors the key times around 1.0 s: the late key comes again at about 1.033 s and
  // the middle one at 1.5 s. The early key would return at 2.0 s, which 1.9 s does not reach.
  controller->AdvanceTime(1.9, &handler);
  EXPECT_EQ(Fired(), (std::vector<void*>{&early, &middle, &late, &late, &middle}));
}

TEST_F(AnimationCallbackKeys, ADisabledOrStoppedTrackFiresNothing) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet("loop", D3DXPLAY_LOOP, 0, 1, 0, Keys());
  controller->SetTrackAnimationSet(0, set.get());
  controller->SetTrackAnimationSet(1, set.get());
  controller->SetTrackEnable(0, false);
  // Track 1 stays enabled but its position never leaves 0, where the early key lies. Standing on a
  // key is not crossing it, so even that one must stay silent.
  controller->SetTrackSpeed(1, 0.0f);
  controller->AdvanceTime(3.0, &handler);
  EXPECT_TRUE(handler.calls.empty());
  D3DXTRACK_DESC desc;
  ASSERT_EQ(controller->GetTrackDesc(0, &desc), D3D_OK);
  // A disabled track does not just keep quiet; its position stands still as well, so enabling it
  // later would carry on from where it was.
  EXPECT_EQ(desc.Position, 0.0);
}

TEST_F(AnimationCallbackKeys, ANewControllerCrossesItsFirstKeysWithoutAllocating) {
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet("loop", D3DXPLAY_LOOP, 0, 1, 0, Keys());
  ComPtr<ID3DXAnimationController> first = MakeController();
  first->SetTrackAnimationSet(0, set.get());
  // This first run also grows the handler's call vector. Clearing the vector later keeps its
  // capacity, so recording the same six calls in the second run needs no memory of its own and
  // cannot spoil the count.
  for (int step = 0; step < 8; ++step) first->AdvanceTime(0.25, &handler);
  const std::vector<void*> firstFired = Fired();
  handler.calls.clear();

  ComPtr<ID3DXAnimationController> second = MakeController();
  second->SetTrackAnimationSet(0, set.get());
  // Created after the second controller has been built and given its set, so that only the
  // AdvanceTime calls are measured. The count is checked before Fired() runs, because that builds
  // a new vector.
  const test_support::AllocationCount count;
  for (int step = 0; step < 8; ++step) second->AdvanceTime(0.25, &handler);
  EXPECT_EQ(count.count(), 0);
  EXPECT_EQ(Fired(), firstFired);
}

// A handler that advances another controller when the middle key fires.
class NestingHandler final : public ID3DXAnimationCallbackHandler {
 public:
  HRESULT HandleCallback(uint32_t, void* data) override {
    fired.push_back(data);
    if (data == middle && inner) {
      ID3DXAnimationController* advancing = inner;
      // Cleared before the nested call, so the inner controller is advanced at most once even if
      // the middle key fires again.
      inner = nullptr;
      advancing->AdvanceTime(1.0, &innerHandler);
    }
    return S_OK;
  }
  void* middle = nullptr;
  ID3DXAnimationController* inner = nullptr;
  RecordingHandler innerHandler;
  std::vector<void*> fired;
};

TEST_F(AnimationCallbackKeys, AHandlerAdvancingAnotherControllerLeavesTheKeysBeingHandledAlone) {
  // Both controllers play the same set, so the nested advance walks the same keys while the outer
  // one is still in the middle of delivering them. The outer must go on to its late key
  // afterwards, without losing or repeating one.
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet("loop", D3DXPLAY_LOOP, 0, 1, 0, Keys());
  ComPtr<ID3DXAnimationController> outer = MakeController();
  ComPtr<ID3DXAnimationController> inner = MakeController();
  outer->SetTrackAnimationSet(0, set.get());
  // The inner controller plays on track 1, so its calls carry a different track number from the
  // outer's and a mix-up of the two would show.
  inner->SetTrackAnimationSet(1, set.get());
  inner->SetTrackEnable(0, false);
  NestingHandler nesting;
  nesting.middle = &middle;
  nesting.inner = inner.get();
  outer->AdvanceTime(1.0, &nesting);
  EXPECT_EQ(nesting.fired, (std::vector<void*>{&early, &middle, &late}));
  ASSERT_EQ(nesting.innerHandler.calls.size(), 3u);
  EXPECT_EQ(nesting.innerHandler.calls[0], (std::pair<uint32_t, void*>{1, &early}));
  EXPECT_EQ(nesting.innerHandler.calls[2], (std::pair<uint32_t, void*>{1, &late}));
}

TEST(AnimationController, BlendsTwoTracksByWeight) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  ComPtr<ID3DXKeyframedAnimationSet> still = MakeSet("still", D3DXPLAY_LOOP, 0, 0);
  ComPtr<ID3DXKeyframedAnimationSet> away = MakeSet("away", D3DXPLAY_LOOP, 8, 8, D3DX_PI / 2);
  D3DXMATRIX matrix;
  D3DXVECTOR3 translation;
  D3DXQUATERNION rotation;
  ASSERT_EQ(controller->RegisterAnimationOutput("bone", &matrix, nullptr, &rotation, &translation),
            D3D_OK);
  controller->SetTrackAnimationSet(0, still.get());
  controller->SetTrackAnimationSet(1, away.get());
  controller->SetTrackWeight(0, 0.75f);
  controller->SetTrackWeight(1, 0.25f);
  // A step of zero moves no track but still blends and writes the outputs. The translation is 0 *
  // 0.75 + 8 * 0.25 = 2, and the rotation goes a quarter of the way from 0 to pi/2, which is pi/8.
  ASSERT_EQ(controller->AdvanceTime(0.0, nullptr), D3D_OK);
  EXPECT_NEAR(translation.x, 2.0f, 1e-5f);
  const D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION expected;
  D3DXQuaternionRotationAxis(&expected, &axis, D3DX_PI / 8);
  // A quaternion and its negative stand for the same rotation, so the size of the dot product is
  // compared and not its sign.
  EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&rotation, &expected)), 1.0f, 1e-5f);
  D3DXMATRIX expectedMatrix, move;
  D3DXMatrixRotationQuaternion(&expectedMatrix, &expected);
  D3DXMatrixTranslation(&move, 2.0f, 0.0f, 0.0f);
  // The matrix output rotates first and translates second; the other order would turn the
  // translation too.
  expectedMatrix *= move;
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(matrix.m[i / 4][i % 4], expectedMatrix.m[i / 4][i % 4], 1e-5f);

  // A track alone gives its pose exactly; with none enabled the output keeps its last value.
  controller->SetTrackEnable(0, false);
  // Track 1 still has weight 0.25, yet x is 8 and not 2: weights count relative to the enabled
  // tracks, so a lone track gives its whole pose.
  controller->AdvanceTime(0.0, nullptr);
  EXPECT_EQ(translation.x, 8.0f);
  controller->SetTrackEnable(1, false);
  // A marker no track could produce. If the next step wrote a default pose or the last blend, it
  // would be overwritten.
  translation.x = -1.0f;
  controller->AdvanceTime(0.5, nullptr);
  EXPECT_EQ(translation.x, -1.0f);
}

TEST(AnimationController, KeyedWeightsCrossFadeAndKeyedEnableEndsTheOldTrack) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  ComPtr<ID3DXKeyframedAnimationSet> still = MakeSet("still", D3DXPLAY_LOOP, 0, 0);
  ComPtr<ID3DXKeyframedAnimationSet> away = MakeSet("away", D3DXPLAY_LOOP, 10, 10);
  D3DXVECTOR3 translation;
  controller->RegisterAnimationOutput("bone", nullptr, nullptr, nullptr, &translation);
  controller->SetTrackAnimationSet(0, still.get());
  controller->SetTrackAnimationSet(1, away.get());
  controller->SetTrackWeight(1, 0.0f);
  controller->AdvanceTime(1.0, nullptr);
  // Event times are on the controller's own clock, which now stands at 1.0 s, so the fade runs
  // from 1.0 to 2.0 s and the disabling falls exactly on its end.
  const double now = controller->GetTime();
  EXPECT_NE(controller->KeyTrackEnable(0, false, now + 1.0), D3DX_NO_EVENT);
  EXPECT_NE(controller->KeyTrackWeight(0, 0.0f, now, 1.0, D3DXTRANSITION_LINEAR), D3DX_NO_EVENT);
  EXPECT_NE(controller->KeyTrackWeight(1, 1.0f, now, 1.0, D3DXTRANSITION_LINEAR), D3DX_NO_EVENT);

  // A quarter into the fade the weights are 0.75 and 0.25, giving x = 10 * 0.25 = 2.5. The next
  // step brings them to 0.5 each and x to 5.
  controller->AdvanceTime(0.25, nullptr);
  EXPECT_NEAR(translation.x, 2.5f, 1e-5f);
  controller->AdvanceTime(0.25, nullptr);
  EXPECT_NEAR(translation.x, 5.0f, 1e-5f);
  D3DXTRACK_DESC desc;
  controller->GetTrackDesc(0, &desc);
  EXPECT_TRUE(desc.Enable);
  EXPECT_FLOAT_EQ(desc.Weight, 0.5f);
  // Jumps from 1.5 s to 2.25 s, past the end of both fades. The weights must land exactly on 0 and
  // 1 without overshooting, and the disabling at the same moment must not leave track 0 short of
  // its final weight.
  controller->AdvanceTime(0.75, nullptr);
  EXPECT_EQ(translation.x, 10.0f);
  controller->GetTrackDesc(0, &desc);
  EXPECT_FALSE(desc.Enable);
  EXPECT_EQ(desc.Weight, 0.0f);
  controller->GetTrackDesc(1, &desc);
  EXPECT_EQ(desc.Weight, 1.0f);
}

TEST(AnimationController, UnkeyedEventsNeverHappen) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  controller->KeyTrackWeight(0, 0.0f, 0.0, 1.0, D3DXTRANSITION_LINEAR);
  controller->KeyTrackEnable(0, false, 0.5);
  controller->KeyTrackWeight(1, 0.0f, 0.0, 1.0, D3DXTRANSITION_LINEAR);
  // Removes the events of track 0 only. The fade on track 1 stays as a control: its weight
  // reaching 0 shows that events do run in this controller, even with no set on any track.
  ASSERT_EQ(controller->UnkeyAllTrackEvents(0), D3D_OK);
  controller->AdvanceTime(2.0, nullptr);
  D3DXTRACK_DESC desc;
  controller->GetTrackDesc(0, &desc);
  EXPECT_TRUE(desc.Enable);
  EXPECT_EQ(desc.Weight, 1.0f);
  controller->GetTrackDesc(1, &desc);
  EXPECT_EQ(desc.Weight, 0.0f);
}

TEST(AnimationController, KeyCallsGiveNoEventForABadTrackOrAFullTable) {
  ComPtr<ID3DXAnimationController> controller = MakeController(2);
  // Tracks 0 and 1 exist, so 2 is just out of range. The refused call takes no place in the table,
  // since both events keyed next still fit.
  EXPECT_EQ(controller->KeyTrackEnable(2, false, 0.0), D3DX_NO_EVENT);
  EXPECT_NE(controller->KeyTrackEnable(0, false, 5.0), D3DX_NO_EVENT);
  EXPECT_NE(controller->KeyTrackWeight(0, 0.0f, 5.0, 1.0, D3DXTRANSITION_LINEAR), D3DX_NO_EVENT);
  // The two places are shared by all tracks, so track 1 is refused although it has no events
  // itself. Time has not moved, so both earlier events are still pending until unkeying track 0
  // frees them.
  EXPECT_EQ(controller->KeyTrackSpeed(1, 0.0f, 5.0, 1.0, D3DXTRANSITION_LINEAR), D3DX_NO_EVENT);
  controller->UnkeyAllTrackEvents(0);
  EXPECT_NE(controller->KeyTrackSpeed(1, 0.0f, 5.0, 1.0, D3DXTRANSITION_LINEAR), D3DX_NO_EVENT);
}

TEST(AnimationController, ResetTimeKeepsPendingEventsTheSameDistanceAhead) {
  ComPtr<ID3DXAnimationController> controller = MakeController();
  controller->AdvanceTime(10.0, nullptr);
  controller->KeyTrackEnable(0, false, 10.5);
  // The event at 10.5 s is half a second ahead, so with the clock back at 0 it has to move to 0.5
  // s. It is still pending at 0.4 s and has happened by 0.6 s.
  ASSERT_EQ(controller->ResetTime(), D3D_OK);
  EXPECT_EQ(controller->GetTime(), 0.0);
  D3DXTRACK_DESC desc;
  controller->AdvanceTime(0.4, nullptr);
  controller->GetTrackDesc(0, &desc);
  EXPECT_TRUE(desc.Enable);
  controller->AdvanceTime(0.2, nullptr);
  controller->GetTrackDesc(0, &desc);
  EXPECT_FALSE(desc.Enable);
}

TEST(AnimationController, RegistersEachSetOnceAndUnregisteringTakesItOffItsTracks) {
  ComPtr<ID3DXAnimationController> controller;
  // Room for one output and two sets, small enough for the test to hit both limits.
  ASSERT_EQ(D3DXCreateAnimationController(1, 2, 2, 1, controller.put()), D3D_OK);
  ComPtr<ID3DXKeyframedAnimationSet> a = MakeSet("A", D3DXPLAY_LOOP, 0, 1);
  ComPtr<ID3DXKeyframedAnimationSet> b = MakeSet("B", D3DXPLAY_LOOP, 0, 1);
  ComPtr<ID3DXKeyframedAnimationSet> c = MakeSet("C", D3DXPLAY_LOOP, 0, 1);
  EXPECT_EQ(controller->RegisterAnimationSet(a.get()), D3D_OK);
  EXPECT_EQ(controller->RegisterAnimationSet(a.get()), D3DERR_INVALIDCALL);
  // Still succeeds, so the refused second registration of the first set used up no place; only the
  // third distinct set finds the controller full.
  EXPECT_EQ(controller->RegisterAnimationSet(b.get()), D3D_OK);
  EXPECT_EQ(controller->RegisterAnimationSet(c.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(controller->GetNumAnimationSets(), 2u);

  ComPtr<ID3DXAnimationSet> found;
  ASSERT_EQ(controller->GetAnimationSetByName("B", found.put()), D3D_OK);
  EXPECT_EQ(found.get(), b.get());
  // Names are matched with case, so "b" does not find "B".
  EXPECT_EQ(controller->GetAnimationSetByName("b", found.put()), D3DERR_NOTFOUND);
  EXPECT_EQ(controller->GetAnimationSet(2, found.put()), D3DERR_INVALIDCALL);

  controller->SetTrackAnimationSet(1, a.get());
  ASSERT_EQ(controller->UnregisterAnimationSet(a.get()), D3D_OK);
  EXPECT_EQ(controller->GetTrackAnimationSet(1, found.put()), D3DERR_NOTFOUND);
  EXPECT_EQ(found.get(), nullptr);
  // The remaining set moves down from index 1 to 0, so an index kept from before an unregistration
  // may name a different set.
  ASSERT_EQ(controller->GetAnimationSet(0, found.put()), D3D_OK);
  EXPECT_EQ(found.get(), b.get());
  EXPECT_EQ(controller->UnregisterAnimationSet(a.get()), D3DERR_INVALIDCALL);

  D3DXMATRIX one, two;
  EXPECT_EQ(controller->RegisterAnimationOutput("x", &one, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(controller->RegisterAnimationOutput("y", &two, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

TEST(AnimationController, AClonePlaysOnWithoutTouchingTheSource) {
  ComPtr<ID3DXAnimationController> source = MakeController();
  ComPtr<ID3DXKeyframedAnimationSet> walk = MakeSet("walk", D3DXPLAY_LOOP, 0, 10);
  source->RegisterAnimationSet(walk.get());
  source->SetTrackAnimationSet(0, walk.get());
  D3DXVECTOR3 sourceBone(0, 0, 0), cloneBone(0, 0, 0);
  source->RegisterAnimationOutput("bone", nullptr, nullptr, nullptr, &sourceBone);
  source->AdvanceTime(0.25, nullptr);
  // A transition of zero length is a jump: the weight becomes 0.5 as soon as the clock passes 1.0
  // s. It is keyed before cloning so that the clone has a pending event to take over.
  source->KeyTrackWeight(0, 0.5f, 1.0, 0.0, D3DXTRANSITION_LINEAR);

  ComPtr<ID3DXAnimationController> clone;
  ASSERT_EQ(source->CloneAnimationController(4, 4, 2, 8, clone.put()), D3D_OK);
  EXPECT_EQ(clone->GetTime(), 0.25);
  ComPtr<ID3DXAnimationSet> shared;
  ASSERT_EQ(clone->GetAnimationSet(0, shared.put()), D3D_OK);
  EXPECT_EQ(shared.get(), walk.get());

  // The clone's outputs are its own; the source's matrices stay where the source put them.
  clone->RegisterAnimationOutput("bone", nullptr, nullptr, nullptr, &cloneBone);
  clone->SetTrackSpeed(0, 2.0f);
  // At double speed the clone's track goes from 0.25 s to 0.75 s, hence x = 7.5. If the clone
  // still wrote to the source's variable, the 2.5 checked next would be lost.
  clone->AdvanceTime(0.25, nullptr);
  EXPECT_NEAR(cloneBone.x, 7.5f, 1e-5f);
  EXPECT_NEAR(sourceBone.x, 2.5f, 1e-5f);
  D3DXTRACK_DESC desc;
  source->GetTrackDesc(0, &desc);
  EXPECT_EQ(desc.Speed, 1.0f);
  EXPECT_EQ(desc.Position, 0.25);

  // Both carry the pending weight event.
  clone->AdvanceTime(1.0, nullptr);
  source->AdvanceTime(1.0, nullptr);
  clone->GetTrackDesc(0, &desc);
  EXPECT_EQ(desc.Weight, 0.5f);
  source->GetTrackDesc(0, &desc);
  EXPECT_EQ(desc.Weight, 0.5f);

  // A clone with room for no sets cannot hold the one registered in the source, so the call is
  // refused.
  EXPECT_EQ(source->CloneAnimationController(4, 0, 2, 8, clone.put()), D3DERR_INVALIDCALL);
}

}  // namespace
