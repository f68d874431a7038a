// The frame driver runs the callback menus: a frame with a menu open draws it, and the Down key
// polled in that frame moves its cursor.
#include <gtest/gtest.h>

#include <vector>

#include "menu2/callback_menu.h"
#include "tests/app/frame_input_fixture.h"

namespace {

class OldMenuWiringTest : public FrameInputTest {
 protected:
  void TearDown() override {
    std::vector<CMenu*> menus(CMenu::List().begin(), CMenu::List().end());
    for (CMenu* menu : menus) delete menu;
    FrameInputTest::TearDown();
  }
};

TEST_F(OldMenuWiringTest, RunFrameDrawsTheOpenMenuAndDownMovesItsCursor) {
  CMenu* menu = CMenu::Open(new CMenu, CMenu::kCentredPosition, 30, nullptr, 0, 0);
  for (const char* text : {"one", "two", "three"}) {
    CMenuItem item;
    item.text = text;
    menu->AddItem(item);
  }
  CMenu::Activate(menu);
  source.advance(1.0 / 60);
  RunFrame(true);  // lifts the open latch
  EXPECT_TRUE(menu->flags & CMenu::kDrawn);
  EXPECT_EQ(menu->cursor, 0);

  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_DOWN;
  SDL_PushEvent(&event);
  source.advance(1.0 / 60);
  RunFrame(true);
  EXPECT_EQ(menu->cursor, 1);
  EXPECT_TRUE(menu->flags & CMenu::kDrawn);
  EXPECT_FALSE(CMenu::AllClosed());
}

}  // namespace
