/*
 * Checks the stores of numbered integer, real and string variables and the script bodies that
 * reach them. Each store is a vector that grows when a non-zero value is set past its end and
 * drops trailing zeros or empty strings when one is cleared. A section also keeps its encoded
 * bytes, and stored_valid() tells whether they still match the values, so the tests use it to see
 * whether a write changed anything. The later tests cover the conversion of script numbers to
 * indices and words, and the limit on indices.
 */
#include "data/sections/game_variables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/script_bodies/variable_bodies.h"
#include "vlib/log.h"

namespace {

namespace data = velkor::data;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The three sections are shared by the whole program, so they are emptied before and after each
// test.
class GameVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    data::ivalue_section() = {};
    data::fvalue_section() = {};
    data::svalue_section() = {};
  }
  void TearDown() override { SetUp(); }

  // The store as loaded from a save holding exactly these values.
  static void LoadInts(const std::vector<std::int32_t>& values) {
    // Going through the encoded form leaves the section with valid stored bytes, so a later false
    // from stored_valid() must come from the write under test.
    const std::vector<std::uint8_t> bytes = data::int_store_codec::encode(values);
    data::ivalue_section().set_stored(bytes.data(), bytes.data() + bytes.size());
  }
};

TEST_F(GameVariables, IntegerSetRule) {
  struct Case {
    std::vector<std::int32_t> before;
    std::uint32_t index;
    std::int32_t value;
    std::vector<std::int32_t> after;
    bool still_current;
  };
  // Setting index 5 of an empty store makes six elements. Clearing the 4 in {1, 0, 0, 4} also
  // drops the zeros before it and leaves {1}, while a zero between other values stays. Writing the
  // value already there, or a zero past the end, changes nothing and keeps the stored bytes valid.
  const Case cases[] = {
      {{}, 5, 7, {0, 0, 0, 0, 0, 7}, false},
      {{0, 0, 0, 0, 0, 7}, 5, 0, {}, false},
      {{1, 0, 0, 4}, 3, 0, {1}, false},
      {{1, 0, 0, 4}, 1, 0, {1, 0, 0, 4}, true},
      {{1, 2, 3}, 1, 0, {1, 0, 3}, false},
      {{1, 2, 3}, 2, 3, {1, 2, 3}, true},
      {{1, 2, 3}, 4, 9, {1, 2, 3, 0, 9}, false},
      {{}, 9, 0, {}, true},
      {{1, 2}, 4294967295u, 0, {1, 2}, true},
      {{1, 2}, 4294967295u, 5, {1, 2}, true},  // beyond the store limit: refused
      {{}, data::kVariableIndexLimit, 1, {}, true},
  };
  for (const Case& c : cases) {
    LoadInts(c.before);
    data::set_ivalue(c.index, c.value);
    EXPECT_THAT(data::ivalues(), ElementsAreArray(c.after)) << c.index << " = " << c.value;
    EXPECT_EQ(data::ivalue_section().stored_valid(), c.still_current) << c.index << " = " << c.value;
  }
}

TEST_F(GameVariables, GrowingReservesRoomBeyondTheIndex) {
  data::set_ivalue(5, 7);
  // Six elements are in use, but room for at least 15 is reserved, so that setting the following
  // indices need not move the vector each time.
  EXPECT_GE(data::ivalues().capacity(), 15u);
  EXPECT_EQ(data::get_signed(5), 7);
  EXPECT_EQ(data::get_signed(6), 0);
  // Reading past the end gives 0 and does not grow the store, even for the largest index.
  EXPECT_EQ(data::get_signed(4294967295u), 0);
  data::set_ivalue(5, 0);
  EXPECT_TRUE(data::ivalues().empty());
}

TEST_F(GameVariables, PassiveSwitchesInvalidateThePlayersPassives) {
  struct Case {
    std::uint32_t index;
    std::int32_t value;
    bool invalidates;
  };
  // The cases build on each other: the second repeats the first's value and must leave the counter
  // alone, and the last changes index 0 from 4 back to 0. Indices 0, 15 and 16 invalidate on a
  // change; index 1 does not.
  const Case cases[] = {{0, 4, true}, {0, 4, false}, {15, 1, true}, {16, 2, true}, {16, 2, false},
                        {1, 3, false}, {0, 0, true}};
  for (const Case& c : cases) {
    const std::int32_t before = data::player_passives_change_count();
    data::set_ivalue(c.index, c.value);
    EXPECT_EQ(data::player_passives_change_count() != before, c.invalidates) << c.index << " = " << c.value;
    // Holds after each write, whether or not it changed the counter.
    EXPECT_NE(data::player_passives_change_count(), 0);
  }
}

