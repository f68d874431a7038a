/*
 * Checks the defaults of a fresh player status, the hash used for passive keys, and the
 * bookkeeping that appends an encoded block to a save body. The last uses a stub encoder of known
 * length, so offsets and sizes can be predicted.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

#include "data/party/player_status_record.h"
#include "data/sections/save_body_section.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace info = velkor::info;

TEST(PlayerStatusTest, DefaultsReadAsFullGaugesAndEmptyTables) {
  const velkor::data::player_status_t status;
  // Each of these gauges starts at the largest value of its type, while dp starts at zero.
  EXPECT_EQ(status.hp, DBL_MAX);
  EXPECT_EQ(status.mp, INT32_MAX);
  EXPECT_EQ(status.tp, INT32_MAX);
  EXPECT_EQ(status.dp, 0.0f);
  EXPECT_TRUE(status.passives.empty());
  EXPECT_EQ(status.passives.max_load_factor(), 1.0f);
  EXPECT_TRUE(status.valets.empty());
  EXPECT_EQ(status.vision, 0);
  EXPECT_EQ(status.kind16_mask, -1);
  EXPECT_EQ(status.kind58_id, 0);
}

TEST(PlayerStatusTest, PassiveKindHashIsFnv1aOverFourBytes) {
  // FNV-1a of the bytes 01 00 00 00, 00 00 00 00 and 78 56 34 12.
  EXPECT_EQ(velkor::data::fnv1a_key_hash()(info::passive{1}), 0xFB69B604u);
  // Four zero bytes still move the hash away from its starting value, so key 0 does not hash to 0.
  EXPECT_EQ(velkor::data::fnv1a_key_hash()(info::passive{0}), 0x4B95F515u);
  EXPECT_EQ(velkor::data::fnv1a_key_hash()(info::passive{0x12345678}), 0xA3649785u);
}

// Appends without clearing, as the section code measures how far the body has grown.
bool EncodeTenBytes(std::vector<uint8_t>& body) {
  body.insert(body.end(), 10, 0xEE);
  return true;
}

TEST(GameDataSectionTest, EntryCoversTheEncodedBlock) {
  std::vector<uint8_t> body;
  std::vector<section_entry_t> sections;
  EXPECT_TRUE(AppendGameDataSection(body, sections, EncodeTenBytes));
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].offset, 0u);
  EXPECT_EQ(sections[0].size, 10u);

  // With 100 bytes already in the body, the new entry starts at 100 and the earlier entry stays as
  // it was.
  std::vector<uint8_t> longer(100, 1);
  std::vector<section_entry_t> earlier = {{0, 100}};
  EXPECT_TRUE(AppendGameDataSection(longer, earlier, EncodeTenBytes));
  ASSERT_EQ(earlier.size(), 2u);
  EXPECT_EQ(earlier[0].offset, 0u);
  EXPECT_EQ(earlier[0].size, 100u);
  EXPECT_EQ(earlier[1].offset, 100u);
  EXPECT_EQ(earlier[1].size, 10u);
}

}  // namespace
