// Values of a saved game-data block that no game produces are brought into range when their
// section is decoded, with one log line per section: stack counts past the kind's limit,
// companion levels past the cap, negative experience, non-finite reals.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/sections/game_sections.h"
#include "data/items/item_list.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using Bytes = std::vector<std::uint8_t>;
using velkor::tree_array_writer_t;
using velkor::data::item_t;

constexpr int32_t kPotion = 0x06000001;  // stack limit 5
constexpr int32_t kCompanion = 20;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class SavedValueRanges : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    // The only units these tests have are a potion, whose last argument is its stack limit of 5,
    // and the race that companion 20 belongs to.
    Write<info::unitinf_t>("btUnit", {game_tables::Item(kPotion, 6, 0x01, 5), game_tables::Race(kCompanion, 2)});
  }

  // The search resumes one character after each match, so a repeated log line raises the result
  // and an absent one gives 0.
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

// Saves deliberately bad records through one list object and decodes the bytes in a second one,
// for each list kind. The name paired with the kind is the one its log line must carry.
TEST_F(SavedValueRanges, ItemStacksAndDecaysOfEveryList) {
  for (const auto& [kind, name] : {std::pair{data::item_list_t::kind_t::bag, "items"},
                                   {data::item_list_t::kind_t::storage, "strage"},
                                   {data::item_list_t::kind_t::delivery, "delivery"}}) {
    data::item_list_t written(kind);
    written.modify().clear();
    item_t potion;
    potion.init(info::find_unitinf(kPotion), 2);
    // Four records cover the cases: INT32_MAX falls to 5, an infinite decay falls to 0 while its
    // count of 3 stays, 4 with 0.25 is already in range, and 6 is one past the limit and becomes
    // 5.
    for (const auto& [count, decay] : {std::pair{INT32_MAX, 0.5f}, {3, std::numeric_limits<float>::infinity()},
                                       {4, 0.25f}, {6, 0.0f}}) {
      potion.stack_count = count;
      potion.decay = decay;
      written.modify().push_back(potion);
    }
    const Bytes saved = written.encode();
    data::item_list_t list(kind);
    list.set_stored(saved.data(), saved.data() + saved.size());
    // The capture has to start before records(), because that call decodes the stored bytes and
    // writes the log line.
    testing::internal::CaptureStderr();
    const std::vector<item_t>& records = list.records();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(records.size(), 4u) << name;
    EXPECT_EQ(records[0].stack_count, 5) << name;
    EXPECT_EQ(records[0].decay, 0.5f) << name;
    EXPECT_EQ(records[1].stack_count, 3) << name;
    EXPECT_EQ(records[1].decay, 0.0f) << name << ": the field's default";
    EXPECT_EQ(records[2].stack_count, 4) << name << ": untouched";
    EXPECT_EQ(records[2].decay, 0.25f) << name;
    EXPECT_EQ(records[3].stack_count, 5) << name;
    // Three of the four records were changed, yet one line is expected: the message counts per
    // decoded section, not per record.
    EXPECT_EQ(Count(log, std::string("GameData: ") + name + ": saved values out of range were brought into range."), 1u)
        << name << "\n" << log;
  }
}

TEST_F(SavedValueRanges, AListWithinRangeIsReadAsSavedWithoutALogLine) {
  data::item_list_t written(data::item_list_t::kind_t::bag);
  written.modify().clear();
  item_t potion;
  potion.init(info::find_unitinf(kPotion), 2);
  // Exactly the limit, so this also pins the boundary: 5 is kept, while 6 in the test above is
  // lowered.
  potion.stack_count = 5;
  written.modify().push_back(potion);
  const Bytes saved = written.encode();
  data::item_list_t list(data::item_list_t::kind_t::bag);
  list.set_stored(saved.data(), saved.data() + saved.size());
  testing::internal::CaptureStderr();
  EXPECT_EQ(list.records().at(0).stack_count, 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("GameData:"), std::string::npos);
  EXPECT_EQ(list.encoded(), saved) << "nothing changed, so the saved bytes stay";
}

TEST_F(SavedValueRanges, CompanionLevelsAndExperience) {
  tree_array_writer_t writer;
  // The saved form is by column: each inner array holds one field for all companions, with the ids
  // first. With a single companion each array has one value, here two oversized levels and an
  // experience of -5.
  const std::vector<std::vector<int32_t>> lists = {
      {kCompanion}, {INT32_MAX}, {INT32_MAX}, {-5}, {1}, {2}, {3}};
  for (const auto& list : lists) {
    // The nested writer lives for one pass of the loop, so each inner array is ended before the
    // next one is opened.
    tree_array_writer_t inner = tree_array_writer_t::open_nested(writer);
    for (int32_t value : list) inner.write_int(value);
  }
  const Bytes saved = writer.finish();
  data::valets_section().set_stored(saved.data(), saved.data() + saved.size());
  testing::internal::CaptureStderr();
  // The first access to the companions decodes the section, so it has to happen inside the
  // capture.
  const data::valet_record_t& record = data::valets().at(kCompanion);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(record.level.level, data::get_valet_level_limit());
  EXPECT_EQ(record.level.highest, data::get_valet_level_limit());
  EXPECT_EQ(record.level.experience, 0);
  EXPECT_EQ(record.youkon[1], 1) << "untouched";
  EXPECT_EQ(Count(log, "GameData: dvalet: saved values out of range were brought into range."), 1u) << log;
}

TEST_F(SavedValueRanges, NonFiniteStatusRealsTakeTheirDefaults) {
  tree_array_writer_t companion;
  // The companion's sub-record starts with its HP, here negative infinity. The three nested
  // writers below are dropped at once and leave empty arrays.
  companion.write_double(-std::numeric_limits<double>::infinity());
  for (int i = 0; i < 3; ++i) tree_array_writer_t::open_nested(companion);
  companion.write_int(9);
  const Bytes companion_bytes = companion.finish();
  tree_array_writer_t writer;
  {
    tree_array_writer_t head = tree_array_writer_t::open_nested(writer);
    // The head holds NaN for hp and for dp, with a valid mp of 40 between them, to show that a bad
    // real does not disturb its neighbours.
    head.write_double(kNaN);
    head.write_int(40);
    head.write_int(7);
    head.write_float(std::numeric_limits<float>::quiet_NaN());
  }
  {
    tree_array_writer_t entry = tree_array_writer_t::open_nested(writer);
    // A companion entry is its id followed by its sub-record as a binary block, which is why those
    // bytes were finished by a separate writer first.
    entry.write_int(3);
    entry.put_binary(companion_bytes.data(), companion_bytes.data() + companion_bytes.size());
  }
  const Bytes saved = writer.finish();
  auto record = std::make_unique<data::player_status_t>();
  record->set_stored(saved.data(), saved.data() + saved.size());
  // The holder takes ownership of the record, so the status read below comes from these bytes.
  data::player_status_holder().set(std::move(record));
  testing::internal::CaptureStderr();
  data::player_status_t& status = data::player_status();
  const double companion_hp = data::get_valet_hp(3);
  const std::string log = testing::internal::GetCapturedStderr();
  // The replacement depends on the field: hp falls back to DBL_MAX, but dp to 0.
  EXPECT_EQ(status.hp, DBL_MAX);
  EXPECT_EQ(status.dp, 0.0f);
  EXPECT_EQ(status.mp, 40) << "untouched";
  EXPECT_EQ(companion_hp, DBL_MAX);
  EXPECT_EQ(Count(log, "GameData: status: saved values out of range were brought into range."), 2u)
      << "the head and the companion's sub-record\n" << log;
}

}  // namespace
