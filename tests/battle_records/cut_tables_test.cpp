// Battle tables whose value tree is cut short: wherever the cut falls, the tree is damaged as a
// whole and the table reads as empty, never as the part before the cut.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/bt_param.h"
#include "battle_records/range_table.h"
#include "tests/battle_records/range_writer.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace battle = velkor::battle;
namespace logic = velkor::battle::logic;
using ::testing::HasSubstr;

// Forty plain entries and two aliases: long enough that the cuts seen in the game land inside.
std::vector<std::uint8_t> RangeFile() {
  battle_test::RangeWriter writer;
  for (std::int32_t id = 1; id <= 40; ++id) writer.entry(id, 1, 0x200, {{0, -1, 1, -1}, {1, -1}});
  // The aliases bring the table to 42 entries, the count the uncut tree must give.
  writer.alias(41, 1, 1, 1, 0).alias(42, 2, 40, 1, 0x1);
  return writer.bytes();
}

// Entries 1 to 30, each with a usage rate and a deliverable list.
std::vector<std::uint8_t> ParamFile() {
  velkor::tree_object_writer_t root;
  for (std::int32_t id = 1; id <= 30; ++id) {
    root.put_string(std::to_string(id).c_str());
    auto entry = velkor::tree_object_writer_t::open_nested(root);
    entry.put_string("usage-rate");
    entry.write_double(0.5);
    entry.put_string("deliverable");
    // At the end of each round the list is destroyed before the entry, and the entry before the
    // next key goes into root, so the nesting closes from the inside out.
    auto list = velkor::tree_array_writer_t::open_nested(entry);
    list.write_uint(static_cast<std::uint32_t>(100 + id));
  }
  return root.finish();
}

// Keeps the first length bytes. The length must not exceed the size, as resize would then append
// zeros instead of cutting.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

class CutTablesTest : public game_tables::GameTablesTest {
 protected:
  // Drops the range and parameter tables so that nothing read from a cut file reaches a later
  // test, and restores the logging switch the tests change.
  void TearDown() override {
    loggingEnabled = logging_;
    logic::drop_range_table();
    battle::reset_bt_param(nullptr);
    GameTablesTest::TearDown();
  }
  // Runs `read` with the log on and gives what it wrote.
  template <class Read>
  std::string Logged(Read read) {
    loggingEnabled = 1;
    testing::internal::CaptureStderr();
    read();
    return testing::internal::GetCapturedStderr();
  }

  // Read when the fixture object is built, before the test body can change the switch.
  const int logging_ = loggingEnabled;
};

TEST_F(CutTablesTest, EveryCutOfARangeTreeGivesAnEmptyTable) {
  const std::vector<std::uint8_t> bytes = RangeFile();
  ASSERT_GT(bytes.size(), 719u);
  // The whole tree must load first; otherwise the empty results below would prove nothing about
  // the cuts.
  ASSERT_EQ(logic::load_range_table(bytes.data(), bytes.data() + bytes.size()).size(), 42u);
  loggingEnabled = 0;
  for (std::size_t length = 1; length < bytes.size(); ++length)
    EXPECT_TRUE(logic::load_range_table(bytes.data(), bytes.data() + length).empty()) << "cut at " << length;
}

TEST_F(CutTablesTest, ACutRangeFileIsRefusedWithALineNamingIt) {
  logic::range_key_t key;
  key.id = 1;
  for (const std::size_t length : {20u, 360u, 719u}) {
    WriteFile("data/btRange.dat", Cut(RangeFile(), length));
    Reload();
    // The lookup itself triggers the load after Reload, so it has to run inside the capture for
    // the log line to be seen.
    const std::string log = Logged([&] { EXPECT_EQ(logic::range_cells(key, 1, 1), nullptr) << length; });
    EXPECT_THAT(log, HasSubstr("deserialize. the tree is cut short. \"btRange\"")) << length;
  }
}

TEST_F(CutTablesTest, EveryCutOfAParamTreeGivesNoEntries) {
  const std::vector<std::uint8_t> bytes = ParamFile();
  ASSERT_NE(battle::bt_param_t(bytes).find(1), nullptr);
  loggingEnabled = 0;
  for (std::size_t length = 1; length < bytes.size(); ++length) {
    const battle::bt_param_t table(Cut(bytes, length));
    // Entry 1 is complete in all but the shortest cuts, so its absence shows that data ahead of
    // the cut is discarded too.
    EXPECT_EQ(table.find(1), nullptr) << "cut at " << length;
    EXPECT_EQ(table.find(30), nullptr) << "cut at " << length;
  }
}

TEST_F(CutTablesTest, ACutConfigurationOrParamFileLoadsNoValues) {
  velkor::tree_array_writer_t config;
  for (std::int32_t value = 100; value < 160; ++value) config.write_int(value);
  const std::vector<std::uint8_t> config_bytes = config.finish();
  const std::vector<std::uint8_t> param_bytes = ParamFile();
  struct Case {
    const char* what;
    double at;  // where the cut falls, as a share of the file
  };
  for (const Case& c : {Case{"near the start", 0.1}, Case{"in the middle", 0.5}, Case{"before the last close", 1.0}}) {
    const auto cut = [&c](const std::vector<std::uint8_t>& bytes) {
      // A share below 1.0 keeps that part of the file, rounded down: 0.5 of 301 bytes keeps 150.
      // The value 1.0 is a special case that removes just the last byte.
      return Cut(bytes, c.at < 1.0 ? static_cast<std::size_t>(bytes.size() * c.at) : bytes.size() - 1);
    };
    WriteFile("data/btConfig.dat", cut(config_bytes));
    WriteFile("data/btParam.dat", cut(param_bytes));
    Reload();
    const std::string log = Logged([] {
      // Index 1 holds 101 in the whole file, so getting the default -7 means no element was kept.
      EXPECT_EQ(get_config_int(1, -7), -7);
      EXPECT_TRUE(battle::find_bt_param(1).is_empty());
    });
    EXPECT_THAT(log, HasSubstr("deserialize. the tree is cut short. \"btConfig\"")) << c.what;
    EXPECT_THAT(log, HasSubstr("deserialize. the tree is cut short. \"btParam\"")) << c.what;
  }
  // The same reads on whole files give real values, which ties the defaults above to the cut and
  // not to the setup.
  WriteFile("data/btConfig.dat", config_bytes);
  WriteFile("data/btParam.dat", param_bytes);
  Reload();
  EXPECT_EQ(get_config_int(1, -7), 101) << "the whole file";
  EXPECT_FALSE(battle::find_bt_param(1).is_empty());
}

}  // namespace