TEST_F(GameVariables, RealsCompareOrderedAndTreatMinusZeroAsZero) {
  // -0.0 compares equal to 0.0, so this is a zero written past the end and adds nothing.
  data::set_real(3, -0.0);
  EXPECT_TRUE(data::fvalues().empty());
  EXPECT_FALSE(data::fvalue_section().stored_valid()) << "program start: nothing stored yet";

  data::set_real(2, 1.5);
  // NaN compares unequal to zero, so it is stored and the vector reaches index 4.
  data::set_real(4, std::nan(""));
  ASSERT_EQ(data::fvalues().size(), 5u);
  EXPECT_TRUE(std::isnan(data::get_real(4)));
  // Brings the stored bytes up to date, so that the false below can come from the second NaN
  // alone.
  const std::vector<std::uint8_t> first = data::fvalue_section().encoded();
  data::set_real(4, std::nan(""));
  EXPECT_FALSE(data::fvalue_section().stored_valid()) << "NaN never equals the stored NaN";

  // Index 2 now holds a zero, but the NaN at index 4 still keeps the vector long. Clearing that
  // one lets the whole run of zeros go.
  data::set_real(2, -0.0);
  data::set_real(4, 0.0);
  EXPECT_TRUE(data::fvalues().empty()) << "trailing zeros, -0.0 among them, are dropped";
}

TEST_F(GameVariables, StoredFormsReadBackWithZerosAsNull) {
  data::set_ivalue(1, -300);
  data::set_real(1, 0.1);
  data::set_real(2, 2.0);
  data::set_real(4, 0.5);
  data::set_string(2, "abc", 3);
  // 0 and 0.0 are null; 2.0 is the integer 2; 0.5 a four-byte real.
  const std::vector<std::uint8_t> ints = data::ivalue_section().encoded();
  // -300 does not fit one byte; as 0xFED4 it is written low byte first, D4 FE.
  EXPECT_EQ(ints, std::vector<std::uint8_t>({0x08, 0x01, 0x24, 0xD4, 0xFE, 0x80}));
  const std::vector<std::uint8_t> reals = data::fvalue_section().encoded();
  // 0.1 has no exact four-byte form, so it takes eight bytes. Index 3, which was not set, is null
  // like index 0.
  EXPECT_EQ(reals, std::vector<std::uint8_t>({0x08, 0x01, 0x46, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F,
                                              0x14, 0x02, 0x01, 0x36, 0x00, 0x00, 0x00, 0x3F, 0x80}));
  const std::vector<std::uint8_t> strings = data::svalue_section().encoded();
  // Empty strings have a mark of their own, 07, and are not written as null.
  EXPECT_EQ(strings, std::vector<std::uint8_t>({0x08, 0x07, 0x07, 0x17, 0x03, 'a', 'b', 'c', 0x80}));

  data::fvalue_section().set_stored(reals.data(), reals.data() + reals.size());
  // The integer 2 and the nulls come back as reals.
  EXPECT_THAT(data::fvalues(), ElementsAreArray({0.0, 0.1, 2.0, 0.0, 0.5}));
  data::svalue_section().set_stored(strings.data(), strings.data() + strings.size());
  EXPECT_EQ(data::get_svalue(2), "abc");
  EXPECT_TRUE(data::get_svalue(0).empty());
}

TEST_F(GameVariables, SavedShapesThatAreNotNumbersDecodeToZeros) {
  // [true, "x", 5] and a bare object.
  const std::vector<std::uint8_t> mixed = {0x08, 0x03, 0x17, 0x01, 'x', 0x14, 0x05, 0x80};
  data::ivalue_section().set_stored(mixed.data(), mixed.data() + mixed.size());
  // Each element keeps its position: the boolean and the string read as 0, true included, so the 5
  // stays at index 2.
  EXPECT_THAT(data::ivalues(), ElementsAreArray({0, 0, 5}));
  const std::vector<std::uint8_t> object = {0x09, 0x80};
  data::ivalue_section().set_stored(object.data(), object.data() + object.size());
  EXPECT_TRUE(data::ivalues().empty());
}

