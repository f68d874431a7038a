/*
 * Pins the exact bytes the array and object writers produce, and what the readers return for
 * members of the wrong type or for absent ones. Writer tests compare the finished bytes as hex
 * text; reader tests write a tree, parse it back and query its nodes. The byte vector stays in
 * scope as long as the parsed tree does.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

using velkor::tree_array_writer_t;
using velkor::tree_object_writer_t;

// The first byte gets no leading space, so {08, 80} becomes "08 80". The buffer just fits a space,
// two digits and the terminator.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char buffer[4];
  for (const std::uint8_t byte : bytes) {
    std::snprintf(buffer, sizeof buffer, text.empty() ? "%02X" : " %02X", byte);
    text += buffer;
  }
  return text;
}

packed_node_t Parse(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* position = bytes.data();
  return packed_node_t::read(position, bytes.data() + bytes.size(), false);
}

TEST(PackedMemberWriters, MemberUint64AndRealRanges) {
  tree_object_writer_t object;
  // 2^40 needs the eight-byte form 45, low byte first, so its single 01 is the sixth byte; 7 fits
  // the one-byte form 15.
  object.write_member_uint64(velkor::string_t("k"), 1ull << 40);
  object.write_member_uint64(velkor::string_t("s"), 7);
  EXPECT_EQ(Hex(object.finish()), "09 17 01 6B 45 00 00 00 00 00 01 00 00 17 01 73 15 07 80");

  struct Entry {
    int id;
    double real;
  };
  // Each real takes a short exact form: 2.0 becomes the integer 14 02, 0.5 a four-byte float, 0.1
  // a double because a float would change it, and 2^40 an eight-byte integer.
  const std::list<Entry> entries = {{1, 2.0}, {2, 0.5}, {3, 0.1}, {4, 1099511627776.0}};
  tree_array_writer_t array;
  array.write_real_range(entries, [](const Entry& entry) { return entry.real; });
  EXPECT_EQ(Hex(array.finish()),
            "08 14 02 36 00 00 00 3F 46 9A 99 99 99 99 99 B9 3F 44 00 00 00 00 00 01 00 00 80");

  tree_array_writer_t reals;
  const double half = 0.5;
  const float minus_three = -3.0f;
  reals.write_real_at(&half);
  reals.write_float_at(&minus_three);
  EXPECT_EQ(Hex(reals.finish()), "08 36 00 00 00 3F 14 FD 80");
}

TEST(PackedMemberReaders, Int64ReadingWithDefault) {
  tree_array_writer_t writer;
  writer.put_string("123");
  writer.write_uint64(0xFFFFFFFFFFFFFFFEull);
  writer.write_double(-2.75);
  writer.write_null();
  const std::vector<std::uint8_t> bytes = writer.finish();
  const packed_node_t root = Parse(bytes);
  const auto& elements = *root.array();
  // Text is parsed as a number here, so "123" gives 123 and not the default; null and an absent
  // node give 9.
  EXPECT_EQ(elements[0].as_int64_or(9), 123);
  EXPECT_EQ(elements[1].as_int64_or(9), -2) << "unsigned bits kept";
  EXPECT_EQ(elements[2].as_int64_or(9), -2) << "reals truncate";
  EXPECT_EQ(elements[3].as_int64_or(9), 9);
  EXPECT_EQ(packed_node_t().as_int64_or(9), 9) << "absent element";
}

TEST(PackedMemberReaders, ArrayAndBinaryMembers) {
  tree_object_writer_t writer;
  // The nested writers get no finish call; their braces end them before the parent writes its next
  // key.
  writer.put_string("list");
  { auto list = tree_array_writer_t::open_nested(writer); list.write_int(1); }
  writer.put_string("object");
  { auto object = tree_object_writer_t::open_nested(writer); }
  writer.put_string("bytes");
  const std::uint8_t payload[] = {1, 2, 3};
  writer.put_binary(payload, payload + 3);
  writer.put_string("number");
  writer.write_int(5);
  const std::vector<std::uint8_t> bytes = writer.finish();
  const packed_node_t root = Parse(bytes);

  ASSERT_NE(root.find_array_member("list"), nullptr);
  EXPECT_EQ(root.find_array_member("list")->array()->size(), 1u);
  // An object, a number and a missing key all give null, so one null check covers both a wrong
  // type and an absent member.
  EXPECT_EQ(root.find_array_member("object"), nullptr);
  EXPECT_EQ(root.find_array_member("number"), nullptr);
  EXPECT_EQ(root.find_array_member("missing"), nullptr);

  const auto [first, last] = root.find_binary_member("bytes");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(first, last), std::vector<std::uint8_t>({1, 2, 3}));
  EXPECT_EQ(root.find_binary_member("number").first, nullptr);
  EXPECT_EQ(root.find_binary_member("missing").first, nullptr);
  EXPECT_EQ(root.find_binary_member("list").first, nullptr);
}

}  // namespace
