// bit32 and flag32: every function's results, signs and error texts as one table.
#include <gtest/gtest.h>

#include "lua/bit_library.h"
#include "lua/script_host.h"
#include "tests/script/script_test_host.h"

namespace {

// Runs each expression in a Lua state and compares the printed outcome with the text beside it,
// for values and errors alike. The script must be initialised before the first evaluation. A
// second test calls ToWord32 directly to pin how a Lua number becomes a 32-bit word, the rule
// behind rows such as 4294967297 giving 1.
struct Case {
  const char* expression;
  const char* result;  // tostring of the value, or the error text after Lua's position prefix
};

// The sign of the printed text matters: bnot(0) and bor(-1, 0) both have all 32 bits set, yet
// print as -1 and 4294967295. A negative shift count shifts the other way, so rshift(2, -1) is 4,
// and arshift fills with the top bit, so 2147483648 by 40 gives all ones. In replace(0, 5, 1, 3)
// the value 5 lands at bit 1, giving 10. Width 0 is accepted at field 1 but refused at field 0.
const Case kCases[] = {
    {"bit32.bnot(0)", "-1"},
    {"bit32.bnot(-1)", "0"},
    {"bit32.band(4294967295)", "4294967295"},
    {"bit32.bor(-1, 0)", "4294967295"},
    {"bit32.bxor(5, 3, 1)", "7"},
    {"bit32.band('12', 4)", "4"},
    {"bit32.btest(0)", "false"},
    {"bit32.btest(1, 3)", "true"},
    {"bit32.band(4294967297)", "1"},
    {"bit32.band(-1.9)", "4294967295"},
    {"bit32.lrotate(2147483649, 1)", "3"},
    {"bit32.lrotate(2147483649, -1)", "3221225472"},
    {"bit32.rrotate(3, 1)", "2147483649"},
    {"bit32.rrotate(1, -1)", "2"},
    {"bit32.lshift(1, 32)", "0"},
    {"bit32.lshift(1, -1)", "0"},
    {"bit32.rshift(2, -1)", "4"},
    {"bit32.rshift(4294967295, 28)", "15"},
    {"bit32.arshift(2147483648, 1)", "3221225472"},
    {"bit32.arshift(2147483648, 40)", "4294967295"},
    {"bit32.arshift(1073741824, 40)", "0"},
    {"bit32.arshift(2147483648, -40)", "0"},
    {"bit32.arshift(1, -2)", "4"},
    {"bit32.extract(0xF0, 4, 4)", "15"},
    {"bit32.extract(0xF0, 4)", "1"},
    {"bit32.extract(0x80000000, 0, 32)", "-2147483648"},
    {"bit32.extract(5, 1, 0)", "0"},
    {"bit32.replace(0, 5, 1, 3)", "10"},
    {"bit32.replace(1, 7, 0, 32)", "7"},
    {"flag32.set(6, false, 2)", "4"},
    {"flag32.set(6, 'no', 1)", "7"},
    {"flag32.test(8, 1, 2)", "false"},
    {"flag32.test(8, 1, 8)", "true"},
    {"flag32.up(1, 4, 2)", "7"},
    {"flag32.up(0, 2147483648)", "-2147483648"},
    {"flag32.down(7, 2)", "5"},
    {"flag32.up(1, {})", "1"},
    {"bit32.band(0/0)", "0"},
    {"bit32.band(1/0)", "0"},
    {"bit32.band(2^70)", "0"},
    // errors
    {"bit32.band()", "bit32.band: invalid arguments."},
    {"bit32.band({})", "bit32.band: invalid arguments."},
    {"bit32.bnot(1, 2)", "bit32.bnot: invalid arguments."},
    {"bit32.btest()", "bit32.btest: invalid arguments."},
    {"bit32.lrotate(1)", "bit32.lrotate: invalid arguments."},
    {"bit32.rshift(1, 2, 3)", "bit32.rshift: invalid arguments."},
    {"bit32.arshift('x', 1)", "bit32.arshift: invalid arguments."},
    {"bit32.extract(1)", "bit32.extract: invalid arguments."},
    {"bit32.extract(1, 32)", "bit32.extract: out of range. field >= 32"},
    {"bit32.extract(1, 31, 2)", "bit32.extract: out of range. (field + width) >= 32"},
    {"bit32.extract(1, 0, 0)", "bit32.extract: out of range. (field + width) >= 32"},
    {"bit32.replace(1, 2)", "bit32.replace: invalid arguments."},
    {"bit32.replace(1, 2, 32)", "bit32.replace: out of range. field >= 32"},
    {"bit32.replace(1, 2, 30, 3)", "bit32.replace: out of range. (field + width) >= 32"},
    {"flag32.up(1)", "flag32.up: invalid arguments."},
    {"flag32.down('x', 1)", "flag32.down: invalid arguments."},
    {"flag32.set(1, true)", "flag32.set: invalid arguments."},
    {"flag32.test(1, 2, {})", "flag32.test: invalid arguments."},
};

class BitLibraries : public script_test::ScriptHostTest {};

TEST_F(BitLibraries, GiveEveryResultSignAndErrorText) {
  InitScript();
  for (const Case& c : kCases) {
    const std::string got = Eval(c.expression);
    // A value row whose expression fails also lands here, and its expected value then does not
    // match the end of the error text.
    if (got.rfind("error: ", 0) == 0) {
      const std::string want = c.result;
      EXPECT_GE(got.size(), want.size()) << c.expression;
      // Only the tail is compared, because the position prefix varies: for bit32.band() that is
      // the last 30 characters. The min keeps the unsigned subtraction from wrapping, which would
      // make substr throw when the text is shorter than expected.
      EXPECT_EQ(got.substr(got.size() - std::min(got.size(), want.size())), want) << c.expression << " gave " << got;
    } else {
      EXPECT_EQ(got, c.result) << c.expression;
    }
  }
}

// Finite numbers lose their fraction towards zero and wrap modulo 2^32, so -1.9 becomes -1 and
// then 0xFFFFFFFF. As a double, 1e30 is a multiple of 2^47, so its low 32 bits are zero in any
// case.
TEST(BitWord, NonFiniteAndHugeNumbersAreZero) {
  EXPECT_EQ(ToWord32(4294967297.0), 1u);
  EXPECT_EQ(ToWord32(-1.0), 0xFFFFFFFFu);
  EXPECT_EQ(ToWord32(-1.9), 0xFFFFFFFFu);
  EXPECT_EQ(ToWord32(1e30), 0u);
  EXPECT_EQ(ToWord32(-1e30), 0u);
  EXPECT_EQ(ToWord32(__builtin_nan("")), 0u);
  EXPECT_EQ(ToWord32(__builtin_inf()), 0u);
}

}  // namespace
