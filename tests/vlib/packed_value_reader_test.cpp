/*
 * Checks how a byte range becomes a tree: nesting, string tables, repeated keys, lower-cased keys,
 * copying, and damaged input. ReadTree copies the bytes into a block of exact size, reads them,
 * and keeps the root, the number of bytes consumed and the complete flag; tests then compare these
 * with a dump of the tree. In the damaged cases a read does not simply fail: it logs the reason
 * and may keep the members found so far. Tests that let nodes outlive their tree keep the source
 * bytes in scope.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

using ::testing::HasSubstr;

// Turns pairs of hex digits into bytes and skips spaces. A digit without a partner is dropped, so
// the tables must spell each byte with two digits.
std::vector<std::uint8_t> Hex(const char* text) {
  std::vector<std::uint8_t> bytes;
  unsigned value = 0;
  int digits = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ' ') continue;
    value = value << 4 | static_cast<unsigned>(*c <= '9' ? *c - '0' : (*c | 0x20) - 'a' + 10);
    if (++digits == 2) {
      bytes.push_back(static_cast<std::uint8_t>(value));
      value = 0;
      digits = 0;
    }
  }
  return bytes;
}

// The bytes live in a block of exactly their size, so that AddressSanitizer catches any read
// past the end of the range.
struct ReadTree {
  // An empty source still gets a one-byte block, so the start pointer is real, while size stays 0
  // and the range handed to the reader is empty.
  explicit ReadTree(const std::vector<std::uint8_t>& source, bool lower_keys = false)
      : size(source.size()), bytes(new std::uint8_t[source.size() + (source.empty() ? 1 : 0)]) {
    // Skipped for an empty source because data() may then be null, which memcpy does not accept
    // even for zero bytes.
    if (!source.empty()) std::memcpy(bytes.get(), source.data(), source.size());
    const std::uint8_t* position = bytes.get();
    // read() advances position to where it stopped, and the difference from the start of the block
    // becomes consumed.
    root = packed_node_t::read(position, bytes.get() + size, lower_keys, &complete);
    consumed = position - bytes.get();
  }

  std::string Dump() const {
    std::ostringstream text;
    root.dump(text);
    return text.str();
  }

  std::size_t size;
  // Must stay declared before root: members are destroyed in reverse order, so the tree goes
  // before its bytes.
  std::unique_ptr<std::uint8_t[]> bytes;
  packed_node_t root;
  std::ptrdiff_t consumed = 0;
  bool complete = false;
};

// Lets a comparison show an absent node as "(missing)" instead of crashing on a null pointer.
std::string Text(const packed_node_t* node) {
  if (node == nullptr) return "(missing)";
  return node->as_string().value.to_std_string();
}

TEST(PackedNodeRead, WorkedExampleBuildsNestedObjectAndArray) {
  const ReadTree tree(Hex("09 17 01 61 14 01 17 01 62 08 03 17 02 78 79 80 80"));
  ASSERT_TRUE(tree.root.is_object());
  EXPECT_TRUE(tree.complete);
  EXPECT_EQ(tree.consumed, 17);
  EXPECT_EQ(tree.root.object()->size(), 2u);
  const packed_node_t* a = tree.root.find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->as_int().value, 1);
  const packed_node_t* b = tree.root.find("b");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->is_array());
  ASSERT_EQ(b->array()->size(), 2u);
  EXPECT_EQ((*b->array())[0].type(), packed_true);
  EXPECT_EQ(Text(&(*b->array())[1]), "xy");
}

TEST(PackedNodeRead, MergedCloseEndsArrayAndStartsNextKey) {
  // 97 is the close bit 80 combined with the string type 17: it ends the array of "b" and at once
  // begins the key "c" of the object around it. That saves a byte, and 11 bytes are consumed in
  // all.
  const ReadTree tree(Hex("09 17 01 62 08 03 97 01 63 01 80"));
  ASSERT_TRUE(tree.root.is_object());
  EXPECT_TRUE(tree.complete);
  EXPECT_EQ(tree.consumed, 11);
  const packed_node_t* b = tree.root.find("b");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->is_array());
  EXPECT_EQ(b->array()->size(), 1u);
  const packed_node_t* c = tree.root.find("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type(), packed_null);
}

TEST(PackedNodeRead, StringTableEntriesServeKeysAndValues) {
  // The table lists "name" and "id". 0B is the key "name" with the value 04 (zero); 1B 01 is the
  // key "id", whose value 0B again refers to "name".
  const ReadTree tree(Hex("00 04 6E 61 6D 65 02 69 64 00 09 0B 04 1B 01 0B 80"));
  ASSERT_TRUE(tree.root.is_object());
  ASSERT_NE(tree.root.table(), nullptr);
  ASSERT_EQ(tree.root.table()->size(), 2u);
  const packed_node_t* name = tree.root.find("name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->as_int().value, 0);
  EXPECT_TRUE(name->as_int().ok);
  EXPECT_EQ(Text(tree.root.find("id")), "name");
  EXPECT_EQ(name->table(), tree.root.table()) << "every node of a stream shares its table";
}

TEST(PackedNodeRead, ShapesOfSmallStreams) {
  struct Case {
    const char* bytes;
    const char* dump;
    std::ptrdiff_t consumed;
    bool complete;
  };
  // consumed shows where reading stopped. A root that is no container leaves it at 0, and bytes
  // behind a closed root are left for the caller, so 08 80 08 80 stops at 2. A key repeated with a
  // second array adds to the first one: [1] followed by [2] gives [1,2].
  const Case cases[] = {
      {"00 00 08 80", "[]", 4, true},
      {"09 80", "{}", 2, true},
      {"08", "[]", 1, false},                                   // the close is missing
      {"14 05", "(empty)", 0, false},                           // a scalar root
      {"80 08 80", "(empty)", 0, false},                        // a close with nothing open
      {"09 17 01 61 01 80", "{\"a\":null}", 6, true},
      {"08 80 08 80", "[]", 2, true},                           // bytes after the root are not read
      {"08 08 03 80 80", "[[true]]", 5, true},
      {"09 14 07 03 80", "{\"7\":true}", 5, true},              // a number key
      {"09 17 01 61 14 01 17 01 61 14 02 80", "{\"a\":1}", 12, true},  // a repeated key keeps its first value
      {"09 17 01 61 08 14 01 80 17 01 61 08 14 02 80 80", "{\"a\":[1,2]}", 16, true},
      {"08 00 0C 80", "[(unknown),(error)]", 4, true},
      {"", "(empty)", 0, false},
  };
  for (const Case& c : cases) {
    const ReadTree tree(Hex(c.bytes));
    EXPECT_EQ(tree.Dump(), c.dump) << c.bytes;
    EXPECT_EQ(tree.consumed, c.consumed) << c.bytes;
    EXPECT_EQ(tree.complete, c.complete) << c.bytes;
  }
}

TEST(PackedNodeRead, RepeatedKeyWithContainerGoesIntoTheKeptValue) {
  // An empty repeated container is passed over and reading goes on.
  const ReadTree passed(Hex("09 17 01 61 14 01 17 01 61 08 80 17 01 62 03 80"));
  // The value of "a" stays 1 although an empty array follows under the same key, and the later
  // member "b" is still read.
  EXPECT_TRUE(passed.complete);
  EXPECT_EQ(passed.root.find("a")->as_int().value, 1);
  ASSERT_NE(passed.root.find("b"), nullptr);
  EXPECT_EQ(passed.root.find("b")->type(), packed_true);

  // A reopened object keeps the first value of each key it already holds, also in objects
  // opened inside it, and takes the keys it lacks.
  const ReadTree merged(Hex("09 17 01 61 09 17 01 78 14 01 17 01 6F 09 17 01 70 14 05 80 80 "
                            "17 01 61 09 17 01 78 14 02 17 01 79 14 03 17 01 6F 09 17 01 70 14 06 17 01 71 14 07 80 80 80"));
  // The second "a" brings x:2, y:3 and o:{p:6,q:7}. x and p keep their first values 1 and 5, while
  // q and y are new and are added.
  EXPECT_TRUE(merged.complete);
  EXPECT_EQ(merged.Dump(), "{\"a\":{\"x\":1,\"o\":{\"p\":5,\"q\":7},\"y\":3}}");

  // A kept scalar cannot take members: reading stops at the first one.
  ::testing::internal::CaptureStderr();
  // Offsets count from 0: the array that reopens "a" is byte 9, so its first element 14 is byte
  // 10. The position is left on that element and not behind it.
  const ReadTree stopped(Hex("09 17 01 61 14 01 17 01 61 08 14 02 80 80"));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("unexpected value at offset 10"));
  EXPECT_FALSE(stopped.complete);
  EXPECT_EQ(stopped.Dump(), "{\"a\":1}");
  EXPECT_EQ(stopped.consumed, 10);
}

TEST(PackedNodeRead, EmptyStringTableIsPresentButEmpty) {
  const ReadTree tree(Hex("00 00 08 80"));
  // A table that is present with no entries gives a non-null pointer, so testing the pointer alone
  // does not show that there are strings to look up.
  ASSERT_NE(tree.root.table(), nullptr);
  EXPECT_TRUE(tree.root.table()->empty());
  const ReadTree without(Hex("08 80"));
  EXPECT_EQ(without.root.table(), nullptr);
}

TEST(PackedNodeRead, LowerKeysLowersKeyCopiesOnly) {
  // "Name" inline, then a table key "Key"; full-width A (82 60) and katakana A (83 41, whose
  // trail byte is the letter A) in one key.
  const auto bytes = Hex("00 03 4B 65 79 00 09 17 04 4E 61 6D 65 01 0B 03 17 04 82 60 83 41 02 80");
  const ReadTree lowered(bytes, true);
  EXPECT_NE(lowered.root.find("name"), nullptr);
  EXPECT_NE(lowered.root.find("key"), nullptr);
  // 82 60 becomes 82 81, the small full-width letter, but the 41 in 83 41 is the second half of a
  // character and must stay. Lowering byte by byte would turn it into 61 and change the katakana.
  EXPECT_NE(lowered.root.find(velkor::basic_string_t<char>("\x82\x81\x83\x41", 4)), nullptr);
  EXPECT_EQ((*lowered.root.table())[0].to_std_string(), "Key") << "table strings are never modified";

  const ReadTree kept(bytes, false);
  EXPECT_NE(kept.root.find("Name"), nullptr);
  EXPECT_EQ(kept.root.find("name"), nullptr);
}

TEST(PackedNodeRead, CopiesAreDeepAndShareTheTable) {
  // The tree is an object whose key "k", taken from the table, holds the array [5], so the copy
  // has two container levels to duplicate.
  const ReadTree tree(Hex("00 01 6B 00 09 0B 08 14 05 80 80"));
  packed_node_t copy = tree.root;
  ASSERT_TRUE(copy.is_object());
  // Different addresses show that the containers were duplicated at both levels, while the table
  // comparison below expects the same pointer.
  EXPECT_NE(copy.object(), tree.root.object());
  EXPECT_NE(copy.find("k")->array(), tree.root.find("k")->array());
  EXPECT_EQ(copy.find("k")->array()->at(0).as_int().value, 5);
  EXPECT_EQ(copy.table(), tree.root.table());

  packed_node_t moved = std::move(copy);
  EXPECT_TRUE(copy.is_empty());  // NOLINT(bugprone-use-after-move): moved-from state is part of the contract
  EXPECT_TRUE(moved.is_object());
}

// Objects past a handful of members are looked up through an index: every key must still be
// found, a repeated key (also one that only lower-casing makes equal) keeps its first value.
TEST(PackedNodeRead, LargeObjectsKeepEveryKeyAndTheFirstValue) {
  for (const bool pool : {false, true}) {
    for (const bool lower_keys : {false, true}) {
      velkor::tree_object_writer_t writer(pool);
      char key[16];
      for (std::uint32_t i = 0; i < 40; ++i) {
        std::snprintf(key, sizeof key, "key%u", i);
        writer.put_string(key);
        writer.write_uint(i);
      }
      // Repeats a key already stored, so 999 must be dropped in each of the four runs. "KEY3"
      // below is a new key unless lower_keys folds it into "key3".
      writer.put_string("key7");
      writer.write_uint(999);
      writer.put_string("KEY3");
      writer.write_uint(998);
      const std::vector<std::uint8_t> bytes = writer.finish();
      const ReadTree tree(bytes, lower_keys);
      SCOPED_TRACE(testing::Message() << "pool " << pool << ", lower_keys " << lower_keys);
      ASSERT_TRUE(tree.complete);
      ASSERT_TRUE(tree.root.is_object());
      // 40 numbered keys, plus "KEY3" when the case is kept. "key7" adds nothing in either case.
      EXPECT_EQ(tree.root.object()->size(), lower_keys ? 40u : 41u);
      for (std::uint32_t i = 0; i < 40; ++i) {
        std::snprintf(key, sizeof key, "key%u", i);
        const packed_node_t* member = tree.root.find(key);
        ASSERT_NE(member, nullptr) << key;
        EXPECT_EQ(member->as_uint().value, i) << key;
      }
      // The name passed to find is not lowered, so once the keys are stored in small letters the
      // capital spelling finds nothing.
      EXPECT_EQ(tree.root.find("KEY3") != nullptr, !lower_keys);
      EXPECT_EQ(tree.root.find("key40"), nullptr);
      // The copy is searched as well, since its lookup has to work on its own members and not only
      // in the tree that was read.
      const packed_node_t copy = tree.root;
      EXPECT_EQ(copy.find("key39")->as_uint().value, 39u);
    }
  }
}

// A key is its text: inline and table forms of one text (and, with lower_keys, texts that
// lower-case alike) are one key, in small and in indexed objects.
TEST(PackedNodeRead, KeyFormsOfOneTextAreOneKey) {
  // The one table entry is "a". The key comes inline with 1, twice by reference with 2 and 3, then
  // inline with 4; just the first value may remain.
  const ReadTree mixed(Hex("00 01 61 00 09 17 01 61 14 01 1B 00 14 02 1B 00 14 03 17 01 61 14 04 80"));
  ASSERT_TRUE(mixed.complete);
  EXPECT_EQ(mixed.Dump(), "{\"a\":1}");

  // Here the table holds "A". The reference comes first with 1, and its lowered text must match
  // the inline "a" and "A" that follow.
  const ReadTree lowered(Hex("00 01 41 00 09 1B 00 14 01 17 01 61 14 02 17 01 41 14 03 80"), true);
  ASSERT_TRUE(lowered.complete);
  EXPECT_EQ(lowered.Dump(), "{\"a\":1}");

  // Twenty keys so that the object is indexed, then each again in the other form.
  std::string bytes = "00";
  char part[64];
  // Writes the table entries "kA" to "kT", each as its length 02 followed by two bytes; 41 + 19 is
  // 54 in hex, the letter T.
  for (int i = 0; i < 20; ++i) {
    std::snprintf(part, sizeof part, " 02 6B %02X", 0x41 + i);
    bytes += part;
  }
  bytes += " 00 09";
  for (int i = 0; i < 20; ++i) {
    std::snprintf(part, sizeof part, " 17 02 6B %02X 14 %02X", 0x41 + i, i);
    bytes += part;
  }
  // Each reference carries the value 63 (99), so a key that was wrongly replaced would show 99
  // instead of its own number.
  for (int i = 0; i < 20; ++i) {
    std::snprintf(part, sizeof part, " 1B %02X 14 63", i);
    bytes += part;
  }
  bytes += " 80";
  const ReadTree indexed(Hex(bytes.c_str()));
  ASSERT_TRUE(indexed.complete);
  ASSERT_EQ(indexed.root.object()->size(), 20u);
  // "kT" is the last of the twenty keys, first stored inline with 19.
  EXPECT_EQ(indexed.root.find("kT")->as_int().value, 19);
}

// Keys and deep copies taken from a tree keep their text after the tree is gone.
TEST(PackedNodeRead, KeysAndCopiesOutliveTheTree) {
  // Object with "a" holding an inner object, whose key "n" comes from the table and has the value
  // 7, and the inline key "lon" with 8. One key of each form is thus taken out below.
  const std::vector<std::uint8_t> bytes = Hex("00 01 6E 00 09 17 01 61 09 1B 00 14 07 80 17 03 6C 6F 6E 14 08 80");
  velkor::basic_string_t<char> table_key;
  velkor::basic_string_t<char> inline_key;
  packed_node_t inner;
  {
    const std::uint8_t* position = bytes.data();
    packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    ASSERT_TRUE(root.is_object());
    // Copies the inner object out, so that it has to hold its members and the table by itself once
    // root is destroyed at the closing brace.
    inner = *root.find("a");
    table_key = inner.object()->begin()->first;
    // Taking the second member as "lon" relies on members being iterated in the order in which
    // they were read.
    inline_key = std::next(root.object()->begin())->first;
  }
  EXPECT_EQ(table_key.to_std_string(), "n");
  EXPECT_EQ(inline_key.to_std_string(), "lon");
  EXPECT_EQ(inner.find("n")->as_int().value, 7);
  // The table can still be reached through the copied node, although the root that was read with
  // it no longer exists.
  EXPECT_EQ(inner.table()->at(0).to_std_string(), "n");
  const packed_node_t again = inner;
  EXPECT_EQ(again.find("n")->as_int().value, 7);
}

// Nodes taken out of a tree stay whole after the tree is gone (the source bytes remain).
TEST(PackedNodeRead, NodesOutliveTheirTree) {
  // Both the element of "a" and the value of "b" are references to the table entry "n", so their
  // text can be found only if the table outlives the root.
  const std::vector<std::uint8_t> bytes = Hex("00 01 6E 00 09 17 01 61 08 1B 00 80 17 01 62 1B 00 80");
  packed_node_t items;
  packed_node_t name;
  {
    const std::uint8_t* position = bytes.data();
    bool complete = false;
    const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false, &complete);
    ASSERT_TRUE(complete);
    items = *root.find("a");
    name = *root.find("b");
  }
  ASSERT_TRUE(items.is_array());
  ASSERT_EQ(items.array()->size(), 1u);
  EXPECT_EQ(Text(&items.array()->at(0)), "n");
  EXPECT_EQ(Text(&name), "n");
}

// ---- damaged input ----

class PackedNodeDamagedRead : public ::testing::Test {
 protected:
  // Returns what the read logged. The tree handed out through out belongs to the fixture and is
  // destroyed by the next call, so pointers from an earlier call must not be kept.
  std::string ReadAndCaptureLog(const char* bytes, ReadTree** out = nullptr) {
    ::testing::internal::CaptureStderr();
    tree_ = std::make_unique<ReadTree>(Hex(bytes));
    if (out != nullptr) *out = tree_.get();
    return ::testing::internal::GetCapturedStderr();
  }
  std::unique_ptr<ReadTree> tree_;
};

TEST_F(PackedNodeDamagedRead, TreeEndingInsideContainerKeepsMembersAndLogs) {
  ReadTree* tree = nullptr;
  const std::string log = ReadAndCaptureLog("09 17 01 61 08 14 01", &tree);
  EXPECT_FALSE(tree->complete);
  EXPECT_EQ(tree->Dump(), "{\"a\":[1]}");
  // Both the object and the array inside it are still open when the bytes end, hence 2.
  EXPECT_THAT(log, HasSubstr("ends inside 2 open container"));
}

TEST_F(PackedNodeDamagedRead, PayloadPastTheEndReadsAsNothing) {
  ReadTree* tree = nullptr;
  // The integer 34 needs four bytes and two are left. It still becomes an element of the array,
  // but its conversions fail and the number reads as 0.
  const std::string log = ReadAndCaptureLog("08 34 01 02", &tree);
  EXPECT_FALSE(tree->complete);
  ASSERT_TRUE(tree->root.is_array());
  ASSERT_EQ(tree->root.array()->size(), 1u);
  const packed_node_t& value = tree->root.array()->at(0);
  EXPECT_FALSE(value.as_int().ok);
  EXPECT_EQ(value.int64_value(), 0);
  EXPECT_FALSE(value.as_string().ok);
  EXPECT_EQ(tree->consumed, 4) << "the position never passes the end";
  EXPECT_THAT(log, HasSubstr("packed_node_t::read"));
}

TEST_F(PackedNodeDamagedRead, AbsurdLengthsStopAtTheEnd) {
  // Each length reaches far past the few bytes present. The reader has to compare it with what is
  // left and not add it to the position, which must end exactly at the end of the block.
  const char* cases[] = {
      "08 37 FF FF FF FF 41",         // a 4 GB string
      "08 3A FF FF FF FF 41",         // a 4 GB binary
      "08 4A FF FF FF FF FF FF FF FF",  // an 8-byte length
      "09 37 FF FF FF FF 41 14 01",   // a key of 4 GB
      "08 74 01",                     // size code 7 (64 payload bytes)
  };
  for (const char* bytes : cases) {
    ReadTree* tree = nullptr;
    const std::string log = ReadAndCaptureLog(bytes, &tree);
    EXPECT_FALSE(tree->complete) << bytes;
    EXPECT_EQ(static_cast<std::size_t>(tree->consumed), tree->size) << bytes;
    EXPECT_THAT(log, HasSubstr("packed_node_t::read")) << bytes;
    // The row with the huge key has an object as its root, for which array() gives null, so these
    // checks apply only to the array rows.
    if (const auto* items = tree->root.array(); items != nullptr && !items->empty()) {
      EXPECT_FALSE(items->at(0).as_string().ok) << bytes;
      EXPECT_FALSE(items->at(0).binary_range().ok) << bytes;
    }
  }
}

TEST_F(PackedNodeDamagedRead, StringTableIndexOutOfRangeGivesNoText) {
  ReadTree* tree = nullptr;
  // Index 5 is asked of a table with one entry. The member is still stored, under an empty key,
  // and reading goes on to the end, so a bad key costs its name but not the rest of the tree.
  std::string log = ReadAndCaptureLog("00 01 61 00 09 1B 05 14 01 80", &tree);
  EXPECT_TRUE(tree->complete);
  EXPECT_NE(tree->root.find(""), nullptr) << "a key that is no text becomes the empty key";
  EXPECT_THAT(log, HasSubstr("string-table index 5 is out of range (1 entries)"));
  EXPECT_THAT(log, HasSubstr("is not text"));

  // The same bad index is now a value. It fails when its text is asked for, and the good reference
  // 0B next to it still gives "a".
  log = ReadAndCaptureLog("00 01 61 00 08 1B 05 0B 80", &tree);
  ASSERT_EQ(tree->root.array()->size(), 2u);
  ::testing::internal::CaptureStderr();
  const auto bad = tree->root.array()->at(0).as_string();
  const auto good = tree->root.array()->at(1).as_string();
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(bad.value.empty());
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(good.value.to_std_string(), "a");
  EXPECT_THAT(log, HasSubstr("out of range"));
}

TEST_F(PackedNodeDamagedRead, StringTableEntryPastTheEndIsNotRead) {
  ReadTree* tree = nullptr;
  // Entry 0 is "ab"; entry 1 announces three bytes and just 63 remains. The damage comes before
  // any root, so the tree is empty and the position stands at the end.
  const std::string log = ReadAndCaptureLog("00 02 61 62 03 63", &tree);
  EXPECT_TRUE(tree->root.is_empty());
  EXPECT_EQ(static_cast<std::size_t>(tree->consumed), tree->size);
  EXPECT_THAT(log, HasSubstr("entry 1 needs 3 bytes, 1 left"));
}

TEST_F(PackedNodeDamagedRead, NestingBeyondTheLimitIsRefused) {
  // `depth` objects, each the member "k" of the one around it, the innermost holding a value.
  const auto nested = [](std::size_t depth) {
    std::string bytes;
    for (std::size_t i = 0; i < depth; ++i) bytes += "09 17 01 6B ";
    // The innermost object holds a null, which the dump prints as the four characters null.
    bytes += "01 ";
    for (std::size_t i = 0; i < depth; ++i) bytes += "80 ";
    return bytes;
  };
  std::string arrays;
  // The arrays are left unclosed: the limit has to stop the reading on the way down, long before
  // the end of the bytes matters.
  for (int i = 0; i < 100000; ++i) arrays += "08 ";
  const struct {
    const char* label;
    std::string bytes;
    bool read;
  } cases[] = {
      {"objects up to the limit", nested(packed_node_t::max_depth), true},
      {"one object past the limit", nested(packed_node_t::max_depth + 1), false},
      {"100,000 arrays", arrays, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ReadTree* tree = nullptr;
    const std::string log = ReadAndCaptureLog(c.bytes.c_str(), &tree);
    EXPECT_EQ(tree->complete, c.read);
    if (c.read) {
      packed_node_t copy = tree->root;
      std::ostringstream text;
      copy.dump(text);
      // Each level prints {"k": and }, six characters, and the innermost null adds four. With a
      // limit of 512 that makes 3076. Copying and dumping thus also have to get through the full
      // depth.
      EXPECT_EQ(text.str().size(), packed_node_t::max_depth * 6 + 4);
    } else {
      // Past the limit the whole tree is given up, unlike a tree that merely ends early and keeps
      // its members.
      EXPECT_TRUE(tree->root.is_empty());
      EXPECT_THAT(log, HasSubstr("nesting deeper than 512"));
    }
  }
}

TEST_F(PackedNodeDamagedRead, EveryTruncationOfAValidTreeFailsCleanly) {
  // The stream mixes a table, a two-byte integer, an array with true, 0.5, a binary and an object
  // holding a double, the merged close 97 and a table reference, so cuts fall inside many kinds of
  // field.
  const auto full = Hex("00 02 69 64 00 09 0B 24 2C 01 17 01 62 08 03 36 00 00 00 3F 1A 02 41 42 "
                        "09 17 01 63 46 9A 99 99 99 99 99 B9 3F 80 97 01 64 0B 80");
  // The whole stream must read completely, or the failures expected below would prove nothing.
  ASSERT_TRUE(ReadTree(full).complete);
  for (std::size_t length = 0; length < full.size(); ++length) {
    ::testing::internal::CaptureStderr();
    // Each prefix, from no bytes up to one short of the whole, gets its own block of that exact
    // length, so a read beyond the cut leaves the allocation.
    const ReadTree tree(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(tree.complete) << length;
    EXPECT_LE(static_cast<std::size_t>(tree.consumed), length);
    EXPECT_FALSE(log.empty()) << "truncated at " << length;
    // The text is not compared; the dump is run to walk every node that the cut tree kept.
    tree.Dump();
  }
}

}  // namespace
