/*
 * Checks how battle parameters are looked up by id and read as numbers or weighted id lists.
 * ParamTree() builds one packed tree whose entry 12 holds both good and odd values. BtParamTest
 * installs that tree directly, while BtParamFileTest writes it to data/btParam.dat and so also
 * covers loading, caching and the reset. The tests first find an entry and then pass it to the
 * param functions, which have to cope with an empty entry too.
 */
#include "battle_records/bt_param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/context/info_candidates.h"
#include "data/sections/game_data_reset.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace battle = velkor::battle;
using velkor::tree_array_writer_t;
using velkor::tree_object_writer_t;

// {"12": {"life": 7, "distance": [x, "no", 2.5], "usage": [1, 2, "end"], "text": "9",
//  "deliverable": [5, {"30": [101, 102, 103], "0": 104, "-2": 105, "x": 106, "4": 0},
//                  {"8": 107, "2.5": [], "1": [108, 0]}]},
//  "012": {"life": 1}, "0": {"life": 2}, "abc": {"life": 3}, "13": 4}
std::vector<std::uint8_t> ParamTree() {
  tree_object_writer_t root;
  root.put_string("12");
  {
    // Each nested writer has its own block, so it is gone before its parent writes the next
    // member. An object takes a name first and then the value.
    auto entry = tree_object_writer_t::open_nested(root);
    entry.put_string("life");
    entry.write_int(7);
    entry.put_string("distance");
    {
      auto list = tree_array_writer_t::open_nested(entry);
      list.put_string("x");
      list.put_string("no");
      list.write_double(2.5);
    }
    entry.put_string("usage");
    {
      auto list = tree_array_writer_t::open_nested(entry);
      list.write_int(1);
      list.write_uint(2);
      list.put_string("end");
    }
    entry.put_string("text");
    entry.put_string("9");
    entry.put_string("deliverable");
    {
      auto list = tree_array_writer_t::open_nested(entry);
      list.write_int(5);
      {
        auto weights = tree_object_writer_t::open_nested(list);
        weights.put_string("30");
        {
          auto ids = tree_array_writer_t::open_nested(weights);
          for (std::uint32_t id : {101u, 102u, 103u}) ids.write_uint(id);
        }
        // None of these names is a positive number, so id 104 must not turn up in any list.
        for (const char* name : {"0", "-2", "x"}) {
          weights.put_string(name);
          weights.write_uint(104);
        }
        // The weight is valid here but the id is 0, which is skipped as well.
        weights.put_string("4");
        weights.write_uint(0);
      }
      {
        auto weights = tree_object_writer_t::open_nested(list);
        weights.put_string("8");
        weights.write_uint(107);
        // A valid weight over no ids: it adds no entry, and its 2.5 must stay out of the total.
        weights.put_string("2.5");
        { auto empty = tree_array_writer_t::open_nested(weights); }
        // The blank and the plus sign are accepted, so this weight reads as 1. The id 0 in the
        // array still counts when the weight is split.
        weights.put_string(" +1");
        {
          auto ids = tree_array_writer_t::open_nested(weights);
          ids.write_uint(108);
          ids.write_uint(0);
        }
      }
    }
  }
  // "012" reads as 12 and so collides with the first entry; its life of 1 instead of 7 would show
  // which of the two was kept.
  for (const char* name : {"012", "0", "abc"}) {
    root.put_string(name);
    auto entry = tree_object_writer_t::open_nested(root);
    entry.put_string("life");
    entry.write_int(1);
  }
  root.put_string("13");
  root.write_int(4);
  return root.finish();
}

class BtParamTest : public ::testing::Test {
 protected:
  void SetUp() override { battle::reset_bt_param(std::make_unique<battle::bt_param_t>(ParamTree())); }
  // Dropping the table keeps this tree from reaching later tests.
  void TearDown() override { battle::reset_bt_param(nullptr); }
};

TEST_F(BtParamTest, OnlyObjectMembersWithANonZeroNumberAreEntriesAndTheFirstOfAnIdStays) {
  EXPECT_EQ(battle::param_number(battle::find_bt_param(12), "life", -1.0), 7.0)
      << "\"012\" does not replace \"12\"";
  // 0 is no valid id, 13 holds a plain number instead of an object, and 14 is absent.
  for (std::int32_t id : {0, 13, 14}) EXPECT_TRUE(battle::find_bt_param(id).is_empty()) << id;
  EXPECT_EQ(battle::param_number(battle::find_bt_param(99), "life", -1.0), -1.0);
}

