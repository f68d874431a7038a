/*
 * Checks how the player's progress and status records decode from packed arrays, keep their stored
 * bytes and turn stale when something changes. Stored bytes go in through set_stored, fields are
 * decoded on access, and encoded gives back either the original bytes or a new encoding. The
 * status record sits in a global holder that companion HP calls, passive invalidation and passive
 * lookups all reach, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/passives/passive_caches.h"
#include "data/party/player_status_record.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using Bytes = std::vector<std::uint8_t>;
using velkor::tree_array_writer_t;

constexpr int32_t kRace = 10;
constexpr int32_t kCharm = 0x06000001;

class PlayerRecordsTest : public game_tables::GameTablesTest {};

// Embeds an already finished array as one binary element, which is how a companion's sub-record
// sits inside the status.
void PutBinary(tree_array_writer_t& writer, const Bytes& bytes) {
  writer.put_binary(bytes.data(), bytes.data() + bytes.size());
}

// A companion sub-record in a form the encoder would not write (a trailing extra element), so
// that copying its bytes is told from encoding it again.
Bytes OddValetBytes(double hp, int32_t value) {
  tree_array_writer_t writer;
  writer.write_double(hp);
  // Each temporary closes at the end of its statement and leaves an empty array, which puts the
  // value at element 4 and the extra number at element 5.
  for (int i = 0; i < 3; ++i) tree_array_writer_t::open_nested(writer);
  writer.write_int(value);
  writer.write_int(12345);
  return writer.finish();
}

// Element 0 is a nested array of hp, mp, tp and dp; each later element is a pair of race and
// binary sub-record. Race 0 is included to show that decoding skips it.
Bytes StatusBytes(const Bytes& valet3, const Bytes& valet5) {
  tree_array_writer_t writer;
  {
    tree_array_writer_t head = tree_array_writer_t::open_nested(writer);
    head.write_double(12.5);
    head.write_int(40);
    head.write_int(7);
    head.write_float(1.5f);
  }
  for (const auto& [race, bytes] : {std::pair<int32_t, const Bytes*>{0, &valet3}, {3, &valet3}, {5, &valet5}}) {
    tree_array_writer_t entry = tree_array_writer_t::open_nested(writer);
    entry.write_int(race);
    PutBinary(entry, *bytes);
  }
  return writer.finish();
}

// The binary element 1 of each companion entry of a "status" slice, by race.
std::map<int32_t, Bytes> ValetSlices(const Bytes& status) {
  const std::uint8_t* position = status.data();
  const packed_node_t root = packed_node_t::read(position, status.data() + status.size(), false);
  std::map<int32_t, Bytes> slices;
  const auto* elements = root.array();
  // Starts at 1 because element 0 is the head array. A root that is not an array gives an empty
  // map.
  for (std::size_t i = 1; elements != nullptr && i < elements->size(); ++i) {
    const auto& entry = *(*elements)[i].array();
    const auto bytes = entry[1].as_binary();
    slices[entry[0].as_int_or(0)] = Bytes(bytes.first, bytes.second);
  }
  return slices;
}

TEST_F(PlayerRecordsTest, ShortProgressArrayTakesDefaultsForTheRest) {
  tree_array_writer_t writer;
  writer.write_int(5);
  writer.write_int(7);
  const Bytes bytes = writer.finish();
  data::player_progress_section().set_stored(bytes.data(), bytes.data() + bytes.size());
  EXPECT_EQ(data::player_progress().level, 5);
  // Only elements 0 and 1 are stored, so experience keeps its default.
  EXPECT_EQ(data::player_progress().highest, 7);
  EXPECT_EQ(data::player_progress().experience, 0);
}

TEST_F(PlayerRecordsTest, ValetHpTellsRaceZeroFromAMissingSubRecord) {
  // DBL_MAX stands for no sub-record, which keeps it apart from a companion whose HP is really 0.
  EXPECT_EQ(data::get_valet_hp(3), DBL_MAX);
  EXPECT_FALSE(data::player_status_holder().exists()) << "asking creates nothing";
  EXPECT_FALSE(data::set_valet_hp(0, 5.0));
  EXPECT_EQ(data::get_valet_hp(0), 0.0);
  EXPECT_TRUE(data::set_valet_hp(3, 0.0));
  EXPECT_EQ(data::get_valet_hp(3), 0.0);
  EXPECT_EQ(data::get_valet_hp(4), DBL_MAX);
  // Setting HP must make the stored bytes stale, or a save would write the old ones.
  EXPECT_FALSE(data::player_status().stored_valid());
}

TEST_F(PlayerRecordsTest, StatusDecodesAndKeepsUntouchedSubRecordBytes) {
  const Bytes valet3 = OddValetBytes(20.0, 9);
  const Bytes valet5 = OddValetBytes(30.0, 4);
  const Bytes saved = StatusBytes(valet3, valet5);
  auto record = std::make_unique<data::player_status_t>();
  record->set_stored(saved.data(), saved.data() + saved.size());
  data::player_status_holder().set(std::move(record));

  data::player_status_t& status = data::player_status();
  EXPECT_EQ(status.hp, 12.5);
  EXPECT_EQ(status.mp, 40);
  EXPECT_EQ(status.tp, 7);
  EXPECT_EQ(status.dp, 1.5f);
  ASSERT_EQ(status.valets.size(), 2u) << "the entry of race 0 is skipped";
  // The companion stays undecoded until its HP is asked for below; the plain value field is read
  // only after that.
  EXPECT_FALSE(status.valets.at(3)->decoded());
  EXPECT_EQ(data::get_valet_hp(3), 20.0);
  EXPECT_EQ(status.valets.at(3)->value, 9);
  EXPECT_EQ(status.encoded(), saved) << "read only: saved as loaded";

  status.hp = 99.0;
  // A direct field write is not noticed by the record, so it has to be marked before encoding.
  status.mark_changed();
  EXPECT_TRUE(data::set_valet_hp(7, 1.0));
  const std::map<int32_t, Bytes> slices = ValetSlices(status.encoded());
  // Companion 3 was decoded but not changed and companion 5 was never decoded; both must keep
  // their bytes, trailing 12345 included, while the status around them is encoded anew.
  EXPECT_EQ(slices.at(3), valet3);
  EXPECT_EQ(slices.at(5), valet5);

  data::player_status_t reread;
  // The pointers come from separate calls, so encoded must return the same buffer while nothing
  // changes.
  reread.set_stored(status.encoded().data(), status.encoded().data() + status.encoded().size());
  EXPECT_EQ(reread.get().hp, 99.0);
  EXPECT_EQ(reread.valets.at(7)->get().hp, 1.0);
  EXPECT_EQ(reread.valets.at(7)->value, 0);
  EXPECT_EQ(reread.valets.at(5)->get().value, 4);
}

TEST_F(PlayerRecordsTest, NonArraySlicesLeaveTheDefaults) {
  tree_array_writer_t writer;
  writer.write_int(1);
  const Bytes not_array = {0x00};
  // Covers an array whose first element is a number instead of the head array, a lone byte and no
  // bytes at all.
  for (const Bytes& bytes : {writer.finish(), not_array, Bytes{}}) {
    data::player_status_t status;
    status.set_stored(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(status.get().hp, DBL_MAX);
    EXPECT_EQ(status.mp, INT32_MAX);
    EXPECT_EQ(status.tp, INT32_MAX);
    EXPECT_TRUE(status.valets.empty());
  }
}

TEST_F(PlayerRecordsTest, InvalidationResetsTheDerivedValues) {
  // Encoding first makes the stored bytes valid, so the checks below can tell whether invalidation
  // made them stale.
  data::player_status_t& status = data::player_status();
  (void)status.encoded();
  data::invalidate_player_passives();
  EXPECT_TRUE(status.stored_valid()) << "defaults already: nothing to change";
  // Written without marking the record changed, so the stale bytes checked at the end come from
  // the invalidation itself.
  status.kind16_mask = 0x30;
  status.vision = 2;
  data::invalidate_player_passives();
  EXPECT_EQ(status.vision, 0);
  EXPECT_EQ(status.kind16_mask, -1);
  EXPECT_EQ(status.kind58_id, 0);
  EXPECT_FALSE(status.stored_valid());
}

TEST_F(PlayerRecordsTest, PlayerTableCountsTheStatusConditionsByDefault) {
  Write<info::unitinf_t>("btUnit", {game_tables::Race(kRace, 1), game_tables::Item(kCharm, 6, 0x41, 9)});
  Write<info::passiveinf_t>("btPassive", {game_tables::Passive(kCharm, 40)});
  data::set_ivalue(0, kRace);
  const info::passiveinf_t* record = &info::equal_range_passiveinf(kCharm)[0];
  const data::shared_passive_table_t player = data::player_passives();
  EXPECT_TRUE(data::collect_passives(40, *player, nullptr, nullptr).empty()) << "no status record";

  // The table fetched earlier now reports this condition, so conditions are looked up at reading
  // time and not copied into the table.
  data::player_status().passives.append(data::passive_kind(40), {1, 0, record, nullptr, 0.0});
  EXPECT_EQ(data::collect_passives(40, *player, nullptr, nullptr).at(record), 1);
  int offered = 0;
  EXPECT_FALSE(data::any_passive(40, *player, nullptr, nullptr, [&](const info::passiveinf_t&) { return ++offered > 5; }));
  EXPECT_EQ(offered, 1);
  const data::passive_table_t other;
  EXPECT_TRUE(data::collect_passives(40, other, nullptr, nullptr).empty()) << "only the player's table";
  // Even an empty map counts as given and switches the default off.
  const data::condition_map_t given;
  EXPECT_TRUE(data::collect_passives(40, *player, &given, nullptr).empty()) << "a given map replaces it";
}

}  // namespace
