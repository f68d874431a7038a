// Keyframed and compressed animation sets: how keys are sampled at a position for each playback
// type, and that compression keeps every key and callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/animation/d3dx_animation_set.h"
#include "platform/gfx/effect/d3dx_effect.h"

namespace {

// Samples small hand-made sets at chosen positions and compares the poses with values worked out
// from the keys. MakeSet supplies the same two animations to nearly all the tests, and RotationY
// makes both the keys and the expected rotations. A position outside the period first goes through
// GetPeriodicPosition, which applies the playback type, and only then to GetSRT. For compression,
// ExpectSameSamples puts the keyframed set beside one rebuilt from its packed data and asks for
// identical bits, while altered packings must be refused.
constexpr double kTicksPerSecond = 10.0;

D3DXQUATERNION RotationY(float angle) {
  const D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, &axis, angle);
  return q;
}

// "arm": translation (0,0,0) at tick 0, (10,0,0) at 10, (10,20,0) at 20; rotation a quarter turn
// about y from tick 0 to 20. "late": translation x 3 at tick 5 and 7 at tick 10.
ComPtr<ID3DXKeyframedAnimationSet> MakeSet(D3DXPLAYBACK_TYPE playback,
                                           const std::vector<D3DXKEY_CALLBACK>& callbacks = {}) {
  ComPtr<ID3DXKeyframedAnimationSet> set;
  EXPECT_EQ(D3DXCreateKeyframedAnimationSet(
                "WALK", kTicksPerSecond, playback, 2, uint32_t(callbacks.size()),
                callbacks.empty() ? nullptr : callbacks.data(), set.put()),
            D3D_OK);
  // The keys are given out of time order, and the expected samples hold only if the set sorts
  // them. At 10 ticks per second the last key, at tick 20, sets the period to 2.0 s.
  const D3DXKEY_VECTOR3 armMoves[] = {
      {10.0f, {10.0f, 0.0f, 0.0f}}, {0.0f, {0.0f, 0.0f, 0.0f}}, {20.0f, {10.0f, 20.0f, 0.0f}}};
  const D3DXKEY_QUATERNION armTurns[] = {{0.0f, RotationY(0.0f)},
                                         {20.0f, RotationY(D3DX_PI / 2.0f)}};
  const D3DXKEY_VECTOR3 armScales[] = {{0.0f, {1.0f, 1.0f, 1.0f}}, {20.0f, {3.0f, 1.0f, 1.0f}}};
  // Starts at a value no registration here returns, so the check fails if the call leaves the
  // index unwritten.
  uint32_t index = 99;
  EXPECT_EQ(set->RegisterAnimationSRTKeys("arm", 2, 2, 3, armScales, armTurns, armMoves, &index),
            D3D_OK);
  EXPECT_EQ(index, 0u);
  const D3DXKEY_VECTOR3 lateMoves[] = {{5.0f, {3.0f, 0.0f, 0.0f}}, {10.0f, {7.0f, 0.0f, 0.0f}}};
  // Has neither scale nor rotation keys, and its last key at tick 10 comes well before the end of
  // the period. That allows tests of missing keys and of positions outside an animation's own
  // keys.
  EXPECT_EQ(set->RegisterAnimationSRTKeys("late", 0, 0, 2, nullptr, nullptr, lateMoves, &index),
            D3D_OK);
  EXPECT_EQ(index, 1u);
  return set;
}

// One position to sample and the pose expected there. The position is in seconds and may be
// negative or past the period; the animation is an index in registration order, 0 for "arm" and 1
// for "late".
struct SampleCase {
  const char* what;
  D3DXPLAYBACK_TYPE playback;
  double position;
  uint32_t animation;
  D3DXVECTOR3 translation;
  float turn;  // expected rotation about y, radians
};

class AnimationSetSampling : public testing::TestWithParam<SampleCase> {};

