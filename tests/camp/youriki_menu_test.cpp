// The youriki list and a companion's rank menu: row colours by rank, youriki and limit; the rank
// rows' states, prices and initial cursor; paying for an open rank; the notices that refuse the
// others; the reset, which refunds nothing.
#include "camp/menu/youriki_menu.h"

#include <gtest/gtest.h>

#include "data/party/youriki.h"
#include "data/sections/game_sections.h"
#include "tests/camp/valet_menus_fixture.h"

namespace {

using namespace valet_menus;

constexpr int32_t kMira = 0x31;
// Its race is in btUnit but not in btMaster, so the rank limit is 0 and the menu has no rank rows
// to build.
constexpr int32_t kPlain = 0x32;  // no mastery record: no ranks at all
constexpr int32_t kYourikiCommand = 59;
// Rank r of the companion teaches skill kSkill + r, so the same sum serves as table entry, text id
// and expected skill_id.
constexpr int32_t kSkill = 0x13000000;

// Gives one companion three ranks and another none, with short texts whose wording tells the row
// states apart. The helpers open the menu through the real command and pick rows by their boxed
// content, so the tests do not depend on row positions.
class CampYourikiMenuTest : public ValetMenusTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, since the tables, configuration and texts below are written on
    // top of what it sets up.
    ValetMenusTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Race(kMira, 1), game_tables::Race(kPlain, 1)});
    auto master = game_tables::Zeroed<velkor::info::masterinf_t>();
    master.id = kMira;
    // Entries count from 0 and ranks from 1, hence rank - 1: rank 2 lands in entries[1] with skill
    // 0x13000002.
    for (int16_t rank = 1; rank <= 3; ++rank) master.entries[rank - 1] = {kSkill + rank, 0x7fff, rank, 1.0f};
    Write<velkor::info::masterinf_t>("btMaster", {master});
    // Rank r needs 10 r youriki and costs 100 r.
    WriteValetConfig({{196, 3}, {197, 10}, {198, 100}, {199, 20}, {200, 200}, {201, 30}, {202, 300}});
    // These ids are more than wording: plain rows are identified by their text id, so
    // DecideInt(60) picks the reset row and IntRows reports 183 and 41.
    Text(0, 41, "Close");
    Text(0, 60, "Reset");
    Text(0, 110, "Not enough money");
    Text(0, 159, "Already reached");
    Text(0, 160, "Not enough youriki");
    Text(0, 167, "Rank up");
    Text(0, 181, "Reset %s?");
    Text(0, 182, "%s is back at rank 0");
    Text(0, 183, "Nothing to reset");
    // The three row texts differ by state, so "open s2" in a label shows both which state the rank
    // had and which skill name was filled in.
    Text(0, 184, "open %s");
    Text(0, 185, "reached %s");
    Text(0, 186, "other %s");
    Text(1, kMira, "Mira");
    for (int32_t rank = 1; rank <= 3; ++rank) Text(1, kSkill + rank, "s" + std::to_string(rank));
  }

  // The youriki setter takes the old value as well as the new one, so the current value is read
  // back and passed in. The rank is set separately and costs no money here.
  static void Youriki(int32_t race, int32_t value, int32_t rank) {
    data::set_valet_youriki(race, data::get_valet_youriki(race), value);
    data::set_valet_youriki_rank(race, rank);
  }
  // Goes through both levels, the companion list and then the companion's own menu. A null result
  // means that one of the two steps failed, so callers assert on it before using the menu.
  std::shared_ptr<camp::youriki_menu_t> OpenRanks(int32_t race) {
    if (!Open(kYourikiCommand) || !DecideRace(race)) return nullptr;
    return Focused<camp::youriki_menu_t>();
  }
  // Pairs each row's label with its colour. RowLabels and for_each_row must run in the same order,
  // because the labels are matched by a running index alone; returning true keeps the walk going
  // to the last row.
  static std::vector<std::pair<std::string, uint32_t>> Labelled(camp::menu_node_t& menu) {
    std::vector<std::pair<std::string, uint32_t>> rows;
    const std::vector<std::string> labels = camp_test::RowLabels(menu);
    size_t at = 0;
    menu.menu()->for_each_row([&](const any::CAny&, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
      rows.push_back({labels[at++], main.colour});
      return true;
    });
    return rows;
  }
  // Matches on the target rank inside the row's boxed skill_t. Rows holding something else, such
  // as reset and close, unbox to null and are passed over.
  bool DecideRank(camp::youriki_menu_t& menu, int32_t target) {
    return Decide(menu, [target](const any::CAny& row) {
      const auto* rank = camp::boxed<camp::youriki_menu_t::skill_t>(row);
      return rank != nullptr && rank->target == target;
    });
  }
};

