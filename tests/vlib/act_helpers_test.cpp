/*
 * Pins three small helpers to values worked out by hand: remap, which maps a number from one band
 * to another, uniform_real_float, which turns a random draw into a float below an upper bound, and
 * next_bool_or, which reads booleans in turn from a packed array. The cases concentrate on edges
 * where a simpler formula would fail, such as a band of no width, a draw that rounds up to the
 * bound and a cursor with nothing left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "vlib/math/remap.h"
#include "vlib/random/uniform_real_float.h"
#include "vlib/tree/packed_item_cursor.h"
#include "vlib/tree/packed_value.h"

namespace {

// The fields a and b bound the source band, c and d the target. 5 is halfway from 0 to 10 and
// gives 150 between 100 and 200, while 20 lies at twice the band and gives 2. Equal a and b would
// divide by zero without a special case.
TEST(ActHelpersRemap, MapsLinearlyAndHandlesDegenerateBands) {
  struct case_t {
    float x, a, b, c, d, expected;
  } cases[] = {
      {5.0f, 0.0f, 10.0f, 100.0f, 200.0f, 150.0f},
      {20.0f, 0.0f, 10.0f, 0.0f, 1.0f, 2.0f},  // not clamped
      {3.0f, 4.0f, 4.0f, 1.0f, 9.0f, 9.0f},    // a = b: t = 1 gives d
      {3.0f, 4.0f, 4.0f, 7.0f, 7.0f, 7.0f},    // c = d: c
      {3.0f, 0.0f, 8.0f, 7.0f, 7.0f, 7.0f},
  };
  for (const case_t& c : cases) EXPECT_FLOAT_EQ(velkor::remap(c.x, c.a, c.b, c.c, c.d), c.expected) << c.x;
}

TEST(ActHelpersUniformRealFloat, OneXorshiftStepScaledBelowTheUpperBound) {
  xorshift32_t generator(1);
  // 1 -> 1 ^ (1 << 13) = 0x2001; ^ (>> 17) = 0x2001; ^ (<< 5) = 0x42021.
  EXPECT_FLOAT_EQ(velkor::uniform_real_float(generator, 0.0f, 2147483648.0f), static_cast<float>(0x42021u >> 1));
  EXPECT_EQ(generator.state(), 0x42021u);

  xorshift32_t walker(0x9E3779B9u);
  // The range is half open: the lower bound may come up, the upper one must not.
  for (int i = 0; i < 20000; ++i) {
    const float value = velkor::uniform_real_float(walker, 1.0f, 5.0f);
    ASSERT_GE(value, 1.0f);
    ASSERT_LT(value, 5.0f);
  }
  // The largest draw, 2^31 - 1, rounds to 2^31 in single precision and would give hi itself.
  xorshift32_t top(0x5E6CFCE7u);
  EXPECT_EQ(velkor::uniform_real_float(top, 1.0f, 5.0f), std::nextafter(5.0f, 1.0f));
  EXPECT_EQ(top.state(), 0xFFFFFFFFu);
}

packed_node_t Parse(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* position = bytes.data();
  return packed_node_t::read(position, bytes.data() + bytes.size(), false);
}

TEST(ActHelpersNextBoolOr, TakesItemsInTurnAndStaysWhenExhausted) {
  // [true, false, 7 (an integer reads as true), "x" (not a boolean)]
  const std::vector<std::uint8_t> bytes = {0x08, 0x03, 0x02, 0x14, 0x07, 0x17, 0x01, 0x78, 0x80};
  const packed_node_t root = Parse(bytes);
  ASSERT_TRUE(root.is_array());
  const packed_node_t::array_t& items = *root.array();
  ASSERT_EQ(items.size(), 4u);
  // The cursor holds plain pointers into the root's array, so the root has to outlive it.
  packed_item_cursor_t cursor{items.data(), items.data() + items.size()};
  // The first three calls pass the opposite of the value expected, so a default returned by
  // mistake would show. The fourth item is no boolean but is still consumed, which leaves the
  // cursor at the end.
  EXPECT_TRUE(next_bool_or(cursor, false));
  EXPECT_FALSE(next_bool_or(cursor, true));
  EXPECT_TRUE(next_bool_or(cursor, false));
  EXPECT_TRUE(next_bool_or(cursor, true)) << "a value that is no boolean gives the default";
  EXPECT_EQ(cursor.current, cursor.end);
  EXPECT_TRUE(next_bool_or(cursor, true));
  EXPECT_FALSE(next_bool_or(cursor, false));
  EXPECT_EQ(cursor.current, cursor.end);
}

}  // namespace
