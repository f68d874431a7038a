/*
 * Pins the random draws to exact values: canonical reals, probability tests, streak-limited rolls,
 * weighted picks, uniform integers and the forward shuffle, and also the reading of a generator's
 * state from packed data. Real generators start from fixed seeds, so comparing state() before and
 * after a call shows whether it drew. FixedReal and ListedOutputs stand in for a generator where a
 * test needs a chosen value on a boundary or a count of draws. The streak tests build on numbers
 * that the remap test pins first, such as 0.1 becoming 0.11666666666666667.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <vector>

#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"
#include "vlib/math/curve_remap.h"
#include "vlib/random/random_engine.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/xorshift.h"

// Expected draws were worked out with an independent script from the generators' steps and
// the canonical-real formulas, in exact arithmetic rounded once.
namespace {

using velkor::Xorshift::xorshift_t;
using velkor::data::streak_state_t;
using velkor::data::weighted_entry_t;

constexpr std::uint64_t kDefaultSeed = 88172645463325252ull;

// Each real takes two 32-bit outputs, the second as the high half. From the default seed the
// outputs are 0xfbde15b0 and 0xae2cc59b, and 0xae2cc59b / 2^32 is about 0.68037, so swapping the
// halves would give about 0.98 instead. Two reals therefore move the state four steps.
TEST(CanonicalRealTest, BuiltFromTwoOutputsLowFirst) {
  xorshift_t<64> generator(kDefaultSeed);
  EXPECT_EQ(generator.canonical_real(), 0.6803706651515927);
  EXPECT_EQ(generator.canonical_real(), 0.26236795754022996);
  EXPECT_EQ(generator.state(), 0xe4093df8432a8be5ull);

  xorshift32_t small(2463534242u);
  EXPECT_EQ(small.canonical_real(), 0.5814635442422919) << "31-bit outputs x >> 1";
}

// A probability of at least 1 succeeds, and one of at most 0 fails, without touching the state.
// NaN compares false with everything, so p >= 1.0 also gives the expected failure for it.
TEST(ProbabilityTest, EndsAndNanDrawNothing) {
  const double no_draw[] = {1.0, 1.5, std::numeric_limits<double>::infinity(), 0.0, -0.0, -1.0,
                            std::nan("")};
  for (const double p : no_draw) {
    xorshift_t<64> generator(kDefaultSeed);
    EXPECT_EQ(generator.test_probability(p), p >= 1.0) << p;
    EXPECT_EQ(generator.state(), kDefaultSeed) << p;
    xorshift32_t small(7);
    EXPECT_EQ(velkor::Xorshift::chance(small, p), p >= 1.0) << p;
    EXPECT_EQ(small.state(), 7u) << p;
  }
}

TEST(ProbabilityTest, DrawnTestComparesWithTheCanonicalReal) {
  xorshift_t<64> generator(kDefaultSeed);  // u = 0.6803706651515927
  // Uses a temporary generator so that the named one still has its first real to give. The same u
  // = 0.68037 then fails against 0.68 and passes against 0.6804.
  EXPECT_FALSE(xorshift_t<64>(kDefaultSeed).test_probability(0.68));
  EXPECT_TRUE(generator.test_probability(0.6804));
  EXPECT_NE(generator.state(), kDefaultSeed);

  xorshift32_t first(2463534242u), second(2463534242u);  // u = 0.5814635442422919
  EXPECT_TRUE(velkor::Xorshift::chance(first, second, true, 0.59));
  EXPECT_EQ(first.state(), 2463534242u) << "the selector picks the second generator";
  // The first generator is still at its seed, so it gives the same u = 0.58146, which is not below
  // 0.58.
  EXPECT_FALSE(velkor::Xorshift::chance(first, second, false, 0.58));
}

// The remap changes x in place and returns whether the level has reached the streak limit of that
// x. The level does not affect the new x: 0.15 becomes 0.175 at levels 0 and 1. A band edge
// belongs to the lower band, so 0.150001 drops to about 0.149 and needs level 2 instead of 1. The
// limit is 3 at 0.5, while 0.4 is not reached even at 100.
TEST(BandRemapTest, BandsAndRanks) {
  struct Case {
    double x;
    double expected;
    unsigned level;
    bool reached;
  };
  const Case cases[] = {
      {0.15, 0.175, 1, true},
      {0.15, 0.175, 0, false},
      {0.150001, 0.14900117333333332, 1, false},
      {0.150001, 0.14900117333333332, 2, true},
      {0.1, 0.11666666666666667, 0, false},
      {0.4, 0.41633333333333333, 100, false},
      {0.5, 0.5, 2, false},
      {0.5, 0.5, 3, true},
      {0.85, 0.825, 1, true},
  };
  for (const Case& c : cases) {
    // Works on a copy because the call overwrites its argument, and c.x is still needed for the
    // failure messages.
    double x = c.x;
    EXPECT_EQ(velkor::piecewise_curve_remap(x, c.level), c.reached) << c.x << " level " << c.level;
    EXPECT_EQ(x, c.expected) << c.x;
  }
}

TEST(StreakRollTest, RareOutcomeNeverTwiceInARow) {
  xorshift_t<64> generator(61);  // u = 0.10940810371447783: below q = 0.1166..., above p = 0.1
  streak_state_t state;
  EXPECT_TRUE(velkor::data::roll_with_streak(state, 0.1, generator)) << "drawn with the remapped q";
  EXPECT_TRUE(state.last);
  EXPECT_EQ(state.streak, 1);

  // One success has already reached the limit for 0.1, so the next roll must fail. The outcome
  // changes, so the streak starts again at 1 rather than growing to 2.
  const std::uint64_t before = generator.state();
  EXPECT_FALSE(velkor::data::roll_with_streak(state, 0.1, generator));
  EXPECT_EQ(generator.state(), before) << "forced without drawing";
  EXPECT_FALSE(state.last);
  EXPECT_EQ(state.streak, 1);
}

TEST(StreakRollTest, ForcedAndDrawnOutcomes) {
  {  // near one half: after three failures the next roll succeeds without a draw
    xorshift_t<64> generator(kDefaultSeed);
    // The fields are the last outcome and how many times in a row it came. Three failures meet the
    // limit of 3 for 0.5, and the forced success starts a new streak of 1.
    streak_state_t state{false, 3};
    EXPECT_TRUE(velkor::data::roll_with_streak(state, 0.5, generator));
    EXPECT_EQ(generator.state(), kDefaultSeed);
    EXPECT_TRUE(state.last);
    EXPECT_EQ(state.streak, 1);
  }
  {  // below three alike a half roll draws: u = 0.68 fails and the streak grows
    xorshift_t<64> generator(kDefaultSeed);
    streak_state_t state{false, 2};
    EXPECT_FALSE(velkor::data::roll_with_streak(state, 0.5, generator));
    EXPECT_EQ(state.streak, 3);
  }
  {  // 0.4 is never forced and draws with 0.41633333333333333
    xorshift_t<64> generator(54);  // u = 0.4063066052289443
    // The real 0.4063 lies between 0.4 and the remapped 0.4163, so this success shows that the
    // draw is compared with the remapped value. Fifty failures in a row still force nothing.
    streak_state_t state{false, 50};
    EXPECT_TRUE(velkor::data::roll_with_streak(state, 0.4, generator));
    EXPECT_EQ(state.streak, 1);
  }
  {  // a common outcome after one failure succeeds without a draw
    xorshift_t<64> generator(kDefaultSeed);
    // Mirror of the rare case: with 0.9 the failure is the rare outcome, so one failure is enough
    // to force a success.
    streak_state_t state{false, 1};
    EXPECT_TRUE(velkor::data::roll_with_streak(state, 0.9, generator));
    EXPECT_EQ(generator.state(), kDefaultSeed);
  }
  {  // the ends never draw and count the streak
    xorshift_t<64> generator(kDefaultSeed);
    // A success after four successes makes the streak 5, and the failure that follows changes the
    // outcome and sets it back to 1.
    streak_state_t state{true, 4};
    EXPECT_TRUE(velkor::data::roll_with_streak(state, 1.0, generator));
    EXPECT_EQ(state.streak, 5);
    EXPECT_FALSE(velkor::data::roll_with_streak(state, 0.0, generator));
    EXPECT_EQ(state.streak, 1);
    EXPECT_EQ(generator.state(), kDefaultSeed);
  }
}

// A generator that hands out chosen canonical reals.
struct FixedReal {
  // Returned on every call and not limited to below 1, so a test can also ask for 1.0.
  double u;
  double canonical_real() { return u; }
};

// The weights 1, 1 and 2 have running sums 1, 2 and 4, and u is scaled by the total of 4. An entry
// is picked when the scaled value is not above its sum: 0.25 * 4 = 1 still gives 10, while
// 0.2500001 * 4 passes 1 and gives 20.
TEST(WeightedPickTest, BoundariesBelongToTheEarlierEntry) {
  const std::vector<weighted_entry_t<int>> entries = {{1.0, 10}, {1.0, 20}, {2.0, 30}};
  struct Case {
    double u;
    int expected;
  };
  const Case cases[] = {{0.0, 10}, {0.25, 10}, {0.2500001, 20}, {0.5, 20}, {0.50001, 30}, {0.9999, 30}};
  for (const Case& c : cases) {
    FixedReal generator{c.u};
    // This form is told the total, while pick_weighted_sum gets only the entries. With the true
    // total of 4 both must pick the same one.
    const int* picked = velkor::data::pick_weighted(generator, std::span(entries), 4.0);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(*picked, c.expected) << c.u;
    EXPECT_EQ(*velkor::data::pick_weighted_sum(generator, std::span(entries)), c.expected) << c.u;
  }
  FixedReal beyond{1.0};
  // The scaled value 1.0 * 5 = 5 lies past the last running sum of 4, so no entry matches and the
  // last one is returned.
  EXPECT_EQ(*velkor::data::pick_weighted(beyond, std::span(entries), 5.0), 30) << "rounding past the end";
  const std::vector<weighted_entry_t<int>> none;
  // With no entries there is nothing to point to, so callers must check for null before reading
  // the result.
  EXPECT_EQ(velkor::data::pick_weighted_sum(beyond, std::span(none)), nullptr);
}

// A source that hands out a fixed list of outputs.
struct ListedOutputs {
  std::vector<std::uint32_t> outputs;
  std::size_t used = 0;
  // A draw past the end of the list makes at() throw, so a function that draws too often fails its
  // test. The count in used shows how many outputs were taken.
  std::uint32_t next() { return outputs.at(used++); }
};

// A plain remainder would favour small results when n does not divide the number of possible
// outputs. For n = 3 the 2^32 outputs leave one value over, 0xFFFFFFFF, which is thrown away; the
// next output gives 10 + 5 % 3 = 12.
TEST(UniformIntTest, RejectsTheIncompleteTopRange) {
  ListedOutputs three{{0xFFFFFFFFu, 5}};  // 0xFFFFFFFF lies in the incomplete top range for n = 3
  EXPECT_EQ(velkor::draw_uniform_int_from(three, 10, 12), 12);
  EXPECT_EQ(three.used, 2u);

  ListedOutputs full{{0x80000000u}};
  // The range holds 2^32 values, so n wraps to 0 and no remainder can be taken. The raw output is
  // added to the low bound instead: 0x80000000 + 0x80000000 wraps to 0.
  EXPECT_EQ(velkor::draw_uniform_int_from(full, INT32_MIN, INT32_MAX), 0);
  EXPECT_EQ(full.used, 1u);

  // One possible value needs no randomness, so an empty list is enough.
  ListedOutputs single{{}};
  EXPECT_EQ(velkor::draw_uniform_int_from(single, 7, 7), 7);
  EXPECT_EQ(single.used, 0u);

  // 31-bit outputs: 0x7FFFFFFF % 3 = 1, so 0x7FFFFFFF is rejected only by the quotient test.
  ListedOutputs narrow{{0x7FFFFFFFu, 4}};
  // The last argument is the largest output the source can give. The rejected 0x7FFFFFFF is
  // followed by 4, and 4 % 3 = 1.
  EXPECT_EQ(velkor::draw_uniform_int_from(narrow, 0, 2, 0x7FFFFFFFu), 1);
  EXPECT_EQ(narrow.used, 2u);

  // n = 2: M % n = 1 = n - 1, so every output is kept.
  ListedOutputs two{{0xFFFFFFFFu}};
  EXPECT_EQ(velkor::draw_uniform_int_from(two, 0, 1), 1);
}

TEST(ShuffleForwardTest, EachPositionFromTheSecondSwapsWithADrawBelowIt) {
  // i = 1 draws 0 of {0, 1}; i = 2 rejects 0xFFFFFFFF and draws 4 % 3 = 1.
  ListedOutputs outputs{{0, 0xFFFFFFFFu, 4}};
  std::vector<char> cells{'a', 'b', 'c'};
  velkor::shuffle_forward(cells.begin(), cells.end(), outputs);
  // Swapping positions 1 and 0 gives b, a, c; swapping positions 2 and 1 then gives b, c, a.
  EXPECT_EQ(cells, (std::vector<char>{'b', 'c', 'a'}));
  EXPECT_EQ(outputs.used, 3u);

  ListedOutputs none{{}};
  std::vector<char> one{'a'};
  velkor::shuffle_forward(one.begin(), one.end(), none);
  velkor::shuffle_forward(one.begin(), one.begin(), none);
  EXPECT_EQ(none.used, 0u) << "fewer than two elements draw nothing";
}

// Packs whatever fill writes into one array and returns its bytes. The parameter is a plain
// function pointer, so a lambda passed here cannot capture anything.
std::vector<std::uint8_t> ArrayOf(void (*fill)(velkor::tree_array_writer_t&)) {
  velkor::tree_array_writer_t writer;
  fill(writer);
  return writer.finish();
}

// Integers, decimal strings and whole reals such as 6.0 all set the state. A bool is refused, and
// the state keeps the 6 from the read before it.
TEST(GeneratorReadTest, ReadsIntegersRealsAndDecimalStrings) {
  const std::vector<std::uint8_t> bytes = ArrayOf([](velkor::tree_array_writer_t& w) {
    w.write_uint64(0xF123456789ABCDEFull);
    w.put_string("1234567890123");
    w.write_double(6.0);
    w.write_bool(true);
  });
  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  const auto& elements = *root.array();
  xorshift_t<64> generator(1);
  EXPECT_TRUE(generator.read(elements[0]));
  EXPECT_EQ(generator.state(), 0xF123456789ABCDEFull);
  EXPECT_TRUE(generator.read(elements[1]));
  EXPECT_EQ(generator.state(), 1234567890123ull);
  EXPECT_TRUE(generator.read(elements[2]));
  EXPECT_EQ(generator.state(), 6u);
  EXPECT_FALSE(generator.read(elements[3]));
  EXPECT_EQ(generator.state(), 6u);
}

// The four elements run through the life of a shared generator: 42 creates it, 43 updates it, null
// drops it and false is refused. Each read moves the cursor on by one, even the refused one, so
// the cursor ends at end, where a further read fails.
TEST(GeneratorReadTest, SharedGeneratorFollowsTheElements) {
  const std::vector<std::uint8_t> bytes = ArrayOf([](velkor::tree_array_writer_t& w) {
    w.write_int(42);
    w.write_int(43);
    w.write_null();
    w.write_bool(false);
  });
  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  const packed_node_t* cursor = root.array()->data();
  const packed_node_t* end = cursor + root.array()->size();

  velkor::Xorshift::shared_generator_t shared;
  ASSERT_TRUE(velkor::Xorshift::read_shared(shared, cursor, end));
  ASSERT_TRUE(shared);
  // Kept to prove by address that the second read changes the same object, so other holders of the
  // pointer would see the new state.
  const xorshift_t<64>* made = shared.get();
  EXPECT_EQ(made->state(), 42u);
  EXPECT_TRUE(velkor::Xorshift::read_shared(shared, cursor, end));
  EXPECT_EQ(shared.get(), made) << "an existing generator is read in place";
  EXPECT_EQ(shared->state(), 43u);
  EXPECT_TRUE(velkor::Xorshift::read_shared(shared, cursor, end));
  EXPECT_FALSE(shared) << "null drops the generator";
  EXPECT_FALSE(velkor::Xorshift::read_shared(shared, cursor, end));
  EXPECT_FALSE(shared) << "a failed read keeps no new generator";
  EXPECT_EQ(cursor, end);
  EXPECT_FALSE(velkor::Xorshift::read_shared(shared, cursor, end));
}

}  // namespace

namespace {

TEST(UniformBoundsTest, FloatHighIsTheLargestFloatBelowOne) {
  std::uint32_t bits;
  // Copies the bits because they tell the value apart from 1.0f, which is 0x3F800000, one step
  // higher. The double bound is exactly 1.0 instead.
  std::memcpy(&bits, &velkor::uniform_float_bounds.hi, sizeof bits);
  EXPECT_EQ(bits, 0x3F7FFFFFu);
  EXPECT_EQ(velkor::uniform_float_bounds.lo, 0.0f);
  EXPECT_EQ(velkor::uniform_double_bounds.lo, 0.0);
  EXPECT_EQ(velkor::uniform_double_bounds.hi, 1.0);
}

}  // namespace
