// The key configuration file save910.dat: the round trip, the load rules on small files built
// here, and the damaged files that leave the defaults in force and the file as it was.
#include "data/keys/key_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage/file_names.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

using velkor::data::KEYCFG;

namespace {

// The value of every record, in record order, then the eight direction keys.
std::vector<uint32_t> Bindings(const KEYCFG& config) {
  // Command 6 has both a primary and a secondary record and so counts twice: 25 record values plus
  // 8 direction keys make 33.
  std::vector<uint32_t> values;
  for (int command = 1; command <= 6; ++command) values.push_back(config.primary(command)->value());
  for (int command = 6; command <= 14; ++command) values.push_back(config.secondary(command)->value());
  for (int command = 100; command <= 109; ++command) values.push_back(config.secondary(command)->value());
  for (int command = 50; command <= 57; ++command) values.push_back(config.direction_key(command));
  return values;
}

std::vector<uint32_t> DefaultBindings() {
  // Taken from set_defaults() itself, so the tests stay right when a default key changes.
  KEYCFG config;
  config.set_defaults();
  return Bindings(config);
}

// An entry of a built file: id, sub-key, value; a null text writes a string in that place.
struct Entry {
  int32_t id;
  uint32_t sub;
  int32_t value;
  const char* id_text = nullptr;
  const char* value_text = nullptr;
};

// Three arrays of signed, unsigned and signed integers, of any lengths.
std::string ArraysFile(const std::vector<int32_t>& ids, const std::vector<uint32_t>& subs,
                       const std::vector<int32_t>& values) {
  // The three lists are parallel: position i of each belongs to one entry. Lengths are not checked
  // here, since the damaged-file test needs unequal ones. The braces close each list before the
  // next is opened.
  velkor::tree_array_writer_t root;
  {
    auto list = velkor::tree_array_writer_t::open_nested(root);
    for (int32_t id : ids) list.write_int(id);
  }
  {
    auto list = velkor::tree_array_writer_t::open_nested(root);
    for (uint32_t sub : subs) list.write_uint(sub);
  }
  {
    auto list = velkor::tree_array_writer_t::open_nested(root);
    for (int32_t value : values) list.write_int(value);
  }
  const std::vector<uint8_t> bytes = root.finish();
  return std::string(bytes.begin(), bytes.end());
}

std::string KeyFile(const std::vector<Entry>& entries) {
  velkor::tree_array_writer_t root;
  {
    auto ids = velkor::tree_array_writer_t::open_nested(root);
    // A string in place of a number gives an element of the wrong type while the lists keep their
    // equal lengths.
    for (const Entry& e : entries) e.id_text ? ids.put_string(e.id_text) : ids.write_int(e.id);
  }
  {
    auto subs = velkor::tree_array_writer_t::open_nested(root);
    for (const Entry& e : entries) subs.write_uint(e.sub);
  }
  {
    auto values = velkor::tree_array_writer_t::open_nested(root);
    for (const Entry& e : entries) e.value_text ? values.put_string(e.value_text) : values.write_int(e.value);
  }
  const std::vector<uint8_t> bytes = root.finish();
  return std::string(bytes.begin(), bytes.end());
}

// Runs each test against a home folder of its own, so that a real key configuration is neither
// read nor overwritten.
class KeyConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The home has to be redirected before the file path is worked out. Root folders found earlier
    // are forgotten here and again in TearDown(), because the folder goes away with the test.
    test_support::UseTemporaryHome(home_.path());
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    ForgetRootFolders();
  }
  void TearDown() override { ForgetRootFolders(); }

  static std::filesystem::path FilePath() {
    // The path arrives as wide text with backslashes; both are converted so that std::filesystem
    // reaches the file KEYCFG uses.
    std::string native = platform::codepage::wide_to_file_name(KEYCFG::file_path().c_str());
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
  }
  static void WriteFile(const std::string& bytes) {
    std::filesystem::create_directories(FilePath().parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are written out
    // before a load follows. Binary mode keeps them unaltered.
    std::ofstream(FilePath(), std::ios::binary) << bytes;
  }
  static std::string ReadFile() {
    std::ifstream in(FilePath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // Loads into a configuration that held other bindings; the log lines written meanwhile.
  static bool Load(KEYCFG& config, std::string* log) {
    // Q is set so that a load which leaves old bindings in place fails the comparison. The result
    // waits in a local until the capture has ended.
    config.set_key(1, 'Q');
    testing::internal::CaptureStderr();
    const bool used = config.load();
    *log = testing::internal::GetCapturedStderr();
    return used;
  }

 private:
  // Declared before home_, so it is built first and destroyed last.
  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
};

TEST_F(KeyConfigFile, SavedBindingsLoadBackAndTheFileHoldsTwentySevenEntriesInOrder) {
  EXPECT_EQ(FilePath().filename(), "save910.dat");
  KEYCFG config;
  config.set_defaults();
  config.set_key(8, 'Q');
  config.set_pad(100, 127);  // pad byte 128
  config.set_key(54, 0xA1);
  config.set_key(57, 'W');
  // A value packs the key, the pad byte and these two reserved bytes from the low end up, so key
  // 0x2D with 7 and 9 becomes 0x0907002D.
  config.secondary(12)->reserved = {7, 9};
  ASSERT_TRUE(config.save());

  KEYCFG loaded;
  std::string log;
  EXPECT_TRUE(Load(loaded, &log));
  EXPECT_EQ(log, "");
  EXPECT_EQ(Bindings(loaded), Bindings(config));
  ASSERT_EQ(loaded.primary(3)->keyboard_overlaps.size(), 1u);  // the overlaps are rebuilt
  EXPECT_EQ(loaded.primary(3)->keyboard_overlaps[0], loaded.secondary(7)->keyboard_overlaps[0]);

  const std::string bytes = ReadFile();
  const uint8_t* position = reinterpret_cast<const uint8_t*>(bytes.data());
  const packed_node_t root = packed_node_t::read(position, position + bytes.size(), false);
  ASSERT_NE(root.array(), nullptr);
  ASSERT_EQ(root.array()->size(), 3u);
  const auto& ids = *(*root.array())[0].array();
  const auto& subs = *(*root.array())[1].array();
  const auto& values = *(*root.array())[2].array();
  // Two direction words come first, then the 25 records. 6 appears twice, for its primary and its
  // secondary record.
  const std::vector<int32_t> order = {-1, -2, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                      100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
  ASSERT_EQ(ids.size(), order.size());
  ASSERT_EQ(subs.size(), order.size());
  ASSERT_EQ(values.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(ids[i].type(), packed_int);
    // The fallbacks are chosen to fail: 0 is no id in the list, and for the sub-keys 1 differs
    // from the expected 0.
    EXPECT_EQ(ids[i].as_int_or(0), order[i]);
    EXPECT_EQ(subs[i].type(), packed_uint);
    EXPECT_EQ(subs[i].as_uint_or(1), 0u);
    EXPECT_EQ(values[i].type(), packed_int);
  }
  // Each direction word holds four keys, the lowest command in the low byte. 54 is 0xA1 and 57 is
  // W, 0x57, with 55 and 56 unbound, so the second word is 0x570000A1.
  EXPECT_EQ(static_cast<uint32_t>(values[0].as_int_or(0)), 0x28272625u);  // 50 in the low byte
  EXPECT_EQ(static_cast<uint32_t>(values[1].as_int_or(0)), 0x570000A1u);
  EXPECT_EQ(static_cast<uint32_t>(values[17].as_int_or(0)), 0x8031u);     // slot 100: '1', pad byte 128
  EXPECT_EQ(static_cast<uint32_t>(values[14].as_int_or(0)), 0x0907002Du);  // 12 keeps its two bytes
}

TEST_F(KeyConfigFile, LoadRulesForRepeatedShortAndStrangeEntries) {
  // In the second case 6 stands for two records, and its first value 0x0409, key 9 with pad byte
  // 4, goes to both.
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::vector<std::pair<int, uint32_t>> bound;  // record (negative: secondary) -> value
  } cases[] = {
      {"only command 2: everything else, directions too, is unbound", {{2, 0, 0x0D}}, {{2, 0x0D}}},
      {"a repeated 6 keeps its first value for both records",
       {{6, 0, 0x0409}, {6, 0, 0x41}, {7, 0, 0x20}},
       {{6, 0x0409}, {-6, 0x0409}, {-7, 0x20}}},
      {"a repeated key keeps its first value", {{9, 0, 0x23}, {9, 0, 0x24}}, {{-9, 0x23}}},
      {"sub-keys other than 0, id 0 and unknown ids are passed over",
       {{3, 1, 0x20}, {0, 0, 0x21}, {999, 0, 0x22}, {-3, 0, 0x23}, {4, 0, 0x41}},
       {{4, 0x41}}},
      {"a string id is skipped, a string value unbinds",
       {{0, 0, 0x99, "5"}, {5, 0, 0x41}, {108, 0, 0, nullptr, "x"}, {109, 0, 0x30}},
       {{5, 0x41}, {-109, 0x30}}},
      {"the direction words set the keys of 50-53 and 54-57",
       {{-1, 0, 0x26252827}, {-2, 0, static_cast<int32_t>(0xA1000000u)}},
       {{50, 0x27}, {51, 0x28}, {52, 0x25}, {53, 0x26}, {57, 0xA1}}},
  };
  for (const Case& c : cases) {
    WriteFile(KeyFile(c.entries));
    KEYCFG config;
    std::string log;
    // A short file still counts as used: what it leaves out is unbound, not filled in from the
    // defaults.
    EXPECT_TRUE(Load(config, &log)) << c.name;
    EXPECT_EQ(log.find("error"), std::string::npos) << c.name;
    // At most the one line naming the commands the file leaves unbound.
    EXPECT_EQ(log.find("KEYCFG:load"), log.rfind("KEYCFG:load")) << c.name;
    // A new configuration starts unbound, so only the records listed in the case are set. 50 to 57
    // are direction keys and go through set_key() instead of a record.
    KEYCFG expected;
    for (const auto& [record, value] : c.bound) {
      if (record >= 50 && record <= 57) {
        expected.set_key(record, value);
      } else if (record > 0) {
        expected.primary(record)->set_value(value);
      } else {
        expected.secondary(-record)->set_value(value);
      }
    }
    EXPECT_EQ(Bindings(config), Bindings(expected)) << c.name;
  }
}

TEST_F(KeyConfigFile, AFileBindingSomeCommandsNamesTheOnesItLeavesUnbound) {
  // The file has just command 2, the first direction word and command 100. The log line lists the
  // rest in the saved order, with 6 named once although two records stay empty.
  WriteFile(KeyFile({{2, 0, 0x0D}, {-1, 0, 0x26252827}, {100, 0, 0x31}}));
  KEYCFG config;
  std::string log;
  EXPECT_TRUE(Load(config, &log));
  EXPECT_NE(log.find("save910.dat binds nothing to: -2 1 3 4 5 6 7 8 9 10 11 12 13 14 101 102 103 104 105 106 107 "
                     "108 109"),
            std::string::npos)
      << log;
  EXPECT_EQ(config.primary(3)->key, 0);
}

TEST_F(KeyConfigFile, MissingOrDamagedFileGivesTheDefaultsAndIsLeftAsItWas) {
  KEYCFG config;
  std::string log;
  EXPECT_FALSE(Load(config, &log));
  EXPECT_EQ(log, "");  // a missing file is no error
  EXPECT_EQ(Bindings(config), DefaultBindings());
  // The overlaps have to be worked out for the defaults as well, not just after a good load.
  EXPECT_EQ(config.primary(3)->keyboard_overlaps.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(FilePath()));

  const std::string good = KeyFile({{2, 0, 0x0D}, {3, 0, 0x20}});
  velkor::tree_object_writer_t object;
  object.put_string("ids");
  object.write_int(1);
  const std::vector<uint8_t> object_bytes = object.finish();
  velkor::tree_array_writer_t two;
  // Each nested writer is a temporary that ends with its statement, which closes that list before
  // the next one opens.
  velkor::tree_array_writer_t::open_nested(two).write_int(2);
  velkor::tree_array_writer_t::open_nested(two).write_int(13);
  const std::vector<uint8_t> two_bytes = two.finish();
  velkor::tree_array_writer_t scalar_first;
  // The root has its three elements, so only the type of the first can give the damage away.
  scalar_first.write_int(2);
  velkor::tree_array_writer_t::open_nested(scalar_first).write_uint(0);
  velkor::tree_array_writer_t::open_nested(scalar_first).write_int(13);
  const std::vector<uint8_t> scalar_bytes = scalar_first.finish();

  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"a two-element root", std::string(two_bytes.begin(), two_bytes.end())},
      {"an object root", std::string(object_bytes.begin(), object_bytes.end())},
      {"a scalar where the ids belong", std::string(scalar_bytes.begin(), scalar_bytes.end())},
      {"fewer values than ids", ArraysFile({2, 3}, {0, 0}, {13})},
      {"fewer sub-keys than ids", ArraysFile({2, 3}, {0}, {13, 32})},
      {"cut short", good.substr(0, good.size() - 1)},
      {"cut in the values", good.substr(0, good.size() - 4)},
      {"not a value tree", std::string("save910 damaged")},
      {"empty", std::string()},
  };
  for (const auto& d : damaged) {
    WriteFile(d.bytes);
    KEYCFG damaged_config;
    EXPECT_FALSE(Load(damaged_config, &log)) << d.name;
    EXPECT_EQ(Bindings(damaged_config), DefaultBindings()) << d.name;
    const char* line = "KEYCFG:load: error. save910.dat is damaged; the default keys are used.";
    EXPECT_NE(log.find(line), std::string::npos) << d.name;
    // Equal first and last positions mean the text occurs once; the check above has ruled out that
    // it is absent.
    EXPECT_EQ(log.find("KEYCFG:load"), log.rfind("KEYCFG:load")) << d.name;  // one line of ours
    // The damaged bytes must stay, so the defaults in use are not saved over them.
    EXPECT_EQ(ReadFile(), d.bytes) << d.name;
  }
}

}  // namespace
