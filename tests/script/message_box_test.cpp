// The scripts' message box: its lines, item kinds and colours, the text it writes into the
// backlog, and which of its events close it or open the backlog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/choices/message_box.h"
#include "tests/script/choice_fixture.h"

namespace {

class MessageBoxTest : public choice_test::ChoiceTest {};

// Stands in for a backlog window that is open, so a test can set that state without building a
// real window.
class OpenBacklog : public CBacklogWindow {
 public:
  bool IsOpen() const override { return true; }
  const CMessageEntry* SlotEntry(int) const override { return nullptr; }
};

TEST_F(MessageBoxTest, LinesSplitAtBreaksAndSlashesWithTheirKindsAndTheBacklogText) {
  // The slash and the line breaks both separate lines, and the empty line between the breaks makes
  // no item, which leaves three.
  CMenu* menu = ShowMessageBox("*Notice/+{red}Cen{x}tred\r\n\nplain", false, 100);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CMenu::Current(), menu);
  EXPECT_TRUE(menu->flags & CMenu::kInactive);
  ASSERT_EQ(menu->ItemCount(), 3);
  struct Row {
    const char* text;
    int flags;
    uint32_t colour;
  } rows[] = {{"Notice", 10, 0xFF0090FF}, {"{red}Cen{x}tred", 6, 0xFFFFFFFF}, {"plain", 2, 0xFFFFFFFF}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(menu->GetItem(i)->text, rows[i].text);
    EXPECT_EQ(menu->GetItem(i)->flags, rows[i].flags);
    EXPECT_EQ(menu->GetItem(i)->colour, rows[i].colour);
  }
  // The items keep their brace codes for drawing, but the backlog line has them removed:
  // "{red}Cen{x}tred" is stored as "Centred".
  EXPECT_EQ(Backlog(), (std::vector<std::string>{":Notice|Centred|plain|"}));
}

TEST_F(MessageBoxTest, ModalBoxUpOnTheFirstLineOpensTheBacklogAndDownOnTheLastCloses) {
  CMenu* menu = ShowMessageBox("one/two", true, 0);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->flags & CMenu::kModal);
  // The second argument of events 9 and 10 is the item's index. Up asks for the backlog only on
  // item 0, and down closes only on item 1, the last. Notify returns 1 when the box was closed and
  // 0 otherwise.
  EXPECT_EQ(menu->Notify(9, 0), 0);
  EXPECT_EQ(backlog_requests, 1);
  EXPECT_EQ(menu->Notify(9, 1), 0);
  EXPECT_EQ(backlog_requests, 1);
  EXPECT_EQ(menu->Notify(13, -1), 0);  // wheel up
  EXPECT_EQ(backlog_requests, 2);
  EXPECT_EQ(menu->Notify(10, 0), 0);
  EXPECT_TRUE(CMenu::IsListed(menu));
  EXPECT_EQ(menu->Notify(10, 1), 1);
  // After a close the pointer is only looked up in the menu list, not read through.
  EXPECT_FALSE(CMenu::IsListed(menu));

  menu = ShowMessageBox("again", true, 0);
  EXPECT_EQ(menu->Notify(13, 1), 1);  // wheel down closes
  EXPECT_FALSE(CMenu::IsListed(menu));
}

TEST_F(MessageBoxTest, NothingClosesTheBoxWhileTheBacklogIsOpen) {
  CMenu* menu = ShowMessageBox("held", false, 0);
  GetMessageWindow().backlog = std::make_unique<OpenBacklog>();
  EXPECT_EQ(menu->Notify(1, 0), 0);
  EXPECT_EQ(menu->Notify(2, 0), 0);
  EXPECT_TRUE(CMenu::IsListed(menu));
  GetMessageWindow().backlog.reset();
  EXPECT_EQ(menu->Notify(1, 0), 1);
  EXPECT_FALSE(CMenu::IsListed(menu));
}

TEST_F(MessageBoxTest, ClosingGivesTheKeyboardBackToTheMenuThatHadIt) {
  CMenu* first = ShowMessageBox("first", true, 0);
  CMenu* second = ShowMessageBox("second", true, 0);
  ASSERT_EQ(CMenu::Current(), second);
  EXPECT_EQ(second->Notify(2, 0), 1);
  // The second box took the keyboard when it was shown, so closing it has to restore the first as
  // current.
  EXPECT_EQ(CMenu::Current(), first);
}

TEST_F(MessageBoxTest, OverlongTextIsCutBeforeADoubleByteCharacterWouldBeSplit) {
  // One byte of the limit is left free. The two-byte character does not fit, and the text ends
  // there: the letters of "tail" are not moved up into the spare byte.
  std::string text(kMessageBoxTextLimit - 1, 'a');
  text += "あ";  // two bytes: one would fit
  text += "tail";
  CMenu* menu = ShowMessageBox(text.c_str(), false, 0);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->ItemCount(), 1);
  EXPECT_EQ(std::string(menu->GetItem(0)->text), std::string(kMessageBoxTextLimit - 1, 'a'));
}

}  // namespace