TEST_F(CampYourikiMenuTest, RowColourFollowsRankYourikiAndLimit) {
  struct case_t {
    const char* what;
    int32_t race;
    int32_t youriki;
    int32_t rank;
    uint32_t colour;
  };
  // Rank 1 needs 10 youriki, so 9 is grey and 10 is white. The third case has 0 youriki at rank 1
  // and is still white although rank 2 needs 20: past rank 0 and below the limit, the amount does
  // not grey the row.
  const std::vector<case_t> cases = {
      {"rank 0, short of rank 1's youriki", kMira, 9, 0, kGrey},
      {"rank 0, rank 1 within reach", kMira, 10, 0, kWhite},
      {"between ranks", kMira, 0, 1, kWhite},
      {"at the rank limit", kMira, 30, 3, kYellow},
      {"no ranks at all: at its limit already", kPlain, 0, 0, kYellow},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    Companion(c.race);
    Youriki(c.race, c.youriki, c.rank);
    const camp::youriki_menu_t::data_t row(nullptr, c.race);
    EXPECT_EQ(row.text_colour(true), c.colour);
    // With false as argument the row is grey whatever the rank, including the cases that are
    // yellow otherwise.
    EXPECT_EQ(row.text_colour(false), kGrey);
    EXPECT_EQ(std::string(row.count_text().c_str()), std::to_string(c.youriki));
  }
}

