/*
 * Checks the packed tree writer against exact bytes, then reads its trees back through
 * packed_node_t. Tests write values through a root writer, and finish or finish_append turns them
 * into bytes, compared as hex text or handed to the reader. A nested writer closes its container
 * when it goes out of scope, so the inner braces decide when the parent may be written again and
 * must end before the root is finished. Further tests cover string tables, where repeated strings
 * become indexes, and the buffers that root writers share over time. The allocation tests
 * therefore write a warm-up tree first and start counting afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/counting/allocation_counter.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

using velkor::tree_array_writer_t;
using velkor::tree_object_writer_t;
using velkor::tree_writer_t;

// Bytes are parted by single spaces with none at either end, so each byte but the first takes
// three characters. ValueBytes and the substr checks count on that width.
std::string HexOf(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Room for the longest piece: a space, two hex digits and the closing zero.
  char digits[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", byte);
    text += digits;
  }
  return text;
}

// Each byte is preceded by a space, so the result can be added straight after a header in HexOf's
// form: "17 02" + Repeat("79", 2) gives "17 02 79 79".
std::string Repeat(const char* hex_byte, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) (text += ' ') += hex_byte;
  return text;
}

// The bytes of one value written into a root array, without the array's 08 and 80.
std::string ValueBytes(const std::function<void(tree_writer_t&)>& write) {
  // The write callback must put at least one value into the root and close whatever it opens,
  // since finish runs right after it.
  tree_array_writer_t root;
  write(root);
  const std::string all = HexOf(root.finish());
  // Cuts "08 " from the front and " 80" from the back, three characters each. For int 300, "08 24
  // 2C 01 80" has 14 characters, and the 8 from position 3 are "24 2C 01".
  return all.substr(3, all.size() - 6);
}

TEST(PackedWriter, NumbersTakeTheSmallestSizeCode) {
  struct Case {
    const char* name;
    std::function<void(tree_writer_t&)> write;
    std::string bytes;
  };
  // The low hex digit of a header gives the kind (4 int, 5 uint, 6 real) and the high one the
  // width: 0 for a bare zero, then 1, 2, 3, 4 for 1, 2, 4, 8 bytes, lowest byte first. So 300, or
  // 0x012C, becomes 24 2C 01. Whole reals turn into ints, which drops the sign of -0.0. A double
  // of 3e9 becomes an 8-byte int, while a float of 3e9 stays a 4-byte real. 2^63 is one past the
  // int64 range and so stays real, but -2^63 still fits.
  const Case cases[] = {
      {"int 0", [](tree_writer_t& w) { w.write_int(0); }, "04"},
      {"int -1", [](tree_writer_t& w) { w.write_int(-1); }, "14 FF"},
      {"int 127", [](tree_writer_t& w) { w.write_int(127); }, "14 7F"},
      {"int -128", [](tree_writer_t& w) { w.write_int(-128); }, "14 80"},
      {"int 128", [](tree_writer_t& w) { w.write_int(128); }, "24 80 00"},
      {"int -129", [](tree_writer_t& w) { w.write_int(-129); }, "24 7F FF"},
      {"int 300", [](tree_writer_t& w) { w.write_int(300); }, "24 2C 01"},
      {"int 32767", [](tree_writer_t& w) { w.write_int(32767); }, "24 FF 7F"},
      {"int 32768", [](tree_writer_t& w) { w.write_int(32768); }, "34 00 80 00 00"},
      {"int -32769", [](tree_writer_t& w) { w.write_int(-32769); }, "34 FF 7F FF FF"},
      {"int min", [](tree_writer_t& w) { w.write_int(INT32_MIN); }, "34 00 00 00 80"},
      {"uint 0", [](tree_writer_t& w) { w.write_uint(0); }, "05"},
      {"uint 255", [](tree_writer_t& w) { w.write_uint(255); }, "15 FF"},
      {"uint 256", [](tree_writer_t& w) { w.write_uint(256); }, "25 00 01"},
      {"uint 65535", [](tree_writer_t& w) { w.write_uint(65535); }, "25 FF FF"},
      {"uint 70000", [](tree_writer_t& w) { w.write_uint(70000); }, "35 70 11 01 00"},
      {"uint max", [](tree_writer_t& w) { w.write_uint(UINT32_MAX); }, "35 FF FF FF FF"},
      {"int64 2^32", [](tree_writer_t& w) { w.write_int64(4294967296); }, "44 00 00 00 00 01 00 00 00"},
      {"int64 -5", [](tree_writer_t& w) { w.write_int64(-5); }, "14 FB"},
      {"int64 -2^31-1", [](tree_writer_t& w) { w.write_int64(-2147483649ll); }, "44 FF FF FF 7F FF FF FF FF"},
      {"int64 2^31", [](tree_writer_t& w) { w.write_int64(2147483648ll); }, "44 00 00 00 80 00 00 00 00"},
      {"uint64 2^32-1", [](tree_writer_t& w) { w.write_uint64(4294967295ull); }, "35 FF FF FF FF"},
      {"uint64 2^32", [](tree_writer_t& w) { w.write_uint64(4294967296ull); }, "45 00 00 00 00 01 00 00 00"},
      {"int at", [](tree_writer_t& w) { const std::int32_t v = 2; w.write_int_at(&v); }, "14 02"},
      {"uint at", [](tree_writer_t& w) { const std::uint32_t v = 2; w.write_uint_at(&v); }, "15 02"},
      {"uint64 at", [](tree_writer_t& w) { const std::uint64_t v = 1ull << 40; w.write_uint64_at(&v); },
       "45 00 00 00 00 00 01 00 00"},
      {"double 1.0", [](tree_writer_t& w) { w.write_double(1.0); }, "14 01"},
      {"double 0.5", [](tree_writer_t& w) { w.write_double(0.5); }, "36 00 00 00 3F"},
      {"double 0.1", [](tree_writer_t& w) { w.write_double(0.1); }, "46 9A 99 99 99 99 99 B9 3F"},
      {"double -0.0", [](tree_writer_t& w) { w.write_double(-0.0); }, "04"},
      {"double 3e9", [](tree_writer_t& w) { w.write_double(3e9); }, "44 00 5E D0 B2 00 00 00 00"},
      {"double 2^63", [](tree_writer_t& w) { w.write_double(9223372036854775808.0); }, "36 00 00 00 5F"},
      {"double -2^63", [](tree_writer_t& w) { w.write_double(-9223372036854775808.0); },
       "44 00 00 00 00 00 00 00 80"},
      {"double NaN", [](tree_writer_t& w) { w.write_double(std::numeric_limits<double>::quiet_NaN()); },
       "36 00 00 C0 7F"},
      {"double inf", [](tree_writer_t& w) { w.write_double(-std::numeric_limits<double>::infinity()); },
       "36 00 00 80 FF"},
      {"double 1e300", [](tree_writer_t& w) { w.write_double(1e300); }, "46 9C 75 00 88 3C E4 37 7E"},
      {"double FLT_MAX", [](tree_writer_t& w) { w.write_double(FLT_MAX); }, "36 FF FF 7F 7F"},
      {"float -0.0", [](tree_writer_t& w) { w.write_float(-0.0f); }, "04"},
      {"float 2.0", [](tree_writer_t& w) { w.write_float(2.0f); }, "14 02"},
      {"float 2.5", [](tree_writer_t& w) { w.write_float(2.5f); }, "36 00 00 20 40"},
      {"float 3e9", [](tree_writer_t& w) { w.write_float(3e9f); }, "36 5E D0 32 4F"},
      {"float -2^31", [](tree_writer_t& w) { w.write_float(-2147483648.0f); }, "34 00 00 00 80"},
      {"float NaN", [](tree_writer_t& w) { w.write_float(std::numeric_limits<float>::quiet_NaN()); },
       "36 00 00 C0 7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueBytes(c.write), c.bytes) << c.name;
}

TEST(PackedWriter, StringsAndBinariesCarryTheSmallestLength) {
  // These strings outlive the loop below, as the lambdas that use them capture by reference.
  const std::string long_text(300, 'x');
  const std::string text255(255, 'y');
  const std::string text256(256, 'z');
  const std::uint8_t data[] = {0x41, 0x42, 0x43};
  struct Case {
    const char* name;
    std::function<void(tree_writer_t&)> write;
    std::string bytes;
  };
  // The header's high digit gives the width of the length that follows: 255 fits one byte (17 FF),
  // 256 needs two (27 00 01). Empty or null input is a bare header without a length. Without a
  // given length the text ends at its first zero; with one, the bytes behind a zero count too, as
  // in "a\0b" with 3.
  const Case cases[] = {
      {"empty", [](tree_writer_t& w) { w.put_string(""); }, "07"},
      {"null text", [](tree_writer_t& w) { w.put_string(nullptr); }, "07"},
      {"xy", [](tree_writer_t& w) { w.put_string("xy"); }, "17 02 78 79"},
      {"length given", [](tree_writer_t& w) { w.put_string("xyz", 2); }, "17 02 78 79"},
      {"embedded zero", [](tree_writer_t& w) { w.put_string("a\0b", 3); }, "17 03 61 00 62"},
      {"255 bytes", [&](tree_writer_t& w) { w.put_string(text255.c_str()); }, "17 FF" + Repeat("79", 255)},
      {"256 bytes", [&](tree_writer_t& w) { w.put_string(text256.c_str()); }, "27 00 01" + Repeat("7A", 256)},
      {"300 bytes", [&](tree_writer_t& w) { w.put_string(long_text.c_str()); }, "27 2C 01" + Repeat("78", 300)},
      {"shared string", [](tree_writer_t& w) { w.put_string(velkor::basic_string_t<char>("ab")); }, "17 02 61 62"},
      {"binary 0", [&](tree_writer_t& w) { w.put_binary(data, data); }, "0A"},
      {"binary null", [](tree_writer_t& w) { w.put_binary(nullptr, nullptr); }, "0A"},
      {"binary 3", [&](tree_writer_t& w) { w.put_binary(data, data + 3); }, "1A 03 41 42 43"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueBytes(c.write), c.bytes) << c.name;

  // One step past the two-byte lengths: 70000 is 0x00011170, so the length takes four bytes, 70 11
  // 01 00. The first 14 characters of the text are the header and that length; the content is not
  // compared.
  std::vector<std::uint8_t> big(70000, 0xEE);
  const std::string bytes = ValueBytes([&](tree_writer_t& w) { w.put_binary(big.data(), big.data() + big.size()); });
  EXPECT_EQ(bytes.substr(0, 14), "3A 70 11 01 00");
}

TEST(PackedWriter, ContainersCloseAndMergeWithTheNextHeader) {
  {
    // With nothing written, the root still has its opening and closing byte.
    tree_array_writer_t root;
    EXPECT_EQ(HexOf(root.finish()), "08 80");
  }
  {
    tree_object_writer_t root;
    // In an object, keys and values are written in turn, the key by put_string like any other
    // string.
    root.put_string("a");
    { auto list = tree_array_writer_t::open_nested(root); list.write_int(1); }
    // The list closed just before, and its close is folded into this header as the high bit: 17
    // becomes 97, and no separate 80 appears between them.
    root.put_string("b");
    root.write_null();
    EXPECT_EQ(HexOf(root.finish()), "09 17 01 61 08 14 01 97 01 62 01 80");
  }
  {
    // The inner close has no header after it to merge with, so it is written as its own 80 ahead
    // of the root's.
    tree_array_writer_t root;
    { auto inner = tree_array_writer_t::open_nested(root); inner.write_bool(true); }
    EXPECT_EQ(HexOf(root.finish()), "08 08 03 80 80") << "a close never merges with a close";
  }
  {
    // The worked example of the format.
    tree_object_writer_t root;
    root.put_string("a");
    root.write_int(1);
    root.put_string("b");
    {
      // The list ends with its scope, before the root finishes. Its close and the root's make up
      // the final 80 80.
      auto list = tree_array_writer_t::open_nested(root);
      list.write_bool(true);
      list.put_string("xy");
    }
    EXPECT_EQ(HexOf(root.finish()), "09 17 01 61 14 01 17 01 62 08 03 17 02 78 79 80 80");
  }
  {
    tree_array_writer_t root;
    // Leaves a just closed array in front of whatever next writes, so each call shows one kind of
    // header taking the close: null 01 becomes 81, false 82, true 83.
    const auto nested = [&](const std::function<void(tree_writer_t&)>& next) {
      { auto inner = tree_array_writer_t::open_nested(root); }
      next(root);
    };
    nested([](tree_writer_t& w) { w.write_null(); });
    nested([](tree_writer_t& w) { w.write_bool(false); });
    nested([](tree_writer_t& w) { w.write_bool(true); });
    // The named writer lives to the end of the lambda, then closes. Its own header takes the
    // earlier close (88), and its close waits in turn for the next nested array, whose header
    // becomes 88 as well.
    nested([](tree_writer_t& w) { auto a = tree_array_writer_t::open_nested(w); });
    nested([](tree_writer_t& w) { auto o = tree_object_writer_t::open_nested(w); });
    EXPECT_EQ(HexOf(root.finish()), "08 08 81 08 82 08 83 08 88 88 89 80 80");
  }
}

TEST(PackedWriter, FinishAppendKeepsTheCallersBytes) {
  std::vector<std::uint8_t> out = {0xAA};
  {
    tree_array_writer_t root;
    root.write_int(1);
    // Appends behind the AA already there, and leaves the writer's own buffer empty.
    root.finish_append(out);
    EXPECT_TRUE(root.buffer().bytes.empty());
  }
  EXPECT_EQ(HexOf(out), "AA 08 14 01 80");

  std::vector<std::uint8_t> empty;
  // Passing true turns the string table on. The table goes ahead of the tree: 00 opens it, each
  // string follows as a length byte and its text (01 6B for "k"), and a length of 00 ends it. The
  // key is then 0B, index 0 without index bytes.
  tree_object_writer_t root(true);
  root.put_string("k");
  root.write_int(2);
  root.finish_append(empty);
  EXPECT_EQ(HexOf(empty), "00 01 6B 00 09 0B 14 02 80");
}

// Root writers keep their buffers from one tree to the next: whatever a tree left behind (bytes of
// a tree given up half-written, a close waiting to merge, a string table) must not reach the next.
TEST(PackedWriter, ATreeWrittenAfterAnotherHoldsOnlyItsOwnBytes) {
  // A way to leave a root writer behind, either finished or simply dropped, before a new one
  // starts.
  struct Leftover {
    const char* name;
    std::function<void()> write;
  };
  const Leftover leftovers[] = {
      {"given up with containers open",
       [] {
         tree_object_writer_t root;
         root.put_string("open");
         // Destroyed before the root, as locals go in reverse order; the root is then dropped
         // without finish.
         auto list = tree_array_writer_t::open_nested(root);
         list.write_int(300);
       }},
      {"given up with a string table",
       [] {
         tree_array_writer_t root(true);
         root.put_string("shared");
         root.put_string("other");
       }},
      {"finished with its close pending",
       [] {
         tree_array_writer_t root;
         { auto inner = tree_array_writer_t::open_nested(root); }
         root.write_int(7);
         (void)root.finish();
       }},
      {"finished with a string table",
       [] {
         tree_object_writer_t root(true);
         root.put_string("k");
         root.write_int(2);
         (void)root.finish();
       }},
  };
  for (const Leftover& leftover : leftovers) {
    SCOPED_TRACE(leftover.name);
    // Run twice so that the leftover tree itself also starts after one of its own kind.
    for (int round = 0; round < 2; ++round) leftover.write();
    tree_array_writer_t plain;
    plain.write_int(1);
    EXPECT_EQ(HexOf(plain.finish()), "08 14 01 80");

    // Left behind anew, because the plain tree has been written since. The pooled tree then
    // follows directly: an entry surviving in the table would show up in its bytes or move "j"
    // away from index 0.
    leftover.write();
    tree_object_writer_t pooled(true);
    pooled.put_string("j");
    pooled.write_int(2);
    EXPECT_EQ(HexOf(pooled.finish()), "00 01 6A 00 09 0B 14 02 80");
  }
}

// The suspend save writes the same trees after every command: written again, a tree asks the heap
// for nothing but the vector it is handed out in.
TEST(PackedWriter, ATreeWrittenAgainAllocatesOnlyItsResult) {
  // Mixes repeated keys, two texts and ints of several widths: 0 is a bare header, 1000 to 32000
  // take two bytes, and from 33000 on four.
  const auto write = [](tree_writer_t& root) {
    for (int i = 0; i < 200; ++i) {
      auto entry = tree_object_writer_t::open_nested(root);
      entry.put_string("serial");
      entry.write_int(i * 1000);
      entry.put_string(i % 2 == 0 ? "even" : "odd");
    }
  };
  // The warm-up tree, in a scope of its own so that its writer is gone before the counted one is
  // made. It also gives the size to reserve for the second result.
  std::vector<std::uint8_t> first;
  {
    tree_array_writer_t root;
    write(root);
    root.finish_append(first);
  }
  std::vector<std::uint8_t> again;
  // With the room reserved in advance, finish_append has no reason to grow the result, and any
  // allocation counted comes from the writer.
  again.reserve(first.size());
  long allocations = 0;
  {
    // Declared ahead of the root, so that the writer's construction is counted too.
    const test_support::AllocationCount count;
    tree_array_writer_t root;
    write(root);
    root.finish_append(again);
    // Taken while the counter still exists; the checks follow outside its scope.
    allocations = count.count();
  }
  EXPECT_EQ(again, first);
  EXPECT_EQ(allocations, 0);

  // The same tree through finish, which returns a new vector: that vector is the single allocation
  // expected.
  const test_support::AllocationCount count;
  tree_array_writer_t root;
  write(root);
  EXPECT_EQ(root.finish(), first);
  EXPECT_EQ(count.count(), 1);
}

// A save section loaded with exactly its bytes, then written again after each change of a list
// that grows by an entry: its bytes double their room when short of it, as a vector does, so that
// four longer trees ask the heap twice, not four times, and hold what a fresh tree would.
TEST(PackedWriter, KeptBytesWrittenALittleLongerEachTimeGrowOnlyNowAndThen) {
  // Each int from 1 to 5 takes two bytes, so a tree of count entries is 2 * count + 2 bytes long,
  // with the root's 08 and 80.
  const auto write = [](tree_array_writer_t& root, int count) {
    for (int i = 1; i <= count; ++i) root.write_int(i);
  };
  {
    tree_array_writer_t longest;  // the kept writer's own buffer reaches its size
    write(longest, 5);
    (void)longest.finish();
  }
  std::vector<std::uint8_t> loaded;
  {
    tree_array_writer_t root;
    write(root, 1);
    loaded = root.finish();
  }
  std::vector<std::uint8_t> section;
  // Assigning to an empty vector takes just the room needed, whatever spare capacity finish left
  // in loaded. The growth steps below depend on this start, hence the assertion.
  section.assign(loaded.begin(), loaded.end());
  ASSERT_EQ(section.capacity(), section.size());
  for (int count = 2; count <= 5; ++count) {
    SCOPED_TRACE(count);
    std::vector<std::uint8_t> fresh;
    {
      tree_array_writer_t root;
      write(root, count);
      fresh = root.finish();
    }
    // Starts after the fresh tree is made, which would otherwise add its own allocations.
    const test_support::AllocationCount allocations;
    tree_array_writer_t root;
    write(root, count);
    // Clearing keeps the capacity, which is what lets the next append go without the heap.
    section.clear();
    root.finish_append(section);
    // The trees are 6, 8, 10 and 12 bytes long and the room starts at 4. Count 2 doubles it to 8,
    // which still holds count 3; count 4 needs 10 and doubles it to 16, which holds count 5.
    EXPECT_EQ(allocations.count(), count == 2 || count == 4 ? 1 : 0);
    EXPECT_EQ(section, fresh);
  }
}

TEST(PackedWriterPool, RepeatedShortStringsShareTableEntries) {
  {
    tree_array_writer_t root(true);
    for (int value = 1; value <= 2; ++value) {
      auto object = tree_object_writer_t::open_nested(root);
      object.put_string("id");
      object.write_int(value);
    }
    // The table holds "id" once, and both objects use 0B, index 0, as their key. The 89 is the
    // second object's header with the first one's close merged in.
    EXPECT_EQ(HexOf(root.finish()), "00 02 69 64 00 08 09 0B 14 01 89 0B 14 02 80 80");
    EXPECT_TRUE(root.buffer().pool->index.empty()) << "finishing empties the pool";
  }

  tree_array_writer_t list(true);
  list.put_string("id");
  list.put_string("id");
  list.put_string("");
  const std::string text256(256, 'q');
  list.put_string(text256.c_str());
  // The empty string and the one of 256 bytes stay in the tree as plain strings (07 and 27 00 01),
  // leaving "id" as the sole table entry.
  EXPECT_EQ(HexOf(list.finish()), "00 02 69 64 00 08 0B 0B 07 27 00 01" + Repeat("71", 256) + " 80");
}

TEST(PackedWriterPool, IndexesWidenPast255Entries) {
  tree_array_writer_t list(true);
  char name[8];
  // 257 different strings take the indexes 0 to 256, the last being the first index that no longer
  // fits one byte.
  for (int i = 0; i < 257; ++i) {
    std::snprintf(name, sizeof name, "s%d", i);
    list.put_string(name);
  }
  const std::vector<std::uint8_t> bytes = list.finish();
  const std::string hex = HexOf(bytes);
  // An index is written like a length, in the smallest width: 254 and 255 as 1B FE and 1B FF, 256
  // as 2B 00 01.
  EXPECT_THAT(hex, ::testing::EndsWith("1B FE 1B FF 2B 00 01 80"));

  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  ASSERT_TRUE(root.is_array());
  ASSERT_EQ(root.table()->size(), 257u);
  // Reading gives back the text behind the index, not the index, so this shows that the two-byte
  // index finds the right entry.
  EXPECT_EQ(root.array()->at(256).as_string().value.to_std_string(), "s256");
  EXPECT_TRUE(root.array()->at(256).as_string().ok);
}

// intern returns a string's index in the table, or -1 when the string has to be written in place.
// An entry's length is one byte and zero ends the table, so lengths 1 to 255 can be entered.
TEST(PackedWriterPool, InternRejectsEmptyAndLongStrings) {
  packed_string_pool_t pool;
  EXPECT_EQ(pool.intern(velkor::basic_string_t<char>()), -1);
  EXPECT_EQ(pool.intern(velkor::basic_string_t<char>(std::string(256, 'a'))), -1);
  EXPECT_EQ(pool.intern("b"), 0);
  EXPECT_EQ(pool.intern(velkor::basic_string_t<char>(std::string(255, 'a'))), 1);
  // Meeting a known string again returns its first index and adds no bytes, as the size below
  // confirms.
  EXPECT_EQ(pool.intern("b"), 0);
  // The opening 00, then a length byte and 1 character for "b", then a length byte and 255
  // characters. The ending zero is not in table_bytes at this point.
  EXPECT_EQ(pool.table_bytes.size(), 1u + 2u + 256u);
  EXPECT_EQ(pool.table_bytes[0], 0x00);
  EXPECT_GE(pool.table_bytes.capacity(), 4096u);
}

// Pairs that the string type's C-text equality calls equal although their bytes differ; the
// last two also share a hash (they differ only between its sampled bytes), so they always meet.
TEST(PackedWriterPool, StringsThatDifferInAnyByteKeepTheirOwnEntries) {
  // Explicit lengths keep the bytes behind a zero, which a plain literal would lose. The literals
  // are split after \0 because a following 6 would be read as part of the octal escape.
  const std::pair<std::string, std::string> pairs[] = {
      {"name", "name\x93"},                                                // a lone trailing lead byte
      {std::string("abc\x93\0""6789ab", 11), std::string("abc\0\0""6789ab", 11)},
      {std::string("key\0x1xxxxx", 11), std::string("key\0x2xxxxx", 11)},  // bytes behind a zero
  };
  for (const auto& [first, second] : pairs) {
    const velkor::string_t left(first), right(second);
    // Without this the pair would prove nothing, as any comparison would tell the two strings
    // apart.
    ASSERT_TRUE(left == right) << "the pair must show the string type's equality";
    packed_string_pool_t pool;
    EXPECT_EQ(pool.intern(left), 0);
    // A table that trusted the string type's equality would return 0 here and replace the second
    // string with the first.
    EXPECT_EQ(pool.intern(right), 1) << testing::PrintToString(second);

    // Uses both strings as keys of the root, then the second as key and the first as value inside
    // the nested object, so a mix-up of entries shows in either role.
    tree_object_writer_t root(true);
    root.put_string(left);
    root.write_int(1);
    root.put_string(right);
    {
      auto nested = tree_object_writer_t::open_nested(root);
      nested.put_string(right);
      nested.put_string(left);
    }
    const std::vector<std::uint8_t> bytes = root.finish();
    const std::uint8_t* position = bytes.data();
    bool complete = false;
    const packed_node_t tree = packed_node_t::read(position, bytes.data() + bytes.size(), false, &complete);
    ASSERT_TRUE(complete) << HexOf(bytes);
    // read moves position past what it consumed, so reaching the end means that no bytes are left
    // over.
    EXPECT_EQ(position, bytes.data() + bytes.size());
    ASSERT_EQ(tree.object()->size(), 2u);
    // A std::string key compares every byte, zeros included, so the two look-alike names stay
    // separate members here.
    std::map<std::string, const packed_node_t*> members;
    for (const auto& [key, member] : *tree.object()) members[key.to_std_string()] = &member;
    ASSERT_EQ(members.count(first), 1u);
    ASSERT_EQ(members.count(second), 1u);
    EXPECT_EQ(members[first]->as_int().value, 1);
    ASSERT_TRUE(members[second]->is_object());
    ASSERT_EQ(members[second]->object()->size(), 1u);
    const auto& [inner_key, inner_value] = *members[second]->object()->begin();
    EXPECT_EQ(inner_key.to_std_string(), second);
    EXPECT_EQ(inner_value.as_string().value.to_std_string(), first);
  }
}

// ---- round trips through the reader ----

struct RoundTrip {
  explicit RoundTrip(const std::function<void(tree_writer_t&)>& write, bool pool = false) {
    tree_array_writer_t root(pool);
    write(root);
    bytes = root.finish();
    const std::uint8_t* position = bytes.data();
    tree = packed_node_t::read(position, bytes.data() + bytes.size(), false, &complete);
    // How far the reader got; equal to bytes.size() when it used up the whole tree.
    consumed = static_cast<std::size_t>(position - bytes.data());
  }
  const packed_node_t& at(std::size_t i) const { return tree.array()->at(i); }

  std::vector<std::uint8_t> bytes;
  packed_node_t tree;
  bool complete = false;
  std::size_t consumed = 0;
};

TEST(PackedWriterRoundTrip, IntegersOfEverySizeCodeReadBack) {
  // Values on both sides of each change of width, so an error of one in a limit would show.
  const std::int64_t signed_values[] = {0, 1, -1, 127, -128, 128, -129, 32767, -32768, 32768, -32769,
                                        INT32_MAX, INT32_MIN, 4294967296, -2147483649ll, INT64_MAX, INT64_MIN};
  const std::uint64_t unsigned_values[] = {0, 1, 255, 256, 65535, 65536, UINT32_MAX, 4294967296ull, UINT64_MAX};
  const RoundTrip trip([&](tree_writer_t& w) {
    for (std::int64_t v : signed_values) w.write_int64(v);
    for (std::uint64_t v : unsigned_values) w.write_uint64(v);
  });
  ASSERT_TRUE(trip.complete);
  EXPECT_EQ(trip.consumed, trip.bytes.size());
  // Runs on through both loops, which must visit the values in the order they were written.
  std::size_t i = 0;
  for (std::int64_t v : signed_values) {
    const packed_node_t& node = trip.at(i++);
    EXPECT_EQ(node.type(), packed_int) << v;
    EXPECT_EQ(node.int64_value(), v);
    // Asking a wide value for 32 bits keeps its low half and still reports ok: 4294967296 reads as
    // 0, and INT64_MAX as -1.
    EXPECT_EQ(node.as_int().value, static_cast<std::int32_t>(v));
    EXPECT_TRUE(node.as_int().ok);
  }
  for (std::uint64_t v : unsigned_values) {
    const packed_node_t& node = trip.at(i++);
    // Unsigned values keep their kind however small they are: 1 comes back as packed_uint, not
    // packed_int.
    EXPECT_EQ(node.type(), packed_uint) << v;
    EXPECT_EQ(node.uint64_value(), v);
    EXPECT_EQ(node.as_uint().value, static_cast<std::uint32_t>(v));
  }
}

TEST(PackedWriterRoundTrip, RealsKeepTheirValue) {
  // Whole numbers such as -7.0 and 3e9 are stored as ints, so this also covers the reader's
  // conversion from int back to double.
  const double doubles[] = {0.0, 1.0, -7.0, 0.5, 0.1, -1e-300, 1e300, 3e9, 123456.789, FLT_MAX, FLT_MIN};
  const float floats[] = {0.25f, -1.5f, 3e9f, 1e-20f, 16777216.0f};
  const RoundTrip trip([&](tree_writer_t& w) {
    for (double v : doubles) w.write_double(v);
    for (float v : floats) w.write_float(v);
    // Kept out of the array because NaN is not equal to itself and needs isnan instead of a
    // comparison.
    w.write_double(std::numeric_limits<double>::infinity());
    w.write_double(std::numeric_limits<double>::quiet_NaN());
  });
  ASSERT_TRUE(trip.complete);
  std::size_t i = 0;
  for (double v : doubles) EXPECT_EQ(trip.at(i++).double_value(), v);
  for (float v : floats) {
    EXPECT_EQ(trip.at(i).as_float().value, v);
    // The index moves on here and not in the line above, as both checks look at the same node.
    EXPECT_TRUE(trip.at(i++).as_float().ok);
  }
  EXPECT_TRUE(std::isinf(trip.at(i++).double_value()));
  EXPECT_TRUE(std::isnan(trip.at(i++).double_value()));
}

TEST(PackedWriterRoundTrip, StringsBinariesAndNestingReadBack) {
  // Lengths at each change of the length's width: none, one byte up to 255, two up to 65535, then
  // four.
  const std::string lengths[] = {"", "a", std::string(255, 'b'), std::string(256, 'c'), std::string(65535, 'd'),
                                 std::string(65536, 'e')};
  // With the pool on, "a" and the 255-byte text go through the table while the others stay in
  // place; what is read must be the same either way.
  for (bool pool : {false, true}) {
    const RoundTrip trip(
        [&](tree_writer_t& w) {
          for (const std::string& text : lengths) {
            w.put_string(text.data(), static_cast<std::ptrdiff_t>(text.size()));
            w.put_binary(text.data(), text.data() + text.size());
          }
          auto object = tree_object_writer_t::open_nested(w);
          object.put_string("Key");
          {
            auto list = tree_array_writer_t::open_nested(object);
            list.write_null();
            // Destroyed before list, so the inner object closes first and the array after it.
            auto deeper = tree_object_writer_t::open_nested(list);
          }
          object.put_string("Key2");
          object.write_bool(false);
        },
        pool);
    ASSERT_TRUE(trip.complete) << pool;
    EXPECT_EQ(trip.consumed, trip.bytes.size());
    std::size_t i = 0;
    for (const std::string& text : lengths) {
      const auto string = trip.at(i++).as_string();
      EXPECT_TRUE(string.ok);
      EXPECT_EQ(string.value.to_std_string(), text);
      const auto range = trip.at(i++).binary_range();
      EXPECT_TRUE(range.ok);
      EXPECT_EQ(static_cast<std::size_t>(range.last - range.first), text.size());
    }
    // Twelve values, a string and a binary for each of the six lengths, come before the object, so
    // i is 12 here.
    const packed_node_t& object = trip.at(i);
    ASSERT_TRUE(object.is_object());
    ASSERT_NE(object.find("Key"), nullptr);
    ASSERT_TRUE(object.find("Key")->is_array());
    EXPECT_TRUE(object.find("Key")->array()->at(1).is_object());
    EXPECT_EQ(object.find("Key2")->as_bool().value, false);
    EXPECT_TRUE(object.find("Key2")->as_bool().ok);
  }
}

}  // namespace
