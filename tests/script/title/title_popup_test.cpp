// The gallery pop-up: one row per scene, unseen rows grey and refused; single-scene entries
// choose at once; and the balloon texts of the entries.
#include "script/title/title_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu2/callback_menu.h"
#include "scene/links/scene_links.h"
#include "script/title/title_flags.h"
#include "script/title/title_items.h"
#include "tests/script/script_test_host.h"

namespace {

// Effect names in the order they were played, through the play_effect link that SetUp installs. It
// lives at file level, so SetUp empties it before each test.
std::vector<std::string> played;

class TitlePopupTest : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    played.clear();
    velkor::scene_links::shell_links_t shell;
    shell.play_effect = [](const char* name) { played.emplace_back(name); };
    velkor::scene_links::set_shell_links(std::move(shell));
    ResetTitleFlags();
    // Entry 0 has three names, entry 1 has one and entry 2 has nine; the tests pass these indexes
    // to OpenMeMenu.
    TitleFlagNames = {"s1+s2+s3", "solo", "a+b+c+d+e+f+g+h+i"};
    // The 1 marks only the first name of entry 0 as seen, so row 0 comes out white and rows 1 and
    // 2 grey. Entry 1 has 0 here and is still chosen at once.
    TitleFlagBytes = {1, 0, 0};
    TitleItemsState = std::make_unique<CTitleItems>();
  }
  void TearDown() override {
    CloseTitlePopup();
    TitleItemsState.reset();
    ResetTitleFlags();
    TitleBalloonTexts.clear();
    velkor::scene_links::restore_default_links();
    ScriptHostTest::TearDown();
  }
  std::vector<std::string> Captions() const { return {"one", "two", "three", "", "", "", "", ""}; }
};

TEST_F(TitlePopupTest, UnseenRowsAreGreyAndRefusedASeenRowIsChosen) {
  OpenMeMenu(0, Captions());
  TitlePopup& popup = GetTitlePopup();
  ASSERT_TRUE(IsTitlePopupOpen());
  EXPECT_EQ(popup.rows, 3u);
  ASSERT_EQ(popup.menu->ItemCount(), 3);
  EXPECT_EQ(popup.menu->GetItem(0)->colour, 0xFFFFFFFFu);
  EXPECT_EQ(popup.menu->GetItem(1)->colour, 0xFF808080u);
  EXPECT_EQ(popup.menu->GetItem(1)->flags & CMenuItem::kNotSelectable, CMenuItem::kNotSelectable);
  EXPECT_STREQ(popup.menu->GetItem(2)->text, "three");

  // Code 1 is a choice and the next argument is the row. Row 1 is unseen, so the callback returns
  // 0, plays the refusal sound and keeps the menu; row 0 returns 1 and closes it.
  EXPECT_EQ(TitlePopupCallback(popup.menu, 1, 1, 0), 0);
  EXPECT_EQ(played, std::vector<std::string>{"se003"});
  EXPECT_TRUE(IsTitlePopupOpen()) << "the menu stays";
  EXPECT_EQ(TitlePopupCallback(popup.menu, 1, 0, 0), 1);
  EXPECT_FALSE(IsTitlePopupOpen());
  EXPECT_EQ(popup.chosen, 0);
  EXPECT_EQ(played.back(), "se001");
  EXPECT_EQ(TitleItemsState->left_latch, 1) << "the release that closed it is harmless";
}

TEST_F(TitlePopupTest, CancelClosesWithTheCancelSound) {
  OpenMeMenu(0, Captions());
  // Code 2 cancels whatever the row argument says: chosen stays -1 and the right button is latched
  // instead of the left.
  EXPECT_EQ(TitlePopupCallback(GetTitlePopup().menu, 2, 0, 0), 1);
  EXPECT_FALSE(IsTitlePopupOpen());
  EXPECT_EQ(GetTitlePopup().chosen, -1);
  EXPECT_EQ(played.back(), "se002");
  EXPECT_EQ(TitleItemsState->right_latch, 1);
}

TEST_F(TitlePopupTest, OneNameChoosesAtOnceNineNamesOpenNothing) {
  OpenMeMenu(1, Captions());
  EXPECT_FALSE(IsTitlePopupOpen());
  EXPECT_EQ(GetTitlePopup().chosen, 0);
  CloseTitlePopup();
  OpenMeMenu(2, Captions());
  EXPECT_FALSE(IsTitlePopupOpen());
  // The 0 chosen through the one-name entry must not linger here, or the nine-name entry would
  // seem to have picked its first scene.
  EXPECT_EQ(GetTitlePopup().chosen, -1);
  // Index 7 lies beyond the three entries; it is still stored in MeMenuItem, but no menu opens.
  OpenMeMenu(7, Captions());
  EXPECT_EQ(MeMenuItem, 7);
  EXPECT_FALSE(IsTitlePopupOpen());
}

TEST_F(TitlePopupTest, MeCallBeyondTheNamesDoesNothing) {
  OpenMeMenu(0, Captions());
  ClearLog();
  // Entry 0 has names 0 to 2, so 5 and -1 must be dropped before a script call is even logged.
  MeCall(5, "top");
  MeCall(-1, "top");
  EXPECT_EQ(LogText().find("CallScript"), std::string::npos);
  MeCall(1, "top");  // s2 does not exist: the call is tried and fails
  EXPECT_NE(LogText().find("s2"), std::string::npos);
}

TEST_F(TitlePopupTest, BalloonTextsComeInSixtyFourByteSlots) {
  // 130 bytes make two whole 64-byte slots and 2 bytes over; the leftover gives no third text.
  std::string bytes(130, '\0');
  bytes.replace(0, 5, "first");
  bytes.replace(64, 64, std::string(64, 'x'));  // unterminated: stops at the slot's end
  program_.write("data/balloons.dat", bytes);
  // One byte short of a single slot, which LoadBalloon reports as an error.
  program_.write("data/short.dat", std::string(63, 'y'));
  EXPECT_TRUE(Title::LoadBalloon("balloons"));
  EXPECT_EQ(TitleBalloonTexts, (std::vector<std::string>{"first", std::string(64, 'x')}));
  EXPECT_TRUE(Title::LoadBalloon("absent")) << "a missing file is no error";
  EXPECT_EQ(TitleBalloonTexts.size(), 2u);
  ClearLog();
  EXPECT_FALSE(Title::LoadBalloon("short"));
  EXPECT_NE(LogText().find("Title: LoadBalloon error.\r\n"), std::string::npos);
}

}  // namespace
