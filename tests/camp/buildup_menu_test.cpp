// The build-up list and a companion's build-up menu: the rows the money affords, largest first;
// the message rows at the table's end and when the money is short; a build-up that raises the
// level the companion returns to but not the level it stands at.
#include "camp/menu/buildup_menu.h"

#include <gtest/gtest.h>

#include "data/party/valet_records.h"
#include "tests/camp/valet_menus_fixture.h"

namespace {

using namespace valet_menus;

constexpr int32_t kMira = 0x31;
constexpr int32_t kBuildUpCommand = 52;

// Fixture for a companion list with one race in it. SetUp writes the tables and texts that the
// menus read, so a test has only to place the companion with Companion() and open the menu through
// OpenBuildUp().
class CampBuildUpMenuTest : public ValetMenusTest {
 protected:
  void SetUp() override {
    ValetMenusTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Race(kMira, 1)});
    std::vector<velkor::info::levelinf_t> levels;
    for (int32_t level = 0; level <= 10; ++level) {
      auto record = game_tables::Zeroed<velkor::info::levelinf_t>();
      // Levels 0 and 1 need no experience, then each level adds 10: level 2 needs 10 and level 10
      // needs 90.
      record.experience = level < 2 ? 0 : 10 * (level - 1);
      levels.push_back(record);
    }
    Write<velkor::info::levelinf_t>("btLevel", levels);
    // Step prices T = 0, 20, 50, 100, 200, 400, 800: six steps, each half the next.
    WriteValetConfig({{10, 6}, {11, 800}, {12, 0.5}, {13, 0}});
    Text(0, 41, "Close");
    Text(0, 110, "Not enough money");
    Text(0, 117, "+%d levels");
    Text(0, 161, "Nothing left to build");
    Text(0, 166, "Grown");
    Text(1, kMira, "Mira");
  }

  // The money is set before the menu opens, because the rows depend on it. The result is null when
  // the command or the race cannot be chosen, so callers assert on it before use.
  std::shared_ptr<camp::buildup_menu_t> OpenBuildUp(int32_t money) {
    data::set_ivalue(kMoney, money);
    if (!Open(kBuildUpCommand) || !DecideRace(kMira)) return nullptr;
    return Focused<camp::buildup_menu_t>();
  }
  // {payload, label}; the payload as the rows carry it: n, "true", or "none".
  static std::vector<std::pair<std::string, std::string>> Rows(camp::menu_node_t& menu) {
    // Labels and payloads come from two separate walks and are paired by position. Both walks must
    // therefore meet the same rows in the same order.
    std::vector<std::pair<std::string, std::string>> rows;
    const std::vector<std::string> labels = camp_test::RowLabels(menu);
    size_t at = 0;
    menu.menu()->for_each_row([&](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      // "none" stays for a payload that is neither a number nor a bool, which is how a message row
      // shows up here.
      std::string kind = "none";
      if (payload.type() == any::CAny::int_type) kind = std::to_string(payload.int_value());
      if (payload.type() == any::CAny::bool_type) kind = payload.bool_value() ? "true" : "false";
      rows.push_back({kind, labels[at++]});
      return true;
    });
    return rows;
  }
};

TEST_F(CampBuildUpMenuTest, RowsOfferWhatTheMoneyPaysLargestFirstElseOneMessage) {
  struct case_t {
    const char* what;
    int32_t level;
    int32_t money;
    std::vector<std::pair<std::string, std::string>> rows;
  };
  // From level 1 the next steps cost 50, 100, 200 and 400, so the running sums are C[1] = 50, C[2]
  // = 150, C[3] = 350 and C[4] = 750. Money of 400 pays for three levels and 49 for none. At level
  // 6 the table has no further step, so even 100000 buys nothing.
  const std::vector<case_t> cases = {
      {"money for C[3] = 350 but not C[4] = 750", 1, 400,
       {{"3", "+3 levels"}, {"2", "+2 levels"}, {"1", "+1 levels"}, {"true", "Close"}}},
      {"money just below C[1] = 50", 1, 49, {{"none", "Not enough money"}}},
      {"at the end of the cost table", 6, 100000, {{"none", "Nothing left to build"}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    Companion(kMira, c.level);
    auto menu = OpenBuildUp(c.money);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Rows(*menu), c.rows);
    // The test's own reference goes before Close(), so the next case starts from a newly opened
    // menu.
    menu.reset();
    Close();
  }
}

TEST_F(CampBuildUpMenuTest, TheMessageRowClosesSilently) {
  Companion(kMira, 1);
  auto menu = OpenBuildUp(49);
  ASSERT_NE(menu, nullptr);
  // Opening the menu may already have played sounds; they are cleared so that the check below sees
  // just those of the decision.
  Sounds().clear();
  menu->decide(nullptr, any::CAny(), Fresh(), false);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_FALSE(menu->menu());
}

TEST_F(CampBuildUpMenuTest, BuildingUpRaisesTheBuildLevelNotTheCurrentLevel) {
  Companion(kMira, 1);
  auto menu = OpenBuildUp(400);
  ASSERT_NE(menu, nullptr);
  // Two levels from level 1 give build level 3 and cost 150, which leaves 250 of the 400.
  ASSERT_TRUE(DecideInt(*menu, 2, *this));
  const data::valet_record_t& mira = *data::peek_valet(kMira);
  EXPECT_EQ(mira.level.level, 1) << "the level it stands at";
  EXPECT_EQ(mira.level.highest, 3);
  EXPECT_EQ(mira.peak_level(), 3);
  EXPECT_EQ(data::get_signed(kMoney), 400 - 150) << "C[2] = 50 + 100";
  // The test still holds the menu node, so it can be asked after closing; what is gone is the list
  // inside it.
  EXPECT_FALSE(menu->menu()) << "closed after the build-up";
  ASSERT_FALSE(notices.empty());
  EXPECT_NE(notices.back().find("Grown"), std::string::npos) << notices.back();

  // A row built by hand reads the companion's record: it shows 3, the build level, and not the 1
  // it stands at.
  const camp::buildup_menu_t::data_t row(nullptr, kMira);
  EXPECT_EQ(std::string(row.count_text().c_str()), "3");
}

TEST_F(CampBuildUpMenuTest, RowsGreyAtTheCompanionLevelLimit) {
  Companion(kMira, 1);
  const camp::buildup_menu_t::data_t row(nullptr, kMira);
  EXPECT_EQ(row.text_colour(true), kWhite);
  // The row was built before this change, yet its colour follows it, so the colour is worked out
  // on each call and not stored. At the limit the row is grey whichever flag is passed.
  Companion(kMira, data::get_valet_level_limit());
  EXPECT_EQ(row.text_colour(true), kGrey);
  EXPECT_EQ(row.text_colour(false), kGrey);
  EXPECT_TRUE(camp::buildup_menu_t::data_t(nullptr, 0x99).count_text().empty()) << "no companion: no value";
}

}  // namespace
