/*
 * Pins the seeding and the generators to known outputs. SeedSourceTest swaps the random device for
 * a stub, so NewRandomSeed gives repeatable words, and clears it afterwards. GlobalEngineTest
 * saves the shared engine, seeds it with Marsaglia's start words and restores it, so the integer
 * and real draws can be checked against the raw outputs 3701687786, 458299110 and so on. The
 * remaining tests use generators of their own or step a seed state directly with derive_seed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "vlib/random/random_engine.h"
#include "vlib/random/random_seed.h"
#include "vlib/random/xorshift.h"

// Expected values were worked out with an independent script from the generators' definitions
// (Marsaglia's published first outputs where they exist).
namespace {

// A device stub hands over its value through the reference and reports success in its return
// value.
bool FixedDevice12345(std::uint32_t& value) {
  value = 12345;
  return true;
}
bool FixedDevice0(std::uint32_t& value) {
  value = 0;
  return true;
}
// Reports failure and leaves the value unset, so the caller must not use it.
bool FailingDevice(std::uint32_t&) { return false; }

class SeedSourceTest : public ::testing::Test {
 protected:
  // The stub is installed outside the fixture and would stay in place for later tests, among them
  // the one that needs the system source.
  void TearDown() override { SetRandomDeviceFunction(nullptr); }
};

// Marsaglia's xorshift128 start state.
constexpr velkor::random_seed128_t kMarsagliaSeed = {123456789u, 362436069u, 521288629u, 88675123u};

class GlobalEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = velkor::global_random_engine();
    velkor::seed_global_random_engine(kMarsagliaSeed);
  }
  void TearDown() override { velkor::global_random_engine() = saved_; }

  velkor::Xorshift::xorshift128_t saved_;
};

}  // namespace

// The stub gives the same 12345 each time, yet the second seed differs, so the source keeps its
// state between calls. A device value of 0 still yields four nonzero words.
TEST_F(SeedSourceTest, SeedsComeFromTwisterAfterHundredDiscardsInReverseDrawOrder) {
  SetRandomDeviceFunction(FixedDevice12345);
  EXPECT_EQ(NewRandomSeed(), (velkor::random_seed128_t{0xd65e6ce3u, 0x2af1279eu, 0x064d06abu, 0x880d199au}));
  EXPECT_EQ(NewRandomSeed(), (velkor::random_seed128_t{0x4c7c4206u, 0xed9c95c0u, 0x6219bd03u, 0xc4d0fd20u}));

  SetRandomDeviceFunction(FixedDevice0);
  EXPECT_EQ(NewRandomSeed(), (velkor::random_seed128_t{0xa25fc8cbu, 0x70483054u, 0x09d63faau, 0x91f86a79u}));
}

TEST_F(SeedSourceTest, SettingTheDeviceRestartsTheSequence) {
  SetRandomDeviceFunction(FixedDevice12345);
  const velkor::random_seed128_t first = NewRandomSeed();
  // Moves the sequence on by one seed. Without the restart, the last call would return the third
  // seed, not the first.
  NewRandomSeed();
  SetRandomDeviceFunction(FixedDevice12345);
  EXPECT_EQ(NewRandomSeed(), first);
}

TEST_F(SeedSourceTest, FailingSecureSourceThrowsInvalidRandomDeviceValue) {
  SetRandomDeviceFunction(FailingDevice);
  try {
    NewRandomSeed();
    // Reached only if nothing was thrown; FAIL reports the error and leaves the test.
    FAIL() << "no exception";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "invalid random_device value");
  }
}

// Checks 16 seeds of 4 words. A xorshift state that is all zeros stays at zero for good, so seeds
// must not be empty.
TEST_F(SeedSourceTest, SystemSourceGivesNonZeroWords) {
  for (int i = 0; i < 16; ++i) {
    for (std::uint32_t word : NewRandomSeed()) EXPECT_NE(word, 0u);
  }
}

TEST(Xorshift32, StepUsesShifts13_17_5) {
  xorshift32_t generator(2463534242u);  // Marsaglia's example seed
  EXPECT_EQ(generator.next(), 723471715u);
  EXPECT_EQ(generator.next(), 2497366906u);
  EXPECT_EQ(generator.next(), 2064144800u);
}

// A count of 0 must leave the state alone, and a large count must land on the state that 1000
// single steps give.
TEST(Xorshift32, DiscardAdvancesExactlyCountSteps) {
  xorshift32_t generator(2463534242u);
  generator.discard(0);
  EXPECT_EQ(generator.state(), 2463534242u);
  generator.discard(1000);
  EXPECT_EQ(generator.state(), 3298996588u);
}

TEST(Xorshift64, StepUsesShifts13_7_17AndReturnsLowWord) {
  velkor::Xorshift::xorshift_t<64> generator;  // default state 88172645463325252
  EXPECT_EQ(generator.next(), 0xfbde15b0u);
  // The step changes all 64 bits, but next() hands out only the low 32, here 0xfbde15b0.
  EXPECT_EQ(generator.state(), 8748534153485358512ull);
  EXPECT_EQ(generator.next(), 0xae2cc59bu);
  EXPECT_EQ(generator.next(), 0x27529ad0u);
}

// Fixes the object's layout in memory: exactly eight bytes with no other members, the low word at
// the lower address. Code that copies the raw bytes depends on this.
TEST(Xorshift64, StateIsStoredLowWordFirst) {
  const velkor::Xorshift::xorshift_t<64> generator(0x1122334455667788ull);
  std::uint32_t words[2];
  static_assert(sizeof(generator) == sizeof(words));
  std::memcpy(words, &generator, sizeof words);
  EXPECT_EQ(words[0], 0x55667788u);
  EXPECT_EQ(words[1], 0x11223344u);
}

TEST(Xorshift64, DiscardMatchesRepeatedSteps) {
  velkor::Xorshift::xorshift_t<64> stepped;
  velkor::Xorshift::xorshift_t<64> discarded;
  for (int i = 0; i < 3; ++i) stepped.next();
  discarded.discard(3);
  EXPECT_EQ(discarded.state(), 3453997556048239312ull);
  EXPECT_EQ(discarded.state(), stepped.state());
}

// The 64-bit state is filled by the first two of the four seed words, 0xd65e6ce3 above 0x2af1279e.
TEST_F(SeedSourceTest, Xorshift64ReseedTakesFirstSeedWordAsHighHalf) {
  SetRandomDeviceFunction(FixedDevice12345);
  velkor::Xorshift::xorshift_t<64> generator(1);
  generator.reseed();
  EXPECT_EQ(generator.state(), 0xd65e6ce32af1279eull);
}

TEST_F(GlobalEngineTest, RandomU32FollowsMarsagliaXorshift128) {
  EXPECT_EQ(velkor::random_u32(), 3701687786u);
  EXPECT_EQ(velkor::random_u32(), 458299110u);
  EXPECT_EQ(velkor::random_u32(), 2500872618u);
  EXPECT_EQ(velkor::random_u32(), 3633119408u);
}

// Each result is the low bound plus the draw's remainder by n. For 0 to 9 the draw 3701687786
// gives 6 and 458299110 gives 0; for -5 to 5, n is 11 and 3701687786 % 11 = 5, which gives 0.
TEST_F(GlobalEngineTest, UniformIntMapsDrawsByRemainder) {
  const int expected_0_9[] = {6, 0, 8, 8, 8};
  for (int value : expected_0_9) EXPECT_EQ(velkor::draw_uniform_int({0, 9}), value);

  velkor::seed_global_random_engine(kMarsagliaSeed);
  const int expected_negative[] = {0, 0, -3, 1, 0};
  for (int value : expected_negative) EXPECT_EQ(velkor::draw_uniform_int({-5, 5}), value);
}

TEST_F(GlobalEngineTest, UniformIntRejectsDrawsPastTheLastWholeBucket) {
  // n = 0x80000001: the first draw (3701687786) lies in the incomplete bucket and is redrawn.
  EXPECT_EQ(velkor::draw_uniform_int({0, static_cast<std::int32_t>(0x80000000u)}), 458299110);
  // The third raw output comes next, so exactly two were used: one rejected and one kept.
  EXPECT_EQ(velkor::random_u32(), 2500872618u);
}

TEST_F(GlobalEngineTest, UniformIntEdgeRanges) {
  EXPECT_EQ(velkor::draw_uniform_int({42, 42}), 42);  // n = 1 draws nothing
  EXPECT_EQ(velkor::random_u32(), 3701687786u);

  velkor::seed_global_random_engine(kMarsagliaSeed);
  // lo = hi + 1 wraps n to 0: lo plus one raw draw.
  EXPECT_EQ(static_cast<std::uint32_t>(velkor::draw_uniform_int({7, 6})), 3701687786u + 7u);
  EXPECT_EQ(static_cast<std::uint32_t>(velkor::draw_uniform_int({7, 6})), 458299110u + 7u);

  // The widest range also wraps n to 0, so the result is the raw draw added to INT32_MIN, modulo
  // 2^32.
  velkor::seed_global_random_engine(kMarsagliaSeed);
  EXPECT_EQ(static_cast<std::uint32_t>(velkor::draw_uniform_int({INT32_MIN, INT32_MAX})),
            3701687786u + 0x80000000u);
}

// The draw is scaled to the range in float: 3701687786 / 2^32 is about 0.86187, and -1 + 4 *
// 0.86187 is about 2.4475. Comparing bits catches a change in the last place, such as one from
// calculating in double.
TEST_F(GlobalEngineTest, UniformRealIsSinglePrecision) {
  const std::uint32_t expected_bits[] = {0x401ca346u, 0xbf12bba4u, 0x3faa2094u};  // 2.4474654, -0.57317567, 1.3291192
  for (std::uint32_t bits : expected_bits) {
    const float value = velkor::draw_uniform_real({-1.0f, 3.0f});
    std::uint32_t actual;
    std::memcpy(&actual, &value, sizeof actual);
    EXPECT_EQ(actual, bits) << value;
  }
}

// The range includes its upper bound, so a caller that turns the result into an index must allow
// for it.
TEST_F(GlobalEngineTest, UniformRealCanReachTheUpperBound) {
  // A state whose next draw is 0xFFFFFFFF, which rounds to 2^32 as a float.
  velkor::seed_global_random_engine({0x38f8ff00u, 1u, 2u, 0u});
  EXPECT_EQ(velkor::draw_uniform_real({0.0f, 1.0f}), 1.0f);
}

// Plain shifts and XORs would leave zeros at zero, so derive_seed replaces them. It updates the
// state in place and returns the new first word.
TEST(DeriveSeed, AllZeroStateGivesFixedNonZeroSequence) {
  velkor::random_seed128_t state = {0, 0, 0, 0};
  EXPECT_EQ(velkor::derive_seed(state), 0xffffffffu);
  EXPECT_EQ(state, (velkor::random_seed128_t{0xffffffffu, 1u, 0xffffffffu, 0x80000000u}));
  EXPECT_EQ(velkor::derive_seed(state), 0xfffffffdu);
  EXPECT_EQ(velkor::derive_seed(state), 0xfffffff9u);
  EXPECT_EQ(state, (velkor::random_seed128_t{0xfffffff9u, 3u, 0xfffffffdu, 0xe0000000u}));
}

// A word that steps to 0 takes the XOR of the other three, or its own constant if that is 0 too.
// In the first case x takes 123456789, y takes 0 ^ 0 ^ x, z finds x ^ y = 0 and takes 521288629,
// and w takes x ^ y ^ z. The order matters because later words see the earlier replacements.
TEST(DeriveSeed, ZeroWordsAreReplacedInOrder) {
  struct Case {
    velkor::random_seed128_t before;
    velkor::random_seed128_t after;
  };
  const Case cases[] = {
      // Every word steps to 0: the fixed constants and the XORs of the replaced words.
      {{1u, 0xffffffffu, 1u, 0xffffffffu}, {123456789u, 123456789u, 521288629u, 521288629u}},
      // y and z step to 0; y takes z ^ w ^ x, z's XOR is 0 so it takes its constant.
      {{0x80000001u, 0xffffffffu, 1u, 0xfffffffeu}, {1u, 0xfffffffeu, 521288629u, 0xffffffffu}},
  };
  for (const Case& c : cases) {
    velkor::random_seed128_t state = c.before;
    EXPECT_EQ(velkor::derive_seed(state), c.after[0]);
    EXPECT_EQ(state, c.after);
  }
}