TEST_F(CampYourikiMenuTest, RanksAreReachedOpenOrShortAndTheCursorStartsOnTheLastOpenRank) {
  Companion(kMira);
  // 30 youriki satisfies all three ranks, so money alone decides which of the unreached ones can
  // be bought.
  Youriki(kMira, 30, 1);
  data::set_ivalue(kMoney, 250);
  auto ranks = OpenRanks(kMira);
  ASSERT_NE(ranks, nullptr);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));
  using rank_t = std::vector<int32_t>;  // {state, target, step, required, price, skill}
  std::vector<rank_t> rows;
  for (const camp::youriki_menu_t::skill_t& rank : ranks->ranks)
    rows.push_back({rank.state, rank.target, rank.step, rank.required, rank.price, rank.skill_id});
  // Prices add up from the current rank: rank 2 costs 200, rank 3 costs 200 + 300 = 500, which 250
  // does not cover. The step is the distance from rank 1, and the reached rank shows its own price
  // of 100.
  EXPECT_EQ(rows, (std::vector<rank_t>{{camp::youriki_menu_t::rank_reached, 1, 0, 10, 100, kSkill + 1},
                                       {camp::youriki_menu_t::rank_open, 2, 1, 20, 200, kSkill + 2},
                                       {camp::youriki_menu_t::rank_money_low, 3, 2, 30, 500, kSkill + 3}}));
  EXPECT_EQ(Labelled(*ranks), (std::vector<std::pair<std::string, uint32_t>>{{"reached s1", kGrey},
                                                                             {"open s2", kWhite},
                                                                             {"other s3", kGrey},
                                                                             {"Reset", kWhite},
                                                                             {"Close", kWhite}}));
  // Row indices count from 0, so 1 is the row of rank 2.
  EXPECT_EQ(ranks->menu()->pending_cursor, 1);

  ASSERT_TRUE(DecideRank(*ranks, 3));
  EXPECT_EQ(notices, (std::vector<std::string>{"Not enough money"}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
  ASSERT_TRUE(DecideRank(*ranks, 1));
  EXPECT_EQ(notices.back(), "Already reached");
  // Both refusals must leave rank and money as they were; the purchase below starts from these
  // values.
  EXPECT_EQ(data::get_valet_youriki_rank(kMira), 1);
  EXPECT_EQ(data::get_signed(kMoney), 250);

  // Paying takes 200 from 250 and leaves 50.
  ASSERT_TRUE(DecideRank(*ranks, 2));
  EXPECT_EQ(data::get_valet_youriki_rank(kMira), 2);
  EXPECT_EQ(data::get_signed(kMoney), 50);
  EXPECT_FALSE(ranks->menu()) << "a paid rank closes the menu";
  // A substring search, because the notice may hold more than the bare "Rank up" text.
  EXPECT_NE(notices.back().find("Rank up"), std::string::npos) << notices.back();
}

TEST_F(CampYourikiMenuTest, ShortYourikiIsRefusedAndNoRanksLeaveOnlyResetAndClose) {
  Companion(kMira);
  Companion(kPlain);
  // 15 youriki lies between rank 1's 10 and rank 2's 20, and the large sum of money rules out a
  // refusal over the price.
  Youriki(kMira, 15, 0);
  data::set_ivalue(kMoney, 10000);
  auto ranks = OpenRanks(kMira);
  ASSERT_NE(ranks, nullptr);
  ASSERT_TRUE(DecideRank(*ranks, 2));
  EXPECT_EQ(notices, (std::vector<std::string>{"Not enough youriki"}));
  EXPECT_EQ(data::get_valet_youriki_rank(kMira), 0);
  EXPECT_EQ(ranks->menu()->pending_cursor, 0) << "rank 1 is the last open one";
  // The test gives up its own hold on the first menu before closing, then opens the list afresh
  // for the other companion.
  ranks.reset();
  Close();

  auto plain = OpenRanks(kPlain);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->ranks.empty());
  // Text 183 takes the place of the reset row, in grey. It can still be decided, and answers with
  // a notice instead of a question.
  EXPECT_EQ(IntRows(*plain), (std::vector<std::pair<int64_t, uint32_t>>{{183, kGrey}, {41, kWhite}}));
  EXPECT_EQ(plain->menu()->pending_cursor, 1) << "without an open rank: the close row";
  ASSERT_TRUE(DecideInt(*plain, 183, *this));
  EXPECT_EQ(notices.back(), "Nothing to reset");
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
}

TEST_F(CampYourikiMenuTest, ResetGoesBackToRankZeroWithoutRefundAndClosesAfterItsNotice) {
  Companion(kMira);
  Youriki(kMira, 25, 2);
  data::set_ivalue(kMoney, 40);
  auto ranks = OpenRanks(kMira);
  ASSERT_NE(ranks, nullptr);
  ASSERT_TRUE(DecideInt(*ranks, 60, *this));
  EXPECT_EQ(questions, (std::vector<std::string>{"Reset Mira?"}));
  // The question hands its callback to the fixture, and the menu does nothing further until the
  // test calls it with the player's choice.
  ASSERT_TRUE(answer);
  answer(false);
  EXPECT_EQ(data::get_valet_youriki_rank(kMira), 2);

  // After the refusal the menu is still usable, so the question can be raised a second time.
  ASSERT_TRUE(DecideInt(*ranks, 60, *this));
  answer(true);
  // Only the rank changes: the 40 money and the 25 youriki stay, so the ranks would have to be
  // paid for again.
  EXPECT_EQ(data::get_valet_youriki_rank(kMira), 0);
  EXPECT_EQ(data::get_signed(kMoney), 40);
  EXPECT_EQ(data::get_valet_youriki(kMira), 25);
  EXPECT_EQ(Sounds().back(), "ef098");
  EXPECT_EQ(notices, (std::vector<std::string>{"Mira is back at rank 0"}));
  EXPECT_TRUE(ranks->menu()) << "open until the notice closes";
  ASSERT_TRUE(close_notice);
  close_notice();
  EXPECT_FALSE(ranks->menu());
}

}  // namespace
