// The overlay's life: the first menu opens it (listeners told, "SystemMenu" on top, the game
// frozen), hooks are asked newest first, and the last menu to go ends it, in its own hook too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "menu2/callback_menu.h"
#include "platform/win/message_box.h"
#include "save/menus/message_box.h"
#include "save/menus/toplevel_process.h"
#include "tests/save/menus/toplevel_fixture.h"

namespace {

namespace save = velkor::save;
using toplevel_test::ToplevelTest;

struct Heard {
  bool opening;
  bool game_changed;
};

// The user pointer must be the vector given at registration; the last argument is not recorded.
void RecordListener(bool opening, bool game_changed, void* user, int32_t) {
  static_cast<std::vector<Heard>*>(user)->push_back({opening, game_changed});
}

class ToplevelOverlay : public ToplevelTest {
 protected:
  void SetUp() override {
    ToplevelTest::SetUp();
    AddToplevelListener(RecordListener, &heard);
  }
  // The base goes first, because closing leftover menus can still call the listener. The pair of
  // function and pointer must match the one registered, and it is removed before the vector dies.
  void TearDown() override {
    ToplevelTest::TearDown();
    RemoveToplevelListener(RecordListener, &heard);
  }
  std::vector<Heard> heard;
};

TEST_F(ToplevelOverlay, FirstBoxOpensTheOverlayAndTheLastEndsItAsAChange) {
  auto box = save::PushMessageBox(false, "question", nullptr, platform::win::MB_YESNO, nullptr);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].opening);
  ASSERT_NE(GetTopProcess(), nullptr);
  EXPECT_TRUE(GetTopProcess()->is_named("SystemMenu"));
  EXPECT_EQ(save::toplevel_stack().size(), 1u);
  // Drops the test's own handle, so that closing is not observed through a menu the test still
  // holds.
  box.reset();

  // The mark is set while the overlay is open and reaches the listeners only with the closing
  // call, as game_changed.
  save::MarkToplevelGameChanged();
  save::CloseAllToplevelMenus();
  EXPECT_EQ(Overlay(), nullptr);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_FALSE(heard[1].opening);
  EXPECT_TRUE(heard[1].game_changed);
}

TEST_F(ToplevelOverlay, NewerBoxIsAskedFirstAndOlderOnlyWhenItLetsTheMessageGo) {
  // The tens tell the boxes apart and the units are the answer: Y on the newer box gives 20 + 6 =
  // 26, then N on the older gives 10 + 7 = 17.
  std::vector<int> answers;
  save::PushMessageBox(false, "older", nullptr, platform::win::MB_YESNO, [&](int r) { answers.push_back(10 + r); });
  save::PushMessageBox(false, "newer", nullptr, platform::win::MB_YESNO, [&](int r) { answers.push_back(20 + r); });
  EXPECT_EQ(heard.size(), 1u) << "one overlay for both boxes";
  Frame();  // keys down at opening are ignored until released: nothing held, all become up
  Tap(SDL_SCANCODE_Y);
  ASSERT_EQ(answers, std::vector<int>({26})) << "the newest box takes Y and stops the walk";
  Tap(SDL_SCANCODE_N);
  ASSERT_EQ(answers, std::vector<int>({26, 17}));
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ToplevelOverlay, LastMenuClosedInItsOwnHookEndsTheOverlayThatFrameAndReplaysTheDeferredClose) {
  save::PushMessageBox(false, "q", nullptr, platform::win::MB_YESNO, nullptr);
  ASSERT_NE(Overlay(), nullptr);
  Overlay()->hook(nullptr, save::kDeferredCloseMessage, 0, 0);
  // Empties the queue after the close message was handed to the hook, so one found later must have
  // been posted when the overlay ended.
  DrainThreadMessages();
  Frame();
  test_support::PushKey(SDL_SCANCODE_Y, true);
  // Key would throw away the frame's result, so the press is pushed by hand and the frame is run
  // here.
  EXPECT_FALSE(Frame()) << "the box consumed the frame's update";
  EXPECT_EQ(Overlay(), nullptr);
  bool replayed = false;
  for (const auto& m : DrainThreadMessages()) replayed |= m.message == save::kDeferredCloseMessage;
  EXPECT_TRUE(replayed);
  test_support::PushKey(SDL_SCANCODE_Y, false);
}

TEST_F(ToplevelOverlay, OldMenusAreDimmedWhileItLivesAndComeBackAsTheyWere) {
  auto* menu = new CMenu;
  CMenuItem item;
  item.text = "item";
  // Dimming halves each colour channel, rounding down, and leaves alpha alone: 20 becomes 10, FF
  // becomes 7F, 41 becomes 20.
  item.colour = 0xFF20FF41u;
  menu->AddItem(item);
  // Already inactive before the overlay, so the end must clear only the suspended flag and leave
  // this one set.
  menu->flags = CMenu::kInactive;
  save::PushMessageBox(false, "q", nullptr, platform::win::MB_OK, nullptr);
  EXPECT_EQ(menu->GetItem(0)->colour, 0xFF107F20u);
  EXPECT_EQ(menu->flags & (CMenu::kInactive | CMenu::kSuspended), CMenu::kInactive | CMenu::kSuspended);
  // Created after the others were suspended, so it checks that the restore copes with a menu it
  // has no earlier state for.
  auto* made_meanwhile = new CMenu;
  save::CloseAllToplevelMenus();
  EXPECT_EQ(menu->GetItem(0)->colour, 0xFF20FF41u);
  EXPECT_EQ(menu->flags & (CMenu::kInactive | CMenu::kSuspended), CMenu::kInactive);
  EXPECT_EQ(made_meanwhile->flags & CMenu::kSuspended, 0);
  delete made_meanwhile;
  delete menu;
}

TEST_F(ToplevelOverlay, PendingWritersSetTheirVariablesAfterTheListenersHeard) {
  auto box = save::PushMessageBox(false, "q", nullptr, platform::win::MB_OK, nullptr);
  auto writer = std::make_shared<save::toplevel_menu_t::variable_writer_t>("Result", -1);
  writer->value = 4;
  save::LockToplevelCaller()->writers.push_back(writer);
  // Leaves the caller's list with the only reference the test knows of. The variable still reads 0
  // until the overlay closes, although the value 4 is already set.
  writer.reset();
  box.reset();
  EXPECT_EQ(GetScriptVar("Result"), 0);
  save::CloseAllToplevelMenus();
  EXPECT_EQ(GetScriptVar("Result"), 4);
}

TEST(ToplevelSizes, FontSizeAndBlurOffsetFollowTheScreenScale) {
  EXPECT_EQ(save::ToplevelFontSize(1.0), 25u);
  // A scale of 0.1 would give 2.5, so the size is held at 10; at 1.5 the 37.5 is rounded up to 38.
  EXPECT_EQ(save::ToplevelFontSize(0.1), 10u);
  EXPECT_EQ(save::ToplevelFontSize(1.5), 38u);
  EXPECT_FLOAT_EQ(save::BackgroundBlurOffset(1.0), 1.875f);
}

}  // namespace
