// The companion growth report: what it lists against a snapshot, in which order, and when it
// shows nothing; its keep-alive handles go exactly once whichever way the report ends.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/report/valet_growth_report.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "tests/data/game_tables_fixture.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
namespace info = velkor::info;

// The three ids serve both the tables and the name texts, which is how a message such as "learnt
// Bite" gets its words.
constexpr int32_t kRace = 32;
constexpr int32_t kRankSkill = 500;   // opens at youriki rank 2
constexpr int32_t kLevelSkill = 501;  // applies from level 6

// One state of the companion. A test writes one shape, takes a snapshot, writes a second shape and
// asks for the report of the difference.
struct shape_t {
  int32_t level;
  int32_t rank;
  std::array<int32_t, 4> youkon;
};

// The opener installed here stands in for the notice box. It records the text and the placement
// and keeps the close callback, so that the test decides when the box closes.
class CampGrowth : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    auto unit = game_tables::Race(kRace, 2);
    unit.minimum_level = 1;
    Write<info::unitinf_t>("btUnit", {unit});
    auto master = game_tables::Zeroed<info::masterinf_t>();
    master.id = kRace;
    // Each skill opens by one route alone. The other condition, 32767 here and 99 in the next
    // entry, is far above anything the cases reach.
    master.entries[0] = {kRankSkill, 32767, 2, 0.0f};
    master.entries[1] = {kLevelSkill, 6, 99, 0.0f};
    Write<info::masterinf_t>("btMaster", {master});
    load_bt_text();
    auto& texts = get_bt_text_group(0);
    texts[149] = "%s youkon up";
    texts[150] = "%s youkon cleared";
    texts[166] = "%s level up";
    texts[167] = "%s rank up";
    texts[168] = "Lv %d";
    texts[169] = "* %s";
    texts[170] = "learnt %s";
    auto& names = get_bt_text_group(1);
    names[kRace] = "Imp";
    names[kRankSkill] = "Guard";
    names[kLevelSkill] = "Bite";
    auto& arrays = get_bt_text_arrays(1);
    // A milestone id holds the index of the youkon value in its second lowest byte and the points
    // reached in its lowest. Value 2 reaching 4 is thus 0x2C010204, and the text shown is the
    // second string of the array.
    arrays[0x2C010204] = {"", "two-four"};
    arrays[0x2C010205] = {"", "two-five"};
    arrays[0x2C010103] = {"", ""};  // empty: skipped
    camp::install_notice_opener([this](const std::string& text, std::function<void()> on_close, double placement) {
      shown.push_back(text);
      placements.push_back(placement);
      pending_close = std::move(on_close);
      // The report hands on whatever the opener returns, so a non-null pointer to anything is
      // enough to stand for an open box.
      auto box = std::make_shared<int>(0);
      return std::shared_ptr<void>(box);
    });
  }
  // The opener captures this fixture, so it must be removed before the fixture goes. The kept
  // callback is dropped as well, together with whatever it still holds.
  void TearDown() override {
    camp::install_notice_opener(nullptr);
    pending_close = nullptr;
    reset_bt_text();
    GameTablesTest::TearDown();
  }

  // The level and the youkon values live in the companion's record, but the rank is kept in a
  // section of its own. Both have to be written for a shape to be complete.
  static void Shape(const shape_t& shape) {
    data::valet_record_t& record = data::valets_section().modify()[kRace];
    record.unit_id = kRace;
    record.level.level = shape.level;
    std::copy(shape.youkon.begin(), shape.youkon.end(), record.youkon);
    data::youriki_ranks_section().modify()[kRace] = shape.rank;
  }
  static camp::valet_snapshot_t Snapshot() {
    camp::valet_snapshot_t snapshot;
    snapshot.race = kRace;
    snapshot.capture(kRace);
    return snapshot;
  }

  std::vector<std::string> shown;
  std::vector<double> placements;
  std::function<void()> pending_close;
};

