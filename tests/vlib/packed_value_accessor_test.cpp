/*
 * Checks what a single packed value gives when asked for an integer, real, boolean, text or byte
 * range, and how whole trees are dumped. Scalar wraps hand-written bytes in an unclosed array and
 * reads them, so a payload cut short really ends at the end of the block. Most accessors return a
 * value together with an ok flag, and the tables list both, since a failed conversion can still
 * carry a usable value. The _or forms return the caller's default when ok is false.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vlib/tree/packed_value.h"

namespace {

// Collects two digits per byte and skips spaces, so "1A 0" gives the one byte 1A and drops the
// lone digit. Other characters are not checked for, so the input must be hex digits and spaces.
std::vector<std::uint8_t> Hex(const char* text) {
  std::vector<std::uint8_t> bytes;
  unsigned value = 0;
  int digits = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ' ') continue;
    // Setting bit 0x20 folds capitals to small letters: 'F' (46) becomes 'f' (66), which gives 15.
    value = value << 4 | static_cast<unsigned>(*c <= '9' ? *c - '0' : (*c | 0x20) - 'a' + 10);
    if (++digits == 2) {
      bytes.push_back(static_cast<std::uint8_t>(value));
      value = 0;
      digits = 0;
    }
  }
  return bytes;
}

// One scalar read from an unclosed root array, so that the scalar's range ends right after
// the given bytes (in a block of exactly that size). An optional string table goes in front.
class Scalar {
 public:
  explicit Scalar(const char* value, const char* table = "") {
    std::vector<std::uint8_t> source = Hex(table);
    // For the value "14 FF" the block becomes the array byte followed by 14 FF; a table, when
    // given, stands before the array byte.
    source.push_back(packed_array);
    const auto tail = Hex(value);
    source.insert(source.end(), tail.begin(), tail.end());
    size_ = source.size();
    // Allocated at the exact size rather than kept in the vector, whose capacity may be larger and
    // could hide a read past the end.
    bytes_.reset(new std::uint8_t[size_]);
    std::memcpy(bytes_.get(), source.data(), size_);
    const std::uint8_t* position = bytes_.get();
    ::testing::internal::CaptureStderr();  // the missing close is logged
    root_ = packed_node_t::read(position, bytes_.get() + size_, false);
    ::testing::internal::GetCapturedStderr();
  }
  // The reference points into root_, so it must not be used after the Scalar is gone. Calls on a
  // temporary Scalar work because it lives until the end of the full expression.
  const packed_node_t& operator*() const { return root_.array()->at(0); }
  const packed_node_t* operator->() const { return &root_.array()->at(0); }

 private:
  std::size_t size_ = 0;
  // Declared before root_, so the bytes are freed only after the tree read from them is destroyed.
  std::unique_ptr<std::uint8_t[]> bytes_;
  packed_node_t root_;
};

// Spells a float low byte first: 2.75f has the bits 40300000 and gives "00 00 30 40". The shifts
// make the result independent of the host's byte order.
std::string FloatBytes(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", bits & 0xFF, bits >> 8 & 0xFF, bits >> 16 & 0xFF,
                bits >> 24);
  return text;
}

TEST(PackedValueConvert, IntegerAccessorsFollowTypeAndSizeCode) {
  struct Case {
    const char* bytes;
    std::int32_t as_int;
    bool int_ok;
    std::uint32_t as_uint;
    std::int64_t int64;
    std::uint64_t uint64;
  };
  // The low digit of the first byte is the type (4 signed, 5 unsigned) and the high digit the size
  // code: 0 has no payload, and 1 to 4 mean 1, 2, 4 and 8 bytes. So 24 2C 01 is 0x012C = 300. A
  // wide integer is narrowed to its low 32 bits, but a number in text is clamped: eleven nines
  // give INT32_MAX.
  const Case cases[] = {
      {"04", 0, true, 0, 0, 0},
      {"14 FF", -1, true, 4294967295u, -1, 18446744073709551615ull},
      {"15 FF", 255, true, 255, 255, 255},
      {"24 2C 01", 300, true, 300, 300, 300},
      {"34 00 00 00 80", INT32_MIN, true, 2147483648u, INT32_MIN, 18446744071562067968ull},
      {"35 00 00 00 80", INT32_MIN, true, 2147483648u, 2147483648, 2147483648u},
      {"44 00 00 00 00 01 00 00 00", 0, true, 0, 4294967296, 4294967296},  // integers keep low bits
      {"45 FF FF FF FF FF FF FF FF", -1, true, 4294967295u, -1, 18446744073709551615ull},
      {"54 01", 0, false, 0, 0, 0},            // size code 5 is never convertible
      {"34 01 02", 0, false, 0, 0, 0},         // payload past the end of the range
      {"03", 0, false, 0, 0, 0},               // booleans are no numbers
      {"01", 0, false, 0, 0, 0},
      {"1A 01 05", 0, false, 0, 0, 0},         // nor are binaries
      {"17 02 31 32", 12, false, 12, 12, 12},  // text gives its number, never ok
      {"17 07 20 2D 34 32 61 62 63", -42, false, static_cast<std::uint32_t>(-42), -42,
       static_cast<std::uint64_t>(-42)},
      {"17 0B 39 39 39 39 39 39 39 39 39 39 39", INT32_MAX, false, INT32_MAX, 99999999999, 99999999999},
      {"17 03 61 62 63", 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Scalar value(c.bytes);
    EXPECT_EQ(value->as_int().value, c.as_int) << c.bytes;
    EXPECT_EQ(value->as_int().ok, c.int_ok) << c.bytes;
    EXPECT_EQ(value->as_uint().value, c.as_uint) << c.bytes;
    EXPECT_EQ(value->as_uint().ok, c.int_ok) << c.bytes;
    EXPECT_EQ(value->int64_value(), c.int64) << c.bytes;
    EXPECT_EQ(value->uint64_value(), c.uint64) << c.bytes;
    // The default depends on ok and not on the value, so the text "12" gives 5 here although
    // as_int() reports 12.
    EXPECT_EQ(value->as_int_or(5), c.int_ok ? c.as_int : 5) << c.bytes;
  }
}

TEST(PackedValueConvert, RealsConvertToIntegersByTruncation) {
  // The temporary string lives until the end of the statement, and the constructor has copied its
  // bytes by then.
  EXPECT_EQ(Scalar(("36 " + FloatBytes(2.75f)).c_str())->as_int().value, 2);
  EXPECT_TRUE(Scalar(("36 " + FloatBytes(2.75f)).c_str())->as_int().ok);
  EXPECT_EQ(Scalar(("36 " + FloatBytes(-2.75f)).c_str())->as_int().value, -2);
  EXPECT_FLOAT_EQ(Scalar("24 2C 01")->as_float().value, 300.0f);
  EXPECT_TRUE(Scalar("24 2C 01")->as_float().ok);
  EXPECT_DOUBLE_EQ(Scalar("46 9A 99 99 99 99 99 B9 3F")->double_value(), 0.1);
  EXPECT_EQ(Scalar("06")->double_value(), 0.0);
  EXPECT_TRUE(Scalar("06")->as_float().ok);
  EXPECT_FALSE(Scalar("16 00")->as_float().ok) << "reals have size codes 0, 3 and 4 only";
  EXPECT_FALSE(Scalar("36 00 00")->as_float().ok);
  // Out of range and NaN give the x86 "integer indefinite" value, never undefined behaviour.
  EXPECT_EQ(Scalar("46 00 00 00 00 00 00 F0 7F")->as_int().value, INT32_MIN);        // infinity
  EXPECT_EQ(Scalar("46 00 00 00 00 00 00 F8 7F")->int64_value(), INT64_MIN);          // NaN
  // 3e9 is exact as a float and too large for a signed 32-bit integer, so this fails if the
  // unsigned conversion goes through the signed one.
  EXPECT_EQ(Scalar(("36 " + FloatBytes(3e9f)).c_str())->as_uint().value, 3000000000u);
  EXPECT_TRUE(std::isinf(Scalar("46 00 00 00 00 00 00 F0 47")->as_float().value)) << "2^128 overflows float";
  // These bytes are the text "1.5e2". Its number is delivered as 150, but ok stays false as for
  // integers in text.
  EXPECT_EQ(Scalar("17 05 31 2E 35 65 32")->as_float().value, 150.0f);
  EXPECT_FALSE(Scalar("17 05 31 2E 35 65 32")->as_float().ok);
  EXPECT_DOUBLE_EQ(Scalar("17 01 78")->as_double_or(1.5), 1.5);
}

TEST(PackedValueConvert, AbsentNodesGiveDefaults) {
  // A default-built node reports type -1 and fails conversions, and a container, tested below,
  // likewise yields the caller's default for scalar requests.
  const packed_node_t empty;
  EXPECT_FALSE(empty.as_int().ok);
  EXPECT_EQ(empty.as_int_or(7), 7);
  EXPECT_EQ(empty.type(), -1);
  EXPECT_FALSE(empty.as_string().ok);
  EXPECT_EQ(empty.as_binary().first, nullptr);

  const auto bytes = Hex("08 80");
  const std::uint8_t* position = bytes.data();
  const packed_node_t array = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  EXPECT_DOUBLE_EQ(array.as_double_or(1.5), 1.5);
  EXPECT_TRUE(array.as_bool_or(true));
  EXPECT_FALSE(array.is_string());
}

TEST(PackedValueConvert, BooleanConversion) {
  struct Case {
    std::string bytes;
    bool value;
    bool ok;
  };
  // Numbers are true when nonzero, judged over the full width: 2^32 counts as true although its
  // low 32 bits are zero. Text and binaries that hold bytes give true with ok false, whatever
  // those bytes say.
  const Case cases[] = {
      {"02", false, true},
      {"03", true, true},
      {"04", false, true},
      {"14 00", false, true},
      {"25 00 01", true, true},
      {"44 00 00 00 00 01 00 00 00", true, true},  // only the high half is set
      {"24 01", false, false},                     // payload past the end
      {"06", false, true},
      {"36 " + FloatBytes(0.0f), false, true},
      {"36 00 00 C0 7F", true, true},              // NaN counts as true
      {"56 00", false, false},
      {"07", false, false},
      {"17 05 66 61 6C 73 65", true, false},       // the text "false" is a non-empty string
      {"1A 01 00", true, false},
      {"01", false, false},
      {"0C", false, false},
  };
  for (const Case& c : cases) {
    const Scalar value(c.bytes.c_str());
    EXPECT_EQ(value->as_bool().value, c.value) << c.bytes;
    EXPECT_EQ(value->as_bool().ok, c.ok) << c.bytes;
    // The default passed is the opposite of the listed value, so using it by mistake, or failing
    // to use it, changes the result.
    EXPECT_EQ(value->as_bool_or(!c.value), c.ok ? c.value : !c.value) << c.bytes;
  }
  // The table bytes hold one entry, "a", between an opening and a closing 00, and 0B refers to
  // entry 0. Text from the table converts like inline text.
  EXPECT_TRUE(Scalar("0B", "00 01 61 00")->as_bool().value);
  EXPECT_FALSE(Scalar("0B", "00 01 61 00")->as_bool().ok);
}

TEST(PackedValueText, TextFormOfEachType) {
  struct Case {
    const char* bytes;
    const char* table;
    const char* text;
    bool ok;
  };
  // The text and the flag are separate results: a cut integer still gives "0" and a binary gives a
  // description, both with ok false. For table references, 0B is entry 0 and 1B 01 is entry 1,
  // here "bc". Reals take a short form, so 1000000.0 prints as 1e+06.
  const Case cases[] = {
      {"01", "", "null", true},
      {"02", "", "false", true},
      {"03", "", "true", true},
      {"04", "", "0", true},
      {"14 FF", "", "-1", true},
      {"15 FF", "", "255", true},
      {"34 FF FF FF FF", "", "-1", true},
      {"44 FF FF FF FF FF FF FF FF", "", "-1", true},
      {"45 FF FF FF FF FF FF FF FF", "", "18446744073709551615", true},
      {"24 01", "", "0", false},  // a field past the end reads as 0
      {"54 00", "", "", false},
      {"06", "", "0", true},
      {"36 00 00 C0 3F", "", "1.5", true},
      {"36 95 BF D6 33", "", "1e-07", true},
      {"46 9A 99 99 99 99 99 B9 3F", "", "0.1", true},
      {"46 00 00 00 00 80 84 2E 41", "", "1e+06", true},
      {"26 00 00", "", "", false},
      {"07", "", "", true},
      {"17 02 78 79", "", "xy", true},
      {"17 00", "", "", true},
      {"17 03 78 79", "", "", false},  // the text runs past the end
      {"1A 0A 00 00 00 00 00 00 00 00 00 00", "", "binary(size:10)", false},
      {"0A", "", "binary(size:0)", false},
      {"0C", "", "unknown", false},
      {"00", "", "unknown", false},
      {"0B", "00 01 61 02 62 63 00", "a", true},
      {"1B 01", "00 01 61 02 62 63 00", "bc", true},
      {"4B 01 00 00 00 00 00 00 00", "00 01 61 00", "a", false},  // wide indexes name entry 0
      {"1B 05", "00 01 61 01 62 01 63 00", "", false},
  };
  for (const Case& c : cases) {
    // Built before the capture below starts, because its constructor captures standard error
    // itself and googletest allows only one such capture at a time.
    const Scalar value(c.bytes, c.table);
    ::testing::internal::CaptureStderr();
    const auto text = value->as_string();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(text.value.to_std_string(), c.text) << c.bytes;
    EXPECT_EQ(text.ok, c.ok) << c.bytes;
  }
}

TEST(PackedValueText, ReferenceWithoutTableGivesNoText) {
  const Scalar value("0B");
  ::testing::internal::CaptureStderr();
  const auto text = value->as_string();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(text.ok);
  EXPECT_TRUE(text.value.empty());
  // The value is read without complaint; the log line captured here comes from as_string(), when
  // the index is looked up.
  EXPECT_THAT(log, ::testing::HasSubstr("out of range (0 entries)"));
}

TEST(PackedValueText, IsStringOnlyForInlineAndTableStrings) {
  EXPECT_TRUE(Scalar("07")->is_string());
  EXPECT_TRUE(Scalar("0B", "00 01 61 00")->is_string());
  EXPECT_FALSE(Scalar("1A 00")->is_string());
  EXPECT_FALSE(Scalar("14 01")->is_string());
}

TEST(PackedValueBinary, RangeChecksLengthAgainstTheEnd) {
  const Scalar three("1A 03 41 42 43");
  const packed_byte_range_t range = three->binary_range();
  ASSERT_TRUE(range.ok);
  EXPECT_EQ(std::string(range.first, range.last), "ABC");
  EXPECT_EQ(three->as_binary().second - three->as_binary().first, 3);

  // The Scalar is gone after this statement, so the range may be tested for null but not read
  // through.
  const packed_byte_range_t cut = Scalar("1A 05 41 42 43")->binary_range();
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.first, nullptr);
  EXPECT_EQ(Scalar("1A 05 41 42 43")->as_binary().first, nullptr);

  const packed_byte_range_t empty = Scalar("0A")->binary_range();
  EXPECT_TRUE(empty.ok);
  // An empty binary is valid and still has a null start, so ok, and not the pointer, tells it from
  // a failed read.
  EXPECT_EQ(empty.first, nullptr);

  EXPECT_FALSE(Scalar("3A 03 00")->binary_range().ok) << "the length field itself is cut";
  EXPECT_FALSE(Scalar("5A 00")->binary_range().ok) << "size code 5 is never a length";
  EXPECT_FALSE(Scalar("17 01 41")->binary_range().ok) << "strings are no binaries";
}

TEST(PackedNodeDump, WorkedExampleInEitherMemberOrder) {
  // Reads as an object: key "a" with 14 01, key "b" with the array 08 holding 03 (true) and the
  // text "xy", then one 80 to close the array and one for the object.
  const auto bytes = Hex("09 17 01 61 14 01 17 01 62 08 03 17 02 78 79 80 80");
  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  std::ostringstream text;
  root.dump(text);
  EXPECT_THAT(text.str(), ::testing::AnyOf("{\"a\":1,\"b\":[true,\"xy\"]}", "{\"b\":[true,\"xy\"],\"a\":1}"));
}

TEST(PackedNodeDump, EveryScalarKind) {
  struct Case {
    const char* bytes;
    const char* dump;
  };
  // Unreadable elements show up as words and do not stop the dump. In the row 08 1A 09 41 80 the
  // binary claims nine bytes and two are left, so the final 80 counts as its payload, the array
  // stays unclosed, and the binary is shown with size 0.
  const Case cases[] = {
      {"09 17 01 6B 1A 04 00 01 02 03 80", "{\"k\":(binary:4)}"},
      {"08 01 02 03 14 FF 45 FF FF FF FF FF FF FF FF 36 00 00 00 3F 17 02 78 79 80",
       "[null,false,true,-1,18446744073709551615,0.5,\"xy\"]"},
      {"00 02 69 64 00 08 0B 00 0C 1F 80", "[\"id\",(unknown),(error),(error)]"},
      {"08 1A 09 41 80", "[(binary:0)]"},  // a binary running past the end
      {"09 17 02 82 A0 17 02 82 A2 80", "{\"\x82\xA0\":\"\x82\xA2\"}"},  // code page 932 as it is
  };
  for (const Case& c : cases) {
    const auto bytes = Hex(c.bytes);
    const std::uint8_t* position = bytes.data();
    ::testing::internal::CaptureStderr();
    const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    ::testing::internal::GetCapturedStderr();
    std::ostringstream text;
    root.dump(text);
    EXPECT_EQ(text.str(), c.dump) << c.bytes;
  }
  std::ostringstream empty;
  packed_node_t().dump(empty);
  EXPECT_EQ(empty.str(), "(empty)");
}

}  // namespace
