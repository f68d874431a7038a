// The companion lists' rows and the youkon list: which companions are listed in which order, the
// youkon command menu's rows, withdrawing youkon to the stock (the excess over the stock's limit
// is lost) and the refusal when there is nothing to withdraw.
#include "camp/menu/youkon_menu.h"

#include <gtest/gtest.h>

#include "camp/menu/youkon_sub_menu.h"
#include "tests/camp/valet_menus_fixture.h"

namespace {

using namespace valet_menus;

// The tests go the player's way: the command menu opens the companion list, a chosen companion
// opens its commands, and a chosen command asks a question or shows a notice. The fixture records
// both and keeps their callbacks, so a test answers or closes them itself and can look at the
// state in between. Companions are written straight into the records before the list is opened. A
// change made behind an open menu needs refresh before its rows are compared.
constexpr int32_t kMira = 0x31;
constexpr int32_t kBran = 0x32;
constexpr int32_t kGuest = 0x33;
constexpr int32_t kStray = 0x40;  // no unit record
constexpr int32_t kYoukonCommand = 54;

class CampYoukonMenuTest : public ValetMenusTest {
 protected:
  void SetUp() override {
    ValetMenusTest::SetUp();
    // Bran stands before Mira in the unit table, though his race number is higher.
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Race(kBran, 1), game_tables::Race(kMira, 1),
                                              game_tables::Race(kGuest, 1)});
    // The stock holds at most 20, the limit the withdrawal runs into.
    WriteConfig({{185, 20}});
    Text(0, 41, "Close");
    Text(0, 56, "Withdraw");
    Text(0, 57, "Distribute");
    Text(0, 128, "No companions");
    Text(0, 148, "Take back %s's youkon?");
    Text(0, 150, "Youkon returned");
    Text(0, 152, "Nothing to take back");
    Text(1, kMira, "Mira");
    Text(1, kBran, "Bran");
  }

  // Gives null when the list does not open or has no row for the race. Choosing the row clears the
  // recorded sounds first, so afterwards they belong to this choice alone.
  std::shared_ptr<camp::youkon_sub_menu_t> OpenCommands(int32_t race) {
    if (!Open(kYoukonCommand) || !DecideRace(race)) return nullptr;
    return Focused<camp::youkon_sub_menu_t>();
  }
};

TEST_F(CampYoukonMenuTest, CompanionsFollowTheUnitTableWithoutRecordLastAndGuestsLeftOut) {
  // Mira is added first and has the lower race number, so finding Bran first proves that the unit
  // table sets the order.
  Companion(kMira);
  Companion(kBran);
  Companion(kGuest, 1, true);
  Companion(kStray);
  ASSERT_NE(Open(kYoukonCommand), nullptr);
  EXPECT_EQ(Races(), (std::vector<int32_t>{kBran, kMira, kStray}));
}

TEST_F(CampYoukonMenuTest, OnlyGuestsLeaveTheEmptyRowAndTheCloseRow) {
  Companion(kGuest, 1, true);
  ASSERT_NE(Open(kYoukonCommand), nullptr);
  EXPECT_TRUE(Races().empty());
  // The empty row carries payload 127 but shows text 128, while the close row uses 41 for both.
  EXPECT_EQ(IntRows(*list_), (std::vector<std::pair<int64_t, uint32_t>>{{127, 0xffa0a0a0u}, {41, kWhite}}));
  EXPECT_EQ(camp_test::RowLabels(*list_), (std::vector<std::string>{"No companions", "Close"}));
}

TEST_F(CampYoukonMenuTest, RowsShowTheYoukonTotalOfKindsOneToThree) {
  data::valet_record_t& mira = Companion(kMira, 7);
  // The 9 would raise the total to 15 if value 0 were counted; 1 + 2 + 3 gives 6. The level of 7
  // also differs from the expected text.
  mira.youkon[0] = 9;
  mira.youkon[1] = 1;
  mira.youkon[2] = 2;
  mira.youkon[3] = 3;
  ASSERT_NE(Open(kYoukonCommand), nullptr);
  const camp::row_payload_t* row = nullptr;
  list_->menu()->for_each_row([&row](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
    row = camp::boxed<camp::row_payload_t>(payload);
    // Stops at the first companion row, leaving row set for the checks below.
    return row == nullptr;
  });
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::string(row->first->count_text().c_str()), "6") << "value 0 is not part of the total";
  EXPECT_EQ(std::string(row->first->label().c_str()), "Mira");
  EXPECT_EQ(std::string(camp::youkon_menu_t::data_t(nullptr, kStray).count_text().c_str()), "0")
      << "a companion gone since the list was made";
}

