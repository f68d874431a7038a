// The in-game message box: buttons and starting cursor per type, hot keys and Space as the
// keyboard gives them, cancel mapping, the lines of a text, and the native box while quitting.
#include "save/menus/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/message_box.h"
#include "save/menus/toplevel_process.h"
#include "tests/save/menus/toplevel_fixture.h"

namespace {

namespace save = velkor::save;
using toplevel_test::ToplevelTest;

class MessageBox : public ToplevelTest {
 protected:
  std::shared_ptr<save::messagebox_t> Open(uint32_t type) {
    // Answers are gathered in the fixture, not in the box, so one that arrives after the box has
    // closed is still recorded, and an empty list proves that none was given.
    return save::PushMessageBox(false, "text", nullptr, type, [this](int r) { answers.push_back(r); });
  }
  static std::vector<std::string> Captions(save::messagebox_t& box) {
    std::vector<std::string> captions;
    for (int i = 0; i < box.widget->GetCurrentLineSize(); ++i) captions.push_back(box.widget->LineItem(i)->text);
    return captions;
  }
  std::vector<int> answers;
};

TEST_F(MessageBox, ButtonsAndStartingCursorFollowTheType) {
  struct Case {
    uint32_t type;
    std::vector<std::string> items;
    int cursor;
  };
  // With no default button given, the cursor starts on the last one: 2 of two buttons, 3 of three.
  // MB_DEFBUTTON2 gives index 2, and a default beyond the last button falls back to the last. An
  // unknown type such as 9 gets a single OK button. Plain MB_OK shows only the text, so its cursor
  // is not checked.
  const Case cases[] = {
      {platform::win::MB_OK, {"text"}, 0},
      {platform::win::MB_OKCANCEL, {"text", "ＯＫ", "キャンセル"}, 2},
      {2, {"text", "中止", "再試行", "無視"}, 3},
      {platform::win::MB_YESNOCANCEL | platform::win::MB_DEFBUTTON2, {"text", "はい", "いいえ", "キャンセル"}, 2},
      {platform::win::MB_YESNO, {"text", "はい", "いいえ"}, 2},
      {platform::win::MB_YESNO | 0x300, {"text", "はい", "いいえ"}, 2},  // past the last button
      {platform::win::MB_RETRYCANCEL | platform::win::MB_DEFBUTTON3, {"text", "再試行", "キャンセル"}, 2},
      {6, {"text", "キャンセル", "再実行", "続行"}, 3},
      {9, {"text", "ＯＫ"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto box = Open(c.type);
    EXPECT_EQ(Captions(*box), c.items);
    if (c.type != platform::win::MB_OK) {
      EXPECT_EQ(box->widget->GetCursor().index, c.cursor);
    }
    save::CloseAllToplevelMenus();
  }
}

TEST_F(MessageBox, CancelAnswersNoOrCancelOrNothingAndSoundsUnlessSilent) {
  struct Case {
    uint32_t type;
    std::vector<int> answers;
    std::vector<std::string> sounds;
  };
  // With both No and Cancel present, cancelling answers No (7), not Cancel (2). Plain MB_OK
  // answers 1 without a sound. Types 2 and 8 have no answer for cancelling, so they stay silent
  // and report nothing.
  const Case cases[] = {
      {platform::win::MB_OK, {1}, {}},
      {platform::win::MB_YESNOCANCEL, {7}, {"se002"}},
      {platform::win::MB_OKCANCEL, {2}, {"se002"}},
      {platform::win::MB_YESNO | save::kSilentCancel, {7}, {}},
      {2, {}, {}},
      {8, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    answers.clear();
    shell.sounds.clear();
    auto box = Open(c.type);
    // Calls the handler directly with false and no item, which is how a cancel arrives, so no key
    // handling is involved.
    box->on_decide(*box->widget, false, nullptr, false);
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(shell.sounds, c.sounds);
    save::CloseAllToplevelMenus();
  }
}

TEST_F(MessageBox, YAnswersYesWithoutMovingTheCursorAndAKeyHeldAtOpeningWaitsForItsRelease) {
  // The key goes down before the box exists. Without the wait for its release, a key still held
  // from earlier play would answer a question the player has not read.
  test_support::PushKey(SDL_SCANCODE_Y, true);
  Frame();
  auto box = Open(platform::win::MB_YESNO);
  Frame();
  Frame();
  EXPECT_TRUE(answers.empty()) << "Y was down when the box opened";
  Key(SDL_SCANCODE_Y, false);
  EXPECT_TRUE(answers.empty());
  // The cursor is on No, yet Y answers Yes (6): the hot key does not go by way of the cursor.
  EXPECT_EQ(box->widget->GetCursor().index, 2);
  Key(SDL_SCANCODE_Y, true);
  EXPECT_EQ(answers, std::vector<int>({6}));
  EXPECT_TRUE(shell.sounds.empty());
  Key(SDL_SCANCODE_Y, false);
}

TEST_F(MessageBox, SpaceDecidesOnReleaseOnlyOnTheButtonItWentDownOn) {
  auto box = Open(platform::win::MB_YESNO);
  Frame();
  box->widget->SetCursor(0, 1, false);
  Key(SDL_SCANCODE_SPACE, true);
  // Space went down on Yes and the cursor moves to No before the release, so neither is answered.
  // Only the second press, with both halves on No, gives 7.
  box->widget->SetCursor(0, 2, false);
  Key(SDL_SCANCODE_SPACE, false);
  EXPECT_TRUE(answers.empty());
  Key(SDL_SCANCODE_SPACE, true);
  Key(SDL_SCANCODE_SPACE, false);
  EXPECT_EQ(answers, std::vector<int>({7}));
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se002"}));
}

TEST_F(MessageBox, HotKeyOfAButtonTheBoxLacksDoesNothing) {
  Open(platform::win::MB_OKCANCEL);
  Frame();
  Tap(SDL_SCANCODE_Y);
  Tap(SDL_SCANCODE_A);
  EXPECT_TRUE(answers.empty());
  Tap(SDL_SCANCODE_C);
  EXPECT_TRUE(answers.empty()) << "C is Continue, not Cancel";
}

TEST(MessageBoxLines, RunsBetweenLineBreaksWithoutEmptyOnes) {
  // A line with a blank in it is kept, while one with nothing in it disappears. A null text gives
  // a single blank line, so the box still has something to show.
  EXPECT_EQ(save::MessageBoxLines("A\r\n \r\nB"), std::vector<std::string>({"A", " ", "B"}));
  EXPECT_EQ(save::MessageBoxLines("A\r\n\r\nB\n"), std::vector<std::string>({"A", "B"}));
  EXPECT_EQ(save::MessageBoxLines(nullptr), std::vector<std::string>({" "}));
  // A lead byte whose trail is LF's value is still one character.
  EXPECT_EQ(save::MessageBoxLines("\x81\x0a" "x"), std::vector<std::string>({"\x81\x0a" "x"}));
  // Every character is two bytes, so a cut at 4095 would split one in half. 4094 bytes are 2047
  // whole characters.
  const std::string wide(5000, '\x82');  // 2500 double-byte characters
  const auto cut = save::MessageBoxLines(wide.c_str());
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].size(), 4094u) << "cut at a character boundary below 4096";
}

TEST_F(MessageBox, WhileQuittingItIsANativeBoxAnsweredOneMessageLater) {
  // While the game is closing, the native box answers at once, but the callback must not run
  // inside PushMessageBox. The answer waits for a posted message, which the test drains and then
  // hands to the overlay itself.
  shell.closing = true;
  shell.native_answer = platform::win::IDNO;
  auto box = save::PushMessageBox(false, "bye", nullptr, platform::win::MB_YESNO | save::kSilentCancel,
                                  [this](int r) { answers.push_back(r); });
  ASSERT_EQ(shell.native_boxes.size(), 1u);
  // A null caption is replaced by the default one, and the type is passed on with the silent flag
  // still in it.
  EXPECT_EQ(shell.native_boxes[0], "bye|お知らせ|" + std::to_string(platform::win::MB_YESNO | save::kSilentCancel));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(box->widget->visible, 0);
  // The caller's pointer is dropped before the answer arrives, which shows that the pending answer
  // does not depend on the caller keeping the box.
  box.reset();
  bool posted = false;
  for (const auto& m : DrainThreadMessages()) posted |= m.message == save::kNativeBoxAnsweredMessage;
  EXPECT_TRUE(posted);
  Overlay()->hook(nullptr, save::kNativeBoxAnsweredMessage, 0, 0);
  EXPECT_EQ(answers, std::vector<int>({platform::win::IDNO}));
  EXPECT_EQ(Overlay(), nullptr);
}

}  // namespace
