/*
 * Checks which devil skills are available at a level, their order, and the curve and highest value
 * computed from them. Devil and Skill build raw records that are written as the two game tables,
 * and devil_skills_t joins them by id. The second test holds devil_gauge_t and devil_highest to
 * the same results, then changes a table to show that a reused gauge follows it.
 */
#include "battle_records/devil_skills.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "tests/data/game_tables_fixture.h"

namespace {

using velkor::info::deviltryinf_t;
using velkor::info::skillinf_t;

// Three values are placed by byte offset, at 6, 10 and 12, so a change to the record's layout has
// to be repeated here. The rest of the record is zero.
deviltryinf_t Devil(std::int32_t id, std::uint16_t opens, std::uint16_t ordinal = 0, std::int32_t fill = 1) {
  auto record = game_tables::Zeroed<deviltryinf_t>();
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  record.id = id;
  std::memcpy(bytes + 6, &opens, sizeof opens);
  std::memcpy(bytes + 10, &ordinal, sizeof ordinal);
  std::memcpy(bytes + 12, &fill, sizeof fill);
  return record;
}

skillinf_t Skill(std::int32_t id, std::int16_t value, std::int32_t order, std::uint8_t byte80 = 0) {
  auto record = game_tables::Zeroed<skillinf_t>();
  record.id = id;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 6, &value, sizeof value);
  record.order = order;
  reinterpret_cast<std::uint8_t*>(&record)[80] = byte80;
  return record;
}

// The next float above the value. The curve is compared for exact equality, so the plain 5.0 or
// 20.0 would not match.
float Above(float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); }

class DevilSkillsTest : public game_tables::GameTablesTest {};

TEST_F(DevilSkillsTest, ListSortsByOrderKeepsMarkedSkillsLastAndBuildsTheCurve) {
  // The loader stores each skill's file position as its sort key: 0x10000003 comes first.
  Write<skillinf_t>("btSkill", {Skill(0x10000003, 30, 0), Skill(0x10000001, 10, 0), Skill(0x10000002, 10, 0),
                                Skill(0x10000004, 50, 0, 0x20), Skill(0x10000005, 90, 0)});
  Write<deviltryinf_t>("btDeviltry", {Devil(0x10000001, 1), Devil(0x10000002, 1), Devil(0x10000003, 5),
                                      Devil(0x10000004, 1), Devil(0x10000005, 50), Devil(0x10000009, 1)});
  // At level 10 the skill that opens at 50 is left out. The marked skill is listed, but its 50
  // counts neither towards the highest value nor as a point of the curve.
  const velkor::info::devil_skills_t list(10);
  std::vector<std::int32_t> ids;
  for (const auto& skill : list.skills) ids.push_back(skill.entry->skill_id);
  // The byte-80 skill comes after the sorted part; a devil record without skill is left out.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{0x10000003, 0x10000001, 0x10000002, 0x10000004}));
  EXPECT_EQ(list.highest, 30);
  ASSERT_EQ(list.curve.size(), 2u);
  EXPECT_EQ(list.curve.at(10), Above(5.0f));
  EXPECT_EQ(list.curve.at(30), Above(20.0f));
  EXPECT_EQ(list.skills[0].entry->to, 32767);
  EXPECT_EQ(list.skills[0].entry->rate, 1.0f);
  EXPECT_EQ(velkor::info::devil_skills_t(99).highest, 90);
}

TEST_F(DevilSkillsTest, AKeptGaugeIsRefilledFromTheTablesAsTheyAreNow) {
  Write<skillinf_t>("btSkill", {Skill(0x10000001, 10, 0), Skill(0x10000002, 30, 0), Skill(0x10000003, 30, 0),
                                Skill(0x10000004, 50, 0, 0x20), Skill(0x10000005, 90, 0)});
  Write<deviltryinf_t>("btDeviltry", {Devil(0x10000001, 1, 0, 0), Devil(0x10000002, 1, 4), Devil(0x10000003, 1, 2),
                                      Devil(0x10000004, 1), Devil(0x10000005, 50)});
  velkor::info::devil_gauge_t gauge;
  // One gauge serves both levels, so the second fill has to replace the first result and not add
  // to it.
  for (const int level : {10, 99}) {
    const velkor::info::devil_skills_t list(level);
    gauge.fill(level);
    EXPECT_EQ(gauge.highest, list.highest) << level;
    EXPECT_EQ(velkor::info::devil_highest(level), list.highest) << level;
    EXPECT_EQ(gauge.curve, (std::vector<std::pair<std::int32_t, float>>(list.curve.begin(), list.curve.end()))) << level;
  }
  // Level 99 gives points for 10, 30 and 90 in rising order, so index 1 is the value 30, shared by
  // ordinals 4 and 2.
  ASSERT_EQ(gauge.curve.size(), 3u);
  EXPECT_EQ(gauge.curve[1], std::make_pair(30, Above(5.0f))) << "a value takes its highest ordinal";

  // Four devil records now have no skill and drop out, leaving the single point 20.
  Write<skillinf_t>("btSkill", {Skill(0x10000001, 20, 0)});
  gauge.fill(99);
  EXPECT_EQ(gauge.highest, 20);
  EXPECT_EQ(velkor::info::devil_highest(99), 20);
  EXPECT_EQ(gauge.curve, (std::vector<std::pair<std::int32_t, float>>{{20, Above(20.0f)}}));
}

}  // namespace
