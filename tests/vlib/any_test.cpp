/*
 * Tests CAny, a value that carries its own type: the type each constructor picks, ownership on
 * copy and move, conversions between kinds, lookup by key and the text form used in logs. Values
 * with no type tag of their own, such as double, long double or a user's struct, are held in a box
 * and recognised through holds_double and the like. The conversions return a new CAny, while the
 * number forms give the same answer as an optional without allocating. TextOf serves both as a
 * comparison of whole values and as the label of a failing case.
 */
#include "vlib/any.h"

#include "vlib/any_type_name.h"
#include "tests/support/counting/allocation_counter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

namespace {

using any::CAny;

std::string TextOf(const CAny& value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Stands for a type CAny has no kind for, so it can be stored through box. Its name and namespace
// appear in an expected text further down and have to change together with it.
struct camp_payload {
  int slot;
};

TEST(CAnyTest, ConstructionPicksTheTypeOfEachKind) {
  EXPECT_EQ(CAny().type(), CAny::nil_type);
  EXPECT_EQ(CAny(true).type(), CAny::bool_type);
  EXPECT_EQ(CAny(-3).type(), CAny::int_type);
  EXPECT_EQ(CAny(3u).type(), CAny::uint_type);
  EXPECT_EQ(CAny(1.5f).type(), CAny::float_type);
  EXPECT_EQ(CAny("x").type(), CAny::string_type);
  EXPECT_EQ(CAny(CAny::array_t{}).type(), CAny::array_type);
  EXPECT_EQ(CAny(CAny::table_t{}).type(), CAny::table_type);
  // A double is not narrowed to the float kind: 0.1 goes into a box, and holds_double tells it
  // apart from a long double or a boxed struct.
  const CAny boxed_double(0.1);
  EXPECT_TRUE(boxed_double.holds_double());
  EXPECT_FALSE(boxed_double.holds_long_double());
  EXPECT_TRUE(CAny(2.5L).holds_long_double());
  EXPECT_FALSE(CAny::box(camp_payload{3}).holds_double());
}

TEST(CAnyTest, CopyIsDeepAndMoveLeavesNil) {
  CAny::table_t members;
  members["name"] = CAny("first");
  // The array mixes a table, a boxed double and a boxed struct, so the copy has to go deep through
  // each way of storing a value.
  CAny original(CAny::array_t{CAny(std::move(members)), CAny(0.25), CAny::box(camp_payload{7})});

  CAny copy(original);
  copy.array()[0].table()["name"] = CAny("changed");
  EXPECT_EQ(original.array()[0].find_key("name").string_value(), "first");
  // Different addresses show that the copy has a box of its own. If the two shared one, freeing
  // either would leave the other dangling.
  EXPECT_NE(&copy.array()[1].body(), &original.array()[1].body());
  // The static_cast checks nothing and holds only because element 2 was boxed as camp_payload
  // above.
  EXPECT_EQ(static_cast<const any::detail::any_body_t<camp_payload>&>(copy.array()[2].body()).value.slot, 7);

  CAny moved(std::move(copy));
  // Reading the value after the move is intended: CAny promises nil here, where C++ in general
  // leaves a moved-from object's value open.
  EXPECT_TRUE(copy.is_nil());
  EXPECT_EQ(moved.array().size(), 3u);
  moved = original;  // copy-assignment over an owned payload must free the old one
  // Self-assignment must keep the value; an assignment that freed its payload before copying would
  // read freed memory here.
  moved = moved;
  EXPECT_EQ(TextOf(moved), TextOf(original));
  moved.clear();
  EXPECT_TRUE(moved.is_nil());
}

TEST(CAnyTest, ToIntTruncatesTowardZeroAndKeepsOtherKinds) {
  struct Case {
    CAny value;
    int64_t expected;
  };
  // Reals lose their fraction toward zero, so -2.9 gives -2 and not -3. Text is read as far as it
  // is a number: " -42x" skips the space and stops at the x, and "abc" gives 0. UINT64_MAX keeps
  // its 64 bits and so reads as -1.
  const Case cases[] = {
      {CAny(true), 1},         {CAny(false), 0},        {CAny(2.9f), 2},
      {CAny(-2.9f), -2},       {CAny(2.9), 2},          {CAny(-2.9L), -2},
      {CAny(" -42x"), -42},    {CAny("abc"), 0},        {CAny(UINT64_MAX), -1},
      {CAny(int64_t{-7}), -7},
  };
  for (const Case& c : cases) {
    const CAny converted = c.value.to_int();
    // The type is asserted first because int_value is meaningful only for an integer.
    ASSERT_EQ(converted.type(), CAny::int_type) << TextOf(c.value);
    EXPECT_EQ(converted.int_value(), c.expected) << TextOf(c.value);
  }
  // Nil and arrays have no integer form and come back with their own type, not as 0.
  EXPECT_EQ(CAny().to_int().type(), CAny::nil_type);
  EXPECT_EQ(CAny(CAny::array_t{}).to_int().type(), CAny::array_type);
}

// A plain C++ cast of NaN or of a real outside the range is undefined, so the conversion must
// settle on one result. That is INT64_MIN whatever the sign: 1e300 gives it too, and not the
// largest integer.
TEST(CAnyTest, ToIntOfNaNOrHugeRealGivesTheIndefiniteValue) {
  EXPECT_EQ(CAny(std::nan("")).to_int().int_value(), INT64_MIN);
  EXPECT_EQ(CAny(1e300).to_int().int_value(), INT64_MIN);
  EXPECT_EQ(CAny(-1e300).to_int().int_value(), INT64_MIN);
}

// Unlike C++, where any real but zero is true, 0.3 and 0.49 are false here. Text follows the same
// limit through the number it spells, so "0.25" is false. Integers are true when they are not
// zero, -1 included.
TEST(CAnyTest, ToBoolTreatsRealsAsTrueFromOneHalf) {
  EXPECT_FALSE(CAny(0.49f).to_bool().bool_value());
  EXPECT_TRUE(CAny(0.5f).to_bool().bool_value());
  EXPECT_FALSE(CAny(0.3).to_bool().bool_value());
  EXPECT_TRUE(CAny("0.75").to_bool().bool_value());
  EXPECT_FALSE(CAny("0.25").to_bool().bool_value());
  EXPECT_TRUE(CAny(-1).to_bool().bool_value());
  EXPECT_FALSE(CAny(0u).to_bool().bool_value());
  EXPECT_EQ(CAny().to_bool().type(), CAny::nil_type);
}

TEST(CAnyTest, ToFloatAndToDoubleConvertNumbersAndStrings) {
  EXPECT_EQ(CAny(true).to_float().float_value(), 1.0f);
  EXPECT_EQ(CAny(-3).to_float().float_value(), -3.0f);
  EXPECT_EQ(CAny("2.5").to_float().float_value(), 2.5f);
  EXPECT_EQ(CAny(0.1).to_float().float_value(), 0.1f);
  EXPECT_EQ(CAny(0.1).to_double().double_value(), 0.1);  // a boxed double comes back as it is
  // 0.1f widened to double is not the double 0.1, so the expected value has to be widened in the
  // same way.
  EXPECT_EQ(CAny(0.1f).to_double().double_value(), static_cast<double>(0.1f));
  EXPECT_EQ(CAny(uint64_t{1} << 40).to_double().double_value(), 1099511627776.0);
  EXPECT_EQ(CAny("1e3").to_double().double_value(), 1000.0);
  EXPECT_EQ(CAny(2.5L).to_double().double_value(), 2.5);
  // A boxed struct has no number in it, so the result must not claim to hold a double.
  EXPECT_EQ(CAny::box(camp_payload{1}).to_double().holds_double(), false);
}

TEST(CAnyTest, NumberFormsAgreeWithTheConversionsAndAllocateNothing) {
  const CAny values[] = {
      CAny(),          CAny(true),          CAny(false),         CAny(int64_t{-7}),  CAny(UINT64_MAX),
      CAny(2.9f),      CAny(-2.9f),         CAny(0.1),           CAny(1e300),        CAny(std::nan("")),
      CAny(-2.9L),     CAny(" -42.5x"),     CAny("abc"),         CAny(CAny::array_t{}),
      CAny::box(camp_payload{1}),
  };
  for (const CAny& value : values) {
    // The conversions run before the counter exists because they may allocate, as a double result
    // is boxed. Just the three calls after it are counted.
    const CAny as_int = value.to_int();
    const CAny as_float = value.to_float();
    const CAny as_double = value.to_double();
    const test_support::AllocationCount count;
    const std::optional<int64_t> int_form = value.int_form();
    const std::optional<float> float_form = value.float_form();
    const std::optional<double> double_form = value.double_form();
    EXPECT_EQ(count.count(), 0) << TextOf(value);

    // A form must be empty exactly when the conversion left the value as another kind, as for nil,
    // the array and the boxed struct. The dereferences below are guarded by the same test.
    ASSERT_EQ(int_form.has_value(), as_int.type() == CAny::int_type) << TextOf(value);
    if (int_form) EXPECT_EQ(*int_form, as_int.int_value()) << TextOf(value);
    ASSERT_EQ(float_form.has_value(), as_float.type() == CAny::float_type) << TextOf(value);
    // Compared as bits: NaN must come back as the same NaN.
    if (float_form) EXPECT_EQ(std::bit_cast<uint32_t>(*float_form), std::bit_cast<uint32_t>(as_float.float_value()));
    // Double has no type tag, so the check asks holds_double where the two above compare types.
    ASSERT_EQ(double_form.has_value(), as_double.holds_double()) << TextOf(value);
    if (double_form)
      EXPECT_EQ(std::bit_cast<uint64_t>(*double_form), std::bit_cast<uint64_t>(as_double.double_value()));
  }
}

// find_key returns a reference and never has to report failure: a missing key and a value that is
// no table both give nil.
TEST(CAnyTest, FindKeyGivesSharedNilForMissingKeysAndNonTables) {
  CAny::table_t members;
  members["rate"] = CAny(3);
  const CAny table(std::move(members));
  EXPECT_EQ(table.find_key("rate").int_value(), 3);
  EXPECT_TRUE(table.find_key("other").is_nil());
  EXPECT_TRUE(CAny(5).find_key("rate").is_nil());
  // Both misses give the same address, so the nil is a single shared object and not part of the
  // value searched. The second one is searched in a temporary, which lives until this statement
  // ends.
  EXPECT_EQ(&table.find_key("other"), &CAny(5).find_key("rate"));
}

// The form is for reading and cannot be parsed back: strings have no quotes and nil prints as
// "unknown". Reals show six significant digits, so 1/3 becomes 0.333333.
TEST(CAnyTest, TextFormMatchesTheLogFormat) {
  EXPECT_EQ(TextOf(CAny(CAny::array_t{CAny(1), CAny(true), CAny("x")})), "[1,true,x]");
  EXPECT_EQ(TextOf(CAny()), "unknown");
  EXPECT_EQ(TextOf(CAny(false)), "false");
  EXPECT_EQ(TextOf(CAny(UINT64_MAX)), "18446744073709551615");
  EXPECT_EQ(TextOf(CAny(0.1f)), "0.1");
  EXPECT_EQ(TextOf(CAny(1.0 / 3.0)), "0.333333");
  EXPECT_EQ(TextOf(CAny(CAny::array_t{})), "[]");
  CAny::table_t members;
  members["k"] = CAny(CAny::array_t{CAny(2)});
  EXPECT_EQ(TextOf(CAny(std::move(members))), "{k:[2]}");
}

// The text is the type's cleaned name in parentheses and not the value held, so the slot number
// does not appear.
TEST(CAnyTest, TextFormOfOtherBoxesNamesTheHeldType) {
  EXPECT_EQ(TextOf(CAny::box(camp_payload{1})), "((anonymous namespace)::camp_payload)");
  EXPECT_EQ(TextOf(CAny::box(std::pair<int, int>(1, 2))), "(std::pair<int, int>)");
  EXPECT_EQ(TextOf(CAny::box(std::pair<int, std::pair<int, int>>())), "(std::pair<int, std::pair<int, int>>)")
      << "the space between closing brackets goes";
}

// The function works on text alone, so the table can use names no real type has. The wrapper is
// removed when it spans the whole name with something between its brackets: with " x" after it, or
// with nothing inside, the name stays as it is. In the last case the spaces before '>' and at the
// end go, but the one before '<' stays.
TEST(CAnyTest, TypeNameCleaningDropsTagsWrapperAndSpaces) {
  struct Case {
    const char* name;
    const char* cleaned;
  } cases[] = {
      {"class foo", "foo"},
      {"struct foo", "foo"},
      {"std::pair<class a, struct b>", "std::pair<a, b>"},
      {"subclass x", "subclass x"},                 // a tag only where a word starts
      {"class", "class"},                           // a tag needs the space after it
      {"(class struct x)", "(struct x)"},           // the space before the second tag went with the first
      {"any::detail::any_body_t<int>", "int"},
      {" any :: detail :: any_body_t < int > ", "int"},
      {"any::detail::any_body_t<a<b> >", "a<b>"},   // the wrapper's own '>' is the last one
      {"any::detail::any_body_t<>", "any::detail::any_body_t<>"},
      {"any::detail::any_body_t< >", ""},           // white space alone is held, then trimmed
      {"any::detail::any_body_t<int\n>", "int"},
      {"any::detail::any_body_t<a\nb>", "any::detail::any_body_t<a\nb>"},  // no line end inside
      {"any::detail::any_body_t<int> x", "any::detail::any_body_t<int> x"},
      {"a <b  >\t", "a <b>"},
  };
  for (const Case& c : cases) EXPECT_EQ(any::detail::CleanTypeName(c.name), c.cleaned) << c.name;
}

}  // namespace