TEST_P(AnimationSetSampling, GivesTheInterpolatedPose) {
  const SampleCase& c = GetParam();
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet(c.playback);
  ASSERT_DOUBLE_EQ(set->GetPeriod(), 2.0);
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  // GetPeriodicPosition folds the position into the period first. Looping turns 2.5 s into 0.5 s
  // and -0.5 s into 1.5 s, ping-pong turns 2.5 s into 1.5 s, and playing once holds 7.0 s at 2.0
  // s.
  ASSERT_EQ(set->GetSRT(set->GetPeriodicPosition(c.position), c.animation, &scale, &rotation,
                        &translation),
            D3D_OK);
  EXPECT_NEAR(translation.x, c.translation.x, 1e-4f) << c.what;
  EXPECT_NEAR(translation.y, c.translation.y, 1e-4f) << c.what;
  EXPECT_NEAR(translation.z, c.translation.z, 1e-4f) << c.what;
  const D3DXQUATERNION expected = RotationY(c.turn);
  // Opposite signs of a quaternion mean the same rotation, so only the size of the dot product has
  // to be 1.
  EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&rotation, &expected)), 1.0f, 1e-5f) << c.what;
}

// Expected values follow from the keys: 1.5 s is tick 15, halfway between (10,0,0) and (10,20,0),
// and three quarters of the quarter turn. For "late", 0.2 s is tick 2, before its first key at 5,
// so x holds at 3; 1.9 s is tick 19, past its last key at 10, so x holds at 7.
INSTANTIATE_TEST_SUITE_P(
    Keys, AnimationSetSampling,
    testing::Values(
        SampleCase{"on the first key", D3DXPLAY_LOOP, 0.0, 0, {0, 0, 0}, 0.0f},
        SampleCase{"halfway to the second key", D3DXPLAY_LOOP, 0.5, 0, {5, 0, 0}, D3DX_PI / 8},
        SampleCase{"slerp halfway", D3DXPLAY_LOOP, 1.0, 0, {10, 0, 0}, D3DX_PI / 4},
        SampleCase{
            "between the last two keys", D3DXPLAY_LOOP, 1.5, 0, {10, 10, 0}, 3 * D3DX_PI / 8},
        SampleCase{"looping wraps past the period", D3DXPLAY_LOOP, 2.5, 0, {5, 0, 0}, D3DX_PI / 8},
        SampleCase{"looping wraps a negative position",
                   D3DXPLAY_LOOP,
                   -0.5,
                   0,
                   {10, 10, 0},
                   3 * D3DX_PI / 8},
        SampleCase{"once stops on the last key", D3DXPLAY_ONCE, 7.0, 0, {10, 20, 0}, D3DX_PI / 2},
        SampleCase{"once holds the first key before 0", D3DXPLAY_ONCE, -1.0, 0, {0, 0, 0}, 0.0f},
        SampleCase{"ping-pong comes back", D3DXPLAY_PINGPONG, 2.5, 0, {10, 10, 0}, 3 * D3DX_PI / 8},
        SampleCase{"before an animation's first key", D3DXPLAY_LOOP, 0.2, 1, {3, 0, 0}, 0.0f},
        SampleCase{"after an animation's last key", D3DXPLAY_LOOP, 1.9, 1, {7, 0, 0}, 0.0f}));