TEST_F(CampYoukonMenuTest, ChoosingACompanionOpensItsCommandsWithTheRowMarked) {
  Companion(kMira).youkon[2] = 4;
  auto commands = OpenCommands(kMira);
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));
  EXPECT_EQ(IntRows(*commands), (std::vector<std::pair<int64_t, uint32_t>>{{57, kYellow}, {56, kWhite}, {41, kWhite}}));
  bool marked = false;
  list_->menu()->for_each_row([&marked](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
    // The list has one companion row, so the flag is not overwritten by another.
    if (camp::boxed<camp::row_payload_t>(payload) != nullptr) marked = main.colour == 0xff40ff80u;
    return true;
  });
  EXPECT_TRUE(marked);

  ASSERT_TRUE(DecideInt(*commands, 41, *this));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se002"}));
  EXPECT_FALSE(commands->menu()) << "the close row closes the commands";
}

TEST_F(CampYoukonMenuTest, WithdrawalFillsTheStockToItsLimitAndLosesTheRest) {
  data::valet_record_t& mira = Companion(kMira);
  mira.youkon[0] = 7;
  mira.youkon[1] = 3;
  mira.youkon[2] = 2;
  mira.youkon[3] = 4;
  data::set_ivalue(kYoukonStock, 15);
  auto commands = OpenCommands(kMira);
  ASSERT_NE(commands, nullptr);

  // 3 + 2 + 4 = 9 are withdrawn and 15 + 9 = 24 is cut to 20, so 4 are lost. Value 0 stays with
  // the companion. Nothing moves until the stored answer is called.
  ASSERT_TRUE(DecideInt(*commands, 56, *this));
  EXPECT_EQ(questions, (std::vector<std::string>{"Take back Mira's youkon?"}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));
  ASSERT_TRUE(answer);
  answer(true);
  const data::valet_record_t& after = *data::peek_valet(kMira);
  EXPECT_EQ(std::vector<int32_t>(after.youkon, after.youkon + 4), (std::vector<int32_t>{7, 0, 0, 0}));
  EXPECT_EQ(data::get_signed(kYoukonStock), 20) << "15 + 9 kept at configuration 185";
  EXPECT_EQ(Sounds().back(), "ef098");
  EXPECT_TRUE(notices.empty()) << "with value 0 kept the companion's youkon did not fall to 0: nothing to report";
  EXPECT_EQ(IntRows(*commands)[1], (std::pair<int64_t, uint32_t>{56, kGrey})) << "rebuilt at once";

  // Without value 0 the youkon falls to 0 and the report says so; the commands are rebuilt when
  // it closes.
  data::find_valet(kMira)->youkon[0] = 0;
  data::find_valet(kMira)->youkon[3] = 2;
  // The records were changed directly, so the open menu is rebuilt to match them before the second
  // withdrawal.
  commands->refresh();
  ASSERT_TRUE(DecideInt(*commands, 56, *this));
  // This is the second question's callback, which replaced the first. The stock is already full,
  // so the 2 withdrawn now are lost and it stays at 20.
  answer(true);
  EXPECT_EQ(data::get_signed(kYoukonStock), 20);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Youkon returned"), std::string::npos) << notices[0];
  EXPECT_EQ(IntRows(*commands)[1], (std::pair<int64_t, uint32_t>{56, 0xff40ff80u}))
      << "still marked as decided: not rebuilt before the report closes";
  ASSERT_TRUE(close_notice);
  close_notice();
  EXPECT_EQ(IntRows(*commands)[1], (std::pair<int64_t, uint32_t>{56, kGrey}));
}

TEST_F(CampYoukonMenuTest, NoKeepsTheYoukonAndNothingToWithdrawIsRefusedWithANotice) {
  Companion(kMira).youkon[1] = 5;
  data::set_ivalue(kYoukonStock, 1);
  auto commands = OpenCommands(kMira);
  ASSERT_NE(commands, nullptr);
  ASSERT_TRUE(DecideInt(*commands, 56, *this));
  ASSERT_TRUE(answer);
  // Declining must leave both sides as they were: 5 with the companion and 1 in the stock.
  answer(false);
  EXPECT_EQ(data::peek_valet(kMira)->youkon[1], 5);
  EXPECT_EQ(data::get_signed(kYoukonStock), 1);
  EXPECT_TRUE(notices.empty());

  data::find_valet(kMira)->youkon[1] = 0;
  commands->refresh();
  EXPECT_EQ(IntRows(*commands)[1], (std::pair<int64_t, uint32_t>{56, kGrey}));
  // The question declined above is still recorded, so it is cleared to show that the refusal asks
  // none.
  questions.clear();
  ASSERT_TRUE(DecideInt(*commands, 56, *this)) << "the grey row can still be chosen";
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(notices, (std::vector<std::string>{"Nothing to take back"}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
}

}  // namespace