TEST_F(GameVariables, StringSetRule) {
  // A null pointer with length 0 counts as the empty string, so neither call grows the store.
  data::set_string(3, nullptr, 0);
  data::set_string(3, "", 0);
  EXPECT_TRUE(data::svalues().empty());
  EXPECT_FALSE(data::svalue_section().stored_valid());

  data::set_string(1, "a", 1);
  data::set_string(3, "b", 1);
  (void)data::svalue_section().encoded();
  data::set_string(3, "b", 1);
  EXPECT_TRUE(data::svalue_section().stored_valid()) << "the same text changes nothing";
  // Index 2 was empty as well, so clearing index 3 removes both and leaves indices 0 and 1.
  data::set_string(3, nullptr, 0);
  EXPECT_EQ(data::svalues().size(), 2u) << "trailing empty handles are dropped";
  data::set_string(1, "", 0);
  EXPECT_TRUE(data::svalues().empty());
}

TEST_F(GameVariables, SvalueMovesTheHandleIn) {
  std::vector<velkor::string_t>& store = data::svalue_section().modify();
  velkor::string_t text("kept");
  data::set_svalue(store, 2, std::move(text));
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(store.size(), 3u);
  // One reference means the text was handed over, not shared with the caller's handle.
  EXPECT_EQ(store[2].use_count(), 1);
  // The argument refers to an element of the store itself, so clearing the target before taking
  // the value would lose the text.
  data::set_svalue(store, 2, std::move(store[2]));
  EXPECT_EQ(store[2], "kept") << "storing an element into its own place keeps it";
}

TEST(VariableBindingTest, NumbersToIndicesAndSignedValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct IndexCase {
    double number;
    std::uint32_t index;
  };
  // Fractions are cut toward zero, so -0.5 is index 0. -1, NaN and numbers too large for 32 bits
  // become 4294967295, the index that stands for no variable.
  const IndexCase indices[] = {{2.9, 2},          {-0.5, 0},         {-1.0, 4294967295u},
                               {4294967295.0, 4294967295u}, {4294967296.0, 4294967295u}, {nan, 4294967295u}};
  for (const IndexCase& c : indices) EXPECT_EQ(data::variable_index_from_number(c.number), c.index) << c.number;

  struct SignedCase {
    double number;
    std::int32_t value;
  };
  // The range is judged after the fraction is cut: 2147483647.9 still fits, while 2147483648.0
  // does not. What does not fit, NaN included, becomes INT32_MIN.
  const SignedCase values[] = {{2.9, 2},
                               {-2.9, -2},
                               {2147483647.9, 2147483647},
                               {-2147483648.9, INT32_MIN},
                               {2147483648.0, INT32_MIN},
                               {-1e300, INT32_MIN},
                               {nan, INT32_MIN}};
  for (const SignedCase& c : values) EXPECT_EQ(data::signed_from_number(c.number), c.value) << c.number;
}

TEST_F(GameVariables, BindingBodiesShareOneWord) {
  // The signed and unsigned calls read and write the same 32 bits, so -1 and 4294967295 are one
  // stored word.
  data::DAT_SetSigned(1, -1);
  EXPECT_EQ(data::DAT_GetUnsigned(1), 4294967295.0);
  data::DAT_SetUnsigned(2, 4294967295.0);
  EXPECT_EQ(data::DAT_GetSigned(2), -1.0);
  data::DAT_SetUnsigned(3, -1.0);
  EXPECT_EQ(data::DAT_GetSigned(3), -1.0) << "-1 converts like an index";
  data::DAT_SetSigned(4, 2.9);
  data::DAT_SetUnsigned(5, 2.9);
  EXPECT_EQ(data::DAT_GetSigned(4), 2.0);
  EXPECT_EQ(data::DAT_GetSigned(5), 2.0);
  // -1 converts to the absent index, which reads as 0.
  EXPECT_EQ(data::DAT_GetSigned(-1), 0.0);

  data::DAT_SetReal(0, 0.25);
  EXPECT_EQ(data::DAT_GetReal(0), 0.25);
  data::DAT_SetString(0, "text", 4);
  EXPECT_EQ(data::DAT_GetString(0), "text");
  data::DAT_SetString(0, nullptr, 0);
  EXPECT_EQ(data::DAT_GetString(0), "");
}

TEST_F(GameVariables, HugeIndexIsRefusedWithALogLine) {
  // The messages checked below are logged to stderr, which is captured from here on.
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  // Growing the store to this index would take billions of elements, so the write is refused and
  // the store stays empty.
  data::DAT_SetSigned(4294967294.0, 1);
  data::DAT_SetString(2000000, "x", 1);
  data::DAT_SetSigned(4294967295.0, 1);  // the absent index: nothing to report
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("DAT_SetSigned: variable index 4294967294 is too large; nothing stored"));
  EXPECT_THAT(log, HasSubstr("DAT_SetString: variable index 2000000 is too large"));
  EXPECT_TRUE(data::ivalues().empty());
  EXPECT_TRUE(data::svalues().empty());
}

}  // namespace
