// The actor information table: lookups by race over the table as loaded and sorted.
#include "interface/actor/actor_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fld_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"

namespace {

using velkor::Interface::actorinf_t;
using velkor::Interface::find_actorinf;

class ActorInfoTable : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    // Drops what an earlier test loaded; otherwise its records would answer the look-ups here.
    velkor::fld_table<actorinf_t>().unload();
  }
  void TearDown() override {
    velkor::fld_table<actorinf_t>().unload();
    SetProgramFolder(L"");
  }
  // Unlike the helper of ActorFixture, this does not unload the table. A test that writes again
  // after a look-up must unload first.
  void Write(const std::vector<actorinf_t>& records) {
    program_.write("data/btActor.dat", test_support::FldFile(records));
  }

  // The temporary home is set up before the folder is made, by the order of the comma operator.
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

// `image` tells records of one key apart.
actorinf_t Record(int32_t key, int32_t image) {
  actorinf_t record;
  std::memset(&record, 0, sizeof record);
  record.key = key;
  record.figure_kind = 'S';
  record.image_number = image;
  return record;
}

gameid::RACE_ID Race(int32_t key) { return static_cast<gameid::RACE_ID>(key); }

TEST_F(ActorInfoTable, FindsOnlyExactKeysOfAnUnsortedFile) {
  Write({Record(0x21000140, 1), Record(-3, 2), Record(0, 3), Record(0x21000101, 4)});
  struct Case {
    int32_t key;
    int32_t image;  // 0: no record
  };
  // The keys probe below the smallest, in the gaps, on each record and above the largest. -3 has
  // to sort before 0, so the order must be signed. Image numbers start at 1, which leaves 0 free
  // for "no record".
  const Case cases[] = {{-4, 0}, {-3, 2}, {-1, 0}, {0, 3}, {1, 0}, {0x21000101, 4}, {0x21000102, 0},
                        {0x21000140, 1}, {0x7fffffff, 0}};
  for (const Case& c : cases) {
    const actorinf_t* record = find_actorinf(Race(c.key));
    ASSERT_EQ(record != nullptr, c.image != 0) << c.key;
    if (record) {
      EXPECT_EQ(record->image_number, c.image) << c.key;
    }
  }
}

// Below 33 records the sort is an insertion sort, from 33 on a merge: both keep the file order
// of equal keys, and the lookup answers the first of them.
TEST_F(ActorInfoTable, EqualKeysKeepTheirFileOrderOnBothSortPaths) {
  for (int count : {5, 32, 33, 70}) {
    velkor::fld_table<actorinf_t>().unload();
    std::vector<actorinf_t> records;
    // With 5 records the keys are 1, 0, 3, 2, 1 and the images 1 to 5. Key 1 thus stands at images
    // 1 and 5, and the look-up must answer image 1. Every count is at least 4, so all keys from 0
    // to 3 occur.
    for (int at = 0; at < count; ++at) records.push_back(Record((count - at) % 4, at + 1));
    Write(records);
    for (int32_t key = 0; key < 4; ++key) {
      const actorinf_t* found = find_actorinf(Race(key));
      ASSERT_NE(found, nullptr) << count << " records, key " << key;
      int32_t first_in_file = 0;
      for (const actorinf_t& record : records)
        if (record.key == key) {
          first_in_file = record.image_number;
          break;
        }
      EXPECT_EQ(found->image_number, first_in_file) << count << " records, key " << key;
      int32_t previous = 0;
      // Walks the run of equal keys, where image numbers must rise strictly if file order was
      // kept. The end check comes before the key is read, because the run of the largest key
      // reaches the table's end.
      for (const actorinf_t* at = found; at != velkor::fld_table<actorinf_t>().end() && at->key == key; ++at) {
        EXPECT_GT(at->image_number, previous) << count << " records, key " << key;
        previous = at->image_number;
      }
    }
  }
}

TEST_F(ActorInfoTable, MissingOrDamagedTableAnswersNothing) {
  EXPECT_EQ(find_actorinf(Race(0)), nullptr) << "no file";
  // The look-up above ran without a file; unloading makes the next one start afresh with the file
  // written below.
  velkor::fld_table<actorinf_t>().unload();
  std::string cut = test_support::FldFile(std::vector<actorinf_t>{Record(7, 1), Record(8, 2)});
  cut.resize(cut.size() - 1);
  program_.write("data/btActor.dat", cut);
  // Key 7 is the first record and lies ahead of the missing byte, yet it is not answered: a short
  // file is refused as a whole.
  EXPECT_EQ(find_actorinf(Race(7)), nullptr) << "a file one byte short of its records";
}

}  // namespace