TEST_F(BtParamTest, NumbersComeFromScalarsOrArraysAndAnythingElseFallsBack) {
  const packed_node_t& entry = battle::find_bt_param(12);
  // The index is passed as a function, so a test can tell whether it was asked for at all.
  const auto index = [](unsigned at) { return std::function<unsigned()>([at] { return at; }); };
  // The plain column is for param_number, which takes no index and gives the first number of an
  // array; the other is for param_number_at.
  const struct {
    const char* name;
    unsigned index;
    double plain;
    double at;
  } cases[] = {
      {"life", 9, 7.0, 7.0},      // a scalar whatever the index
      {"distance", 0, 2.5, 2.5},  // the first number at or after the index
      {"distance", 2, 2.5, 2.5},
      {"distance", 3, 2.5, 2.5},  // past the end: the last element, a number
      {"usage", 1, 1.0, 2.0},
      {"usage", 2, 1.0, -1.0},  // a string at the index and nothing numeric after it
      {"usage", 7, 1.0, -1.0},  // past the end: the last element is a string
      {"text", 0, -1.0, -1.0},  // a string is no number, even "9"
      {"missing", 0, -1.0, -1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(battle::param_number(entry, c.name, -1.0), c.plain) << c.name;
    EXPECT_EQ(battle::param_number_at(entry, c.name, index(c.index), -1.0), c.at)
        << c.name << " at " << c.index;
  }
  EXPECT_EQ(battle::param_number_at(entry, "life", std::function<unsigned()>(), -1.0), 7.0)
      << "a scalar never calls the index";
  // An array does need the index, and calling an empty std::function throws.
  EXPECT_THROW(battle::param_number_at(entry, "usage", std::function<unsigned()>(), -1.0),
               std::bad_function_call);
}

TEST_F(BtParamTest, SplitSharesAnArraysWeightAmongItsIds) {
  const packed_node_t& entry = battle::find_bt_param(12);
  // Element 0 is the number 5, so the search moves on to element 1. Its weight of 30 is shared by
  // ids 101 to 103, 10 each.
  const battle::weighted_ids_t split = battle::param_weighted_ids(entry, 0, true);
  ASSERT_EQ(split.entries.size(), 3u)
      << "index 0 is no object: the next one is taken; weights 0, -2, x and id 0 skip";
  for (std::size_t at = 0; at < 3; ++at) {
    EXPECT_EQ(split.entries[at].weight, 10.0);
    EXPECT_EQ(split.entries[at].value, static_cast<std::int32_t>(101 + at));
  }
  EXPECT_EQ(split.total, 30.0);
  // Without the split each id carries the full 30, so the total is 3 * 30 = 90.
  const battle::weighted_ids_t whole = battle::param_weighted_ids(entry, 1, false);
  ASSERT_EQ(whole.entries.size(), 3u);
  EXPECT_EQ(whole.entries[0].weight, 30.0);
  EXPECT_EQ(whole.total, 90.0);
}

TEST_F(BtParamTest, TheChosenElementIsTheFirstObjectAtOrAfterTheIndexOrTheLastOnePastTheEnd) {
  const packed_node_t& entry = battle::find_bt_param(12);
  // Index 2 is the last object itself; 3 and 40 lie past the end and fall back to it.
  for (unsigned index : {2u, 3u, 40u}) {
    const battle::weighted_ids_t list = battle::param_weighted_ids(entry, index, true);
    ASSERT_EQ(list.entries.size(), 2u) << index << ": an empty array and id 0 give nothing";
    EXPECT_EQ(list.entries[0].value, 107);
    EXPECT_EQ(list.entries[1].value, 108);
    EXPECT_EQ(list.entries[1].weight, 0.5) << "\" +1\" reads as 1, split over two ids";
    // 8 for id 107 plus the 0.5 of id 108; the half that falls to id 0 is lost.
    EXPECT_EQ(list.total, 8.5);
  }
  EXPECT_TRUE(battle::param_weighted_ids(battle::find_bt_param(99), 0, false).entries.empty());
}

class BtParamFileTest : public game_tables::GameTablesTest {};

TEST_F(BtParamFileTest, TheTableIsReadOnFirstUseAndAgainAfterTheGameDataReset) {
  WriteFile("data/btParam.dat", ParamTree());
  // Only 101 and 103 get a record. Each keeps the full weight of 30, and 102 adds nothing to the
  // total of 60.
  Write("btUnit", std::vector<velkor::info::unitinf_t>{game_tables::Race(101, 1), game_tables::Race(103, 2)});
  const battle::weighted_units_t units = battle::param_deliverable_units(battle::find_bt_param(12), 1);
  ASSERT_EQ(units.entries.size(), 2u) << "102 has no unit record";
  EXPECT_EQ(units.entries[0].value->id, 101);
  EXPECT_EQ(units.entries[1].value->id, 103);
  EXPECT_EQ(units.total, 60.0);

  tree_object_writer_t root;
  root.put_string("12");
  {
    auto entry = tree_object_writer_t::open_nested(root);
    entry.put_string("area-ratio");
    entry.write_double(0.5);
  }
  // The first tree has no "area-ratio", so the fallback of 0.25 shows that the old table is still
  // in use, and 0.5 that the new file was read.
  WriteFile("data/btParam.dat", root.finish());
  EXPECT_EQ(battle::param_number(battle::find_bt_param(12), "area-ratio", 0.25), 0.25)
      << "kept until the reset";
  ResetGameData();
  EXPECT_EQ(battle::param_number(battle::find_bt_param(12), "area-ratio", 0.25), 0.5);
}

TEST_F(BtParamFileTest, InfoCandidatesAreTheFirstDeliverableListOfTheSelector) {
  WriteFile("data/btParam.dat", ParamTree());
  // 107 has a record too, so its absence from the result shows that only the first list is used.
  Write("btUnit", std::vector<velkor::info::unitinf_t>{game_tables::Race(101, 1), game_tables::Race(103, 2),
                                                       game_tables::Race(107, 3)});
  // The first object element of "deliverable" is the one past the number 5: 30 on 101-103.
  const auto list = velkor::battle::logic::collect_info_candidates(0x800000 | 12, 103);
  ASSERT_EQ(list.entries.size(), 1u) << "102 has no record and 103 is excluded";
  EXPECT_EQ(list.entries[0].value->id, 101);
  // The excluded 103 leaves the total as well, and the weight is not split.
  EXPECT_EQ(list.total, 30.0);
}

TEST_F(BtParamFileTest, AMissingOrDamagedFileGivesTheEmptyEntry) {
  EXPECT_TRUE(battle::find_bt_param(12).is_empty());
  WriteFile("data/btParam.dat", {0x08, 0x14});
  // The lookup above has already settled on an empty table, so the new file is read only after a
  // reset.
  ResetGameData();
  EXPECT_TRUE(battle::find_bt_param(12).is_empty()) << "a root that is no object";
}

}  // namespace
