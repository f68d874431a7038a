// The record book built from the sample's own race numbers and names: every listed race and
// number has a name, and the book sorts them by their sort texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/items/record_book_rows.h"
#include "data/party/valet_records.h"
#include "data/sections/game_data_reset.h"
#include "tests/support/kept_tables.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"

namespace {

namespace camp = velkor::camp;

std::vector<std::string> Labels(camp::record_list_kind kind) {
  const camp::record_menu_t::plugin_t plugin(nullptr, kind, velkor::fld_table<velkor::info::racenoinf_t>().records());
  std::vector<std::string> labels;
  for (const auto& row : plugin.rows()) labels.push_back(row->label().c_str());
  return labels;
}

TEST(SampleRecordBookTest, TheSampleRacesAndRecordsAreListedByName) {
  const test_support::FreshKeptTables kept_tables;
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  ResetGameData();
  velkor::data::add_valet(21, 1);

  EXPECT_EQ(Labels(camp::record_list_kind::races),
            (std::vector<std::string>{"Bran", "Mira", "Cave Rat", "Stone Boar"}));
  EXPECT_EQ(Labels(camp::record_list_kind::book),
            (std::vector<std::string>{"Bran", "Cave Rat", "Ember Wyrm", "Mira", "Stone Boar"}));

  ResetGameData();
  SetProgramFolder(L"");
}

}  // namespace