TEST(AnimationSet, ScaleKeysInterpolateAndMissingKeysGiveIdentity) {
  ComPtr<ID3DXKeyframedAnimationSet> set = MakeSet(D3DXPLAY_LOOP);
  D3DXVECTOR3 scale;
  D3DXQUATERNION rotation;
  // Tick 10 is halfway between the scale keys 1 and 3, hence 2. Outputs that are not wanted may be
  // null.
  ASSERT_EQ(set->GetSRT(1.0, 0, &scale, nullptr, nullptr), D3D_OK);
  EXPECT_FLOAT_EQ(scale.x, 2.0f);
  // "late" has no scale or rotation keys, so it gives scale 1 and the identity rotation. Both
  // outputs are written over the values left from before.
  ASSERT_EQ(set->GetSRT(1.0, 1, &scale, &rotation, nullptr), D3D_OK);
  EXPECT_FLOAT_EQ(scale.x, 1.0f);
  EXPECT_FLOAT_EQ(rotation.w, 1.0f);
  EXPECT_EQ(set->GetSRT(1.0, 2, &scale, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(AnimationSet, RefusesBadArguments) {
  ComPtr<ID3DXKeyframedAnimationSet> set;
  EXPECT_EQ(D3DXCreateKeyframedAnimationSet("x", 0.0, D3DXPLAY_LOOP, 1, 0, nullptr, set.put()),
            D3DERR_INVALIDCALL);
  // Two callback keys are announced but no array is given; a null array is accepted only with a
  // count of zero, as in the call after this one.
  EXPECT_EQ(D3DXCreateKeyframedAnimationSet("x", 30.0, D3DXPLAY_LOOP, 1, 2, nullptr, set.put()),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(D3DXCreateKeyframedAnimationSet("x", 30.0, D3DXPLAY_LOOP, 1, 0, nullptr, set.put()),
            D3D_OK);
  // Claims one scale key without an array. The refusal must not use up the only place, because the
  // same name is registered successfully right after.
  EXPECT_EQ(set->RegisterAnimationSRTKeys("a", 1, 0, 0, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  const D3DXKEY_VECTOR3 key{0.0f, {1, 1, 1}};
  EXPECT_EQ(set->RegisterAnimationSRTKeys("a", 1, 0, 0, &key, nullptr, nullptr, nullptr), D3D_OK);
  // Room was asked for one animation only.
  EXPECT_EQ(set->RegisterAnimationSRTKeys("b", 1, 0, 0, &key, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

// Returns void because gtest's ASSERT macros need it. A failed ASSERT leaves only this helper, not
// the test that called it.
void ExpectSameSamples(ID3DXAnimationSet* a, ID3DXAnimationSet* b) {
  ASSERT_EQ(a->GetNumAnimations(), b->GetNumAnimations());
  EXPECT_STREQ(a->GetName(), b->GetName());
  EXPECT_EQ(a->GetPeriod(), b->GetPeriod());
  EXPECT_EQ(a->GetPlaybackType(), b->GetPlaybackType());
  EXPECT_EQ(a->GetSourceTicksPerSecond(), b->GetSourceTicksPerSecond());
  for (uint32_t i = 0; i < a->GetNumAnimations(); ++i) {
    const char* nameA = nullptr;
    const char* nameB = nullptr;
    ASSERT_EQ(a->GetAnimationNameByIndex(i, &nameA), D3D_OK);
    ASSERT_EQ(b->GetAnimationNameByIndex(i, &nameB), D3D_OK);
    EXPECT_STREQ(nameA, nameB);
    // The step of 0.125 s is exact in binary, so the loop reaches 2.0 itself and covers the end of
    // the period. It equals 1.25 ticks, so most samples fall between keys and test interpolation
    // as well as the stored keys.
    for (double position = 0.0; position <= 2.0; position += 0.125) {
      D3DXVECTOR3 sa, ta, sb, tb;
      D3DXQUATERNION ra, rb;
      ASSERT_EQ(a->GetSRT(position, i, &sa, &ra, &ta), D3D_OK);
      ASSERT_EQ(b->GetSRT(position, i, &sb, &rb, &tb), D3D_OK);
      // Compared byte by byte with no tolerance: equal keys put through the same interpolation
      // have to give equal bits, so any loss in packing shows up.
      EXPECT_EQ(std::memcmp(&sa, &sb, sizeof sa), 0) << i << " at " << position;
      EXPECT_EQ(std::memcmp(&ra, &rb, sizeof ra), 0) << i << " at " << position;
      EXPECT_EQ(std::memcmp(&ta, &tb, sizeof ta), 0) << i << " at " << position;
    }
  }
  // The counts have to agree before the arrays are filled, as the loop below uses the size of the
  // first array to index both.
  ASSERT_EQ(a->GetNumCallbackKeys(), b->GetNumCallbackKeys());
  std::vector<D3DXKEY_CALLBACK> keysA(a->GetNumCallbackKeys()), keysB(b->GetNumCallbackKeys());
  ASSERT_EQ(a->GetCallbackKeys(keysA.data()), D3D_OK);
  ASSERT_EQ(b->GetCallbackKeys(keysB.data()), D3D_OK);
  for (size_t i = 0; i < keysA.size(); ++i) {
    EXPECT_EQ(keysA[i].Time, keysB[i].Time);
    EXPECT_EQ(keysA[i].pCallbackData, keysB[i].pCallbackData);
  }
}

TEST(CompressedAnimationSet, HoldsTheSameKeysAndCallbacksAfterARoundTrip) {
  int marks[3] = {};
  // Out of time order, with a null data pointer and a time between two ticks, so that sorting,
  // null data and fractions all have to survive.
  const std::vector<D3DXKEY_CALLBACK> callbacks = {
      {19.0f, nullptr}, {4.0f, &marks[0]}, {12.5f, &marks[1]}};
  ComPtr<ID3DXKeyframedAnimationSet> keyframed = MakeSet(D3DXPLAY_ONCE, callbacks);
  EXPECT_EQ(keyframed->AsKeyframed(), keyframed.get());
  EXPECT_EQ(keyframed->AsCompressed(), nullptr);
  ComPtr<ID3DXBuffer> data;
  ASSERT_EQ(keyframed->Compress(D3DXCOMPRESS_DEFAULT, 0.0f, nullptr, data.put()), D3D_OK);

  ComPtr<ID3DXCompressedAnimationSet> compressed;
  // The callbacks are passed again beside the buffer, as are the name, tick rate and playback
  // type.
  ASSERT_EQ(D3DXCreateCompressedAnimationSet(keyframed->GetName(), kTicksPerSecond, D3DXPLAY_ONCE,
                                             data.get(), uint32_t(callbacks.size()),
                                             callbacks.data(), compressed.put()),
            D3D_OK);
  EXPECT_EQ(compressed->AsCompressed(), compressed.get());
  ExpectSameSamples(keyframed.get(), compressed.get());

  // A compressed set's own data makes a set that is the same again.
  ComPtr<ID3DXBuffer> again;
  ASSERT_EQ(compressed->GetCompressedData(again.put()), D3D_OK);
  ComPtr<ID3DXCompressedAnimationSet> recompressed;
  ASSERT_EQ(D3DXCreateCompressedAnimationSet("WALK", kTicksPerSecond, D3DXPLAY_ONCE, again.get(),
                                             uint32_t(callbacks.size()), callbacks.data(),
                                             recompressed.put()),
            D3D_OK);
  ExpectSameSamples(keyframed.get(), recompressed.get());
}

TEST(CompressedAnimationSet, RefusesDataThatIsNotAWholePacking) {
  ComPtr<ID3DXKeyframedAnimationSet> keyframed = MakeSet(D3DXPLAY_LOOP);
  ComPtr<ID3DXBuffer> data;
  ASSERT_EQ(keyframed->Compress(D3DXCOMPRESS_DEFAULT, 0.0f, nullptr, data.put()), D3D_OK);
  const auto* bytes = static_cast<const uint8_t*>(data->GetBufferPointer());
  const uint32_t size = data->GetBufferSize();

  // Copies the bytes into a buffer of exactly their size, so the buffer's length is part of what
  // is tested, and returns the result of creating a set from it. The copy is skipped for an empty
  // vector, which has nothing to copy.
  auto tryBytes = [](const std::vector<uint8_t>& bytes) {
    ComPtr<ID3DXBuffer> buffer;
    EXPECT_EQ(D3DXCreateBuffer(uint32_t(bytes.size()), buffer.put()), D3D_OK);
    if (!bytes.empty()) std::memcpy(buffer->GetBufferPointer(), bytes.data(), bytes.size());
    ComPtr<ID3DXCompressedAnimationSet> set;
    return D3DXCreateCompressedAnimationSet("x", 10.0, D3DXPLAY_LOOP, buffer.get(), 0, nullptr,
                                            set.put());
  };
  std::vector<uint8_t> whole(bytes, bytes + size);
  // The unchanged copy has to be accepted first; otherwise the refusals below could come from the
  // helper and not from the altered bytes.
  EXPECT_EQ(tryBytes(whole), D3D_OK);
  EXPECT_EQ(tryBytes(std::vector<uint8_t>(bytes, bytes + size - 1)), D3DERR_INVALIDCALL);
  std::vector<uint8_t> longer = whole;
  // One byte too many is refused just like one too few, so the length has to match the contents
  // exactly.
  longer.push_back(0);
  EXPECT_EQ(tryBytes(longer), D3DERR_INVALIDCALL);
  std::vector<uint8_t> hugeCount = whole;
  // Sets four bytes to 0xFF, which read as an unsigned 32-bit number is 4294967295. The total
  // length is unchanged, so the refusal has to come from checking the contents against the size,
  // including sums that could wrap around.
  std::memset(hugeCount.data() + 4, 0xFF, 4);
  EXPECT_EQ(tryBytes(hugeCount), D3DERR_INVALIDCALL);
  std::vector<uint8_t> hugeName = whole;
  std::memset(hugeName.data() + 8, 0xFF, 4);
  EXPECT_EQ(tryBytes(hugeName), D3DERR_INVALIDCALL);
  EXPECT_EQ(tryBytes({}), D3DERR_INVALIDCALL);
}

}  // namespace