// A message has its headings first, in the order rank, youkon, level, then a blank line and the
// details. Without details the blank line is left out too. Level 4 to 7 passes 6, where Bite
// opens, but only the level reached gets a line.
TEST_F(CampGrowth, ListsWhatGrewInTheOrderOfTheReport) {
  struct case_t {
    const char* what;
    shape_t before;
    shape_t after;
    const char* message;  // null: no box
  };
  const case_t cases[] = {
      {"level 4 to 7: one detail line and the skill opened on the way", {4, 0, {0, 0, 0, 0}}, {7, 0, {0, 0, 0, 0}},
       "Imp level up\n\nLv 7\nlearnt Bite\n"},
      {"youkon value 2 from 3 to 5", {8, 0, {0, 0, 3, 0}}, {8, 0, {0, 0, 5, 0}},
       "Imp youkon up\n\n* two-four\n* two-five\n"},
      {"a missing or empty milestone is skipped", {8, 0, {0, 1, 0, 0}}, {8, 0, {0, 4, 0, 0}}, "Imp youkon up\n"},
      {"only value 0 raised: no milestone", {8, 0, {2, 0, 0, 0}}, {8, 0, {9, 0, 0, 0}}, "Imp youkon up\n"},
      {"every value to 0", {8, 0, {1, 2, 3, 0}}, {8, 0, {0, 0, 0, 0}}, "Imp youkon cleared\n"},
      {"rank up opens its skill", {8, 1, {0, 0, 0, 0}}, {8, 2, {0, 0, 0, 0}}, "Imp rank up\n\nlearnt Guard\n"},
      {"headings in their order", {4, 1, {0, 0, 0, 0}}, {5, 2, {1, 0, 0, 0}},
       "Imp rank up\nImp youkon up\nImp level up\n\nLv 5\nlearnt Guard\n"},
      {"nothing grew", {8, 1, {1, 2, 3, 4}}, {8, 1, {1, 2, 3, 4}}, nullptr},
      {"a level lost is no growth", {8, 0, {0, 0, 0, 0}}, {5, 0, {0, 0, 0, 0}}, nullptr},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    Shape(c.before);
    // The snapshot has to be taken between the two shapes, since the report compares it with the
    // live records at the time of the call.
    camp::valet_snapshot_t snapshot = Snapshot();
    Shape(c.after);
    int closed = 0;
    std::shared_ptr<void> box =
        camp::report_valet_changes(snapshot, nullptr, {[&closed] { ++closed; }}, camp::kGrowthReportPlacement);
    // With nothing to show there is no box whose closing could run the callback, so the report
    // runs it before returning. Whoever waits for it goes on in either case.
    if (c.message == nullptr) {
      EXPECT_EQ(box, nullptr);
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(closed, 1) << "the callback runs at once";
      continue;
    }
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], c.message);
    EXPECT_EQ(placements.back(), -0.075);
    EXPECT_EQ(closed, 0);
    // This stands for the player closing the box. Until then the callback must not have run.
    pending_close();
    EXPECT_EQ(closed, 1);
  }
}

// The handles keep something alive until the report is over. They leave the snapshot in both
// cases: with no growth they are released before the call returns, otherwise they move into the
// callback of the box.
TEST_F(CampGrowth, KeepAliveHandlesGoExactlyOnce) {
  for (const bool grows : {false, true}) {
    SCOPED_TRACE(grows ? "box shown, then dropped with the box" : "nothing grew");
    Shape({4, 0, {0, 0, 0, 0}});
    camp::valet_snapshot_t snapshot = Snapshot();
    Shape({grows ? 5 : 4, 0, {0, 0, 0, 0}});
    auto handle = std::make_shared<int>(1);
    std::weak_ptr<int> watch = handle;
    // The handle is moved in, so the snapshot is its sole owner and the weak pointer shows exactly
    // when it is released.
    snapshot.keep_alive.push_back(std::move(handle));
    int closed = 0;
    std::shared_ptr<void> box = camp::report_valet_changes(snapshot, nullptr, {[&closed] { ++closed; }}, 0.0);
    EXPECT_TRUE(snapshot.keep_alive.empty());
    if (!grows) {
      EXPECT_TRUE(watch.expired());
      EXPECT_EQ(closed, 1);
      continue;
    }
    EXPECT_FALSE(watch.expired()) << "held by the box's callback";
    pending_close();  // the box closes
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(watch.expired()) << "until the callback itself goes";
    pending_close = nullptr;  // the camp ended with the box gone
    EXPECT_TRUE(watch.expired());
  }
}

// One text asks for two values where one is given, the other for a string where a number is given.
// Both appear as written, with no name or level filled in.
TEST_F(CampGrowth, BadFormatsAreShownBare) {
  get_bt_text_group(0)[166] = "%s reached %s";
  get_bt_text_group(0)[168] = "Lv %s";
  Shape({4, 0, {0, 0, 0, 0}});
  camp::valet_snapshot_t snapshot = Snapshot();
  Shape({5, 0, {0, 0, 0, 0}});
  camp::report_valet_changes(snapshot, nullptr, {}, 0.0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "%s reached %s\n\nLv %s\n");
}

TEST_F(CampGrowth, HugeYoukonValuesStopAtTheLastMilestoneId) {
  Shape({8, 0, {0, 0, 0x7FFFFFF0, 0}});
  camp::valet_snapshot_t snapshot = Snapshot();
  // The captured value is replaced by 3, so the report sees a rise from 3 to 0x7FFFFFF0. Without a
  // stop it would step through about two thousand million values, and the ids built from them
  // would run on into those of other texts.
  snapshot.youkon[2] = 3;
  camp::report_valet_changes(snapshot, nullptr, {}, 0.0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Imp youkon up\n\n* two-four\n* two-five\n");
}

}  // namespace
