// The sample data's puppet table, read from the built sample archive.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

#include "puppet/event/event_kinds.h"
#include "puppet/table/puppet_table_loader.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using velkor::puppet::implement_t;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(SamplePuppetTable, TheModelFigureAndTheLanternLoadFromTheSampleArchive) {
  // The comma makes the temporary home take effect before the folder is created.
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  const int logging = loggingEnabled;
  // Logging is forced on while the table loads, because with it off a loading error could pass
  // unseen by the check on the captured text. The old setting is put back right after.
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  implement_t::shared_t table;
  table.categories = velkor::puppet::LoadPuppetTable();
  const std::string log = testing::internal::GetCapturedStderr();
  loggingEnabled = logging;
  // Done before the checks on the table, so that one that fails and returns early does not leave
  // later tests with this folder.
  SetProgramFolder(L"");
  EXPECT_THAT(log, Not(HasSubstr("error")));

  const implement_t::table_entry_t* figure = table.find('M', "FIGURE");
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->load_option, 1);
  EXPECT_EQ(figure->suffix_pattern, 0);
  for (const char* motion : {"STAND", "BASIC", "WALK", "ATTACK01"}) {
    SCOPED_TRACE(motion);
    const auto found = figure->motions.find(velkor::string_t(motion));
    ASSERT_NE(found, figure->motions.end());
    ASSERT_TRUE(found->second->source->parts);
    EXPECT_EQ(found->second->source->parts->front().name, motion) << "each motion plays the model's set of its name";
  }
  const implement_t::anime_inf_t& attack = *figure->motions.at(velkor::string_t("ATTACK01"));
  EXPECT_DOUBLE_EQ(attack.source->H, 0.6);
  EXPECT_DOUBLE_EQ(attack.source->D, 0.7);
  // Each event kind sets its own bit, so the order of the events and repeats of a kind make no
  // difference. Bits 0, 1, 2, 4, 5 and 6 add up to 1 + 2 + 4 + 16 + 32 + 64 = 119, which is 0x77;
  // bit 3 is not used.
  int kinds_seen = 0;
  for (const auto& [time, event] : attack.events) {
    const velkor::puppet::event_t* e = event.get();
    kinds_seen |= dynamic_cast<const velkor::puppet::sound_t*>(e) ? 1 << 0 : 0;
    kinds_seen |= dynamic_cast<const velkor::puppet::callback_t*>(e) ? 1 << 1 : 0;
    kinds_seen |= dynamic_cast<const velkor::puppet::smoke_t*>(e) ? 1 << 2 : 0;
    kinds_seen |= dynamic_cast<const velkor::puppet::show_accessory_t*>(e) ? 1 << 4 : 0;
    kinds_seen |= dynamic_cast<const velkor::puppet::hide_accessory_t*>(e) ? 1 << 5 : 0;
    kinds_seen |= dynamic_cast<const velkor::puppet::begin_locus_t*>(e) ? 1 << 6 : 0;
  }
  EXPECT_EQ(kinds_seen, 0x77) << "one event of every kind";
  ASSERT_TRUE(figure->locus);
  EXPECT_EQ(figure->locaters.size(), 3u);

  const implement_t::table_entry_t* lantern = table.find('A', "LANTERN");
  ASSERT_NE(lantern, nullptr);
  // The value that root key "a" gives to a figure with motions; FIGURE above, under M, has the two
  // flags the other way round.
  EXPECT_EQ(lantern->suffix_pattern, 1);
  EXPECT_EQ(lantern->motions.size(), 2u);
}

}  // namespace
