// The revealed markers in the battle save: the record's bytes, its reuse and its reload.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "interface/marker/marker_record.h"
#include "tests/interface/fade/fade_fixture.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace fade_test;

// The revealed unit ids are packed into a byte record that the view keeps and save_markers writes
// under "marker". The record is rebuilt only when record_valid is 0, so whoever changes the set
// has to clear that flag. Save and Load take a whole document there and back, while Document wraps
// chosen bytes to imitate a damaged save. Loading hands the ids to the caller and leaves the
// view's own set empty.
class MarkerRecordTest : public FadeFixture {
 protected:
  // A save document holding only what save_markers writes (or `bytes` under "marker").
  std::vector<std::uint8_t> Save() {
    velkor::tree_object_writer_t document;
    velkor::Interface::save_markers(*view_, document);
    return document.finish();
  }
  static std::vector<std::uint8_t> Document(const std::vector<std::uint8_t>& bytes) {
    velkor::tree_object_writer_t document;
    document.put_string("marker");
    document.put_binary(bytes.data(), bytes.data() + bytes.size());
    return document.finish();
  }
  std::set<std::int32_t> Load(const std::vector<std::uint8_t>& saved) {
    const std::uint8_t* position = saved.data();
    const packed_node_t root = packed_node_t::read(position, saved.data() + saved.size(), false);
    return velkor::Interface::load_markers(*view_, root);
  }
};

TEST_F(MarkerRecordTest, TheRecordIsAnAscendingArrayOfIdsClosedBy0x80) {
  view_->revealed = {5, 3};
  const std::vector<std::uint8_t>& record = velkor::Interface::marker_record(*view_);
  // 0x08 opens the array, each id follows a 0x14, and 0x80 closes it; 3 comes before 5 because the
  // set is ordered.
  EXPECT_EQ(record, (std::vector<std::uint8_t>{0x08, 0x14, 0x03, 0x14, 0x05, 0x80}));
  EXPECT_EQ(view_->record_valid, 1);

  view_->revealed.clear();
  // Without this the record built above would be returned again, although the set is now empty.
  view_->record_valid = 0;
  EXPECT_EQ(velkor::Interface::marker_record(*view_), (std::vector<std::uint8_t>{0x08, 0x80}));
}

TEST_F(MarkerRecordTest, AnUnchangedSetReusesItsRecord) {
  view_->revealed = {0x20000003, 0x20000009};
  const std::vector<std::uint8_t> first = Save();
  view_->revealed.insert(0x2000000a);  // not through a marker: the record is not told
  EXPECT_EQ(Save(), first);
  view_->record_valid = 0;
  EXPECT_NE(Save(), first);
}

TEST_F(MarkerRecordTest, LoadingReturnsTheSavedSetAndLeavesTheViewsEmpty) {
  view_->revealed = {0x20000003, 0x20000009};
  const std::vector<std::uint8_t> saved = Save();
  // Set by hand so that the check below shows loading clears it.
  view_->record_valid = 1;
  EXPECT_EQ(Load(saved), (std::set<std::int32_t>{0x20000003, 0x20000009}));
  EXPECT_TRUE(view_->revealed.empty());
  EXPECT_EQ(view_->record_valid, 0);

  velkor::tree_object_writer_t empty;
  EXPECT_TRUE(Load(empty.finish()).empty()) << "no \"marker\" entry";
}

TEST_F(MarkerRecordTest, ADamagedRecordLoadsWhatIsSound) {
  EXPECT_TRUE(Load(Document({0x14, 0x03})).empty()) << "no array";
  // The entry's value is missing, so nothing is taken from it.
  EXPECT_TRUE(Load(Document({0x08, 0x14})).empty()) << "cut inside an entry";
  // A string between two ids is passed over, and the id after it is still read.
  velkor::tree_array_writer_t mixed;
  mixed.write_int(4);
  mixed.put_string("x");
  mixed.write_int(6);
  EXPECT_EQ(Load(Document(mixed.finish())), (std::set<std::int32_t>{4, 6}));
}

}  // namespace
