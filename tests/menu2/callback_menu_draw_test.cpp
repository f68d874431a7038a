// Drawing the callback menus: the skinned frame at two row heights, the pulsing highlight, the
// overlay pass, and callbacks that delete menus while they are drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "tests/menu2/callback_menu_fixture.h"

namespace menu2_test {
namespace {

// Draws real frames with `DrawAllMenus` and judges them by pixels or by the codes the callbacks
// logged. Menus are opened through the fixture, changed by flags or global state, then drawn.
// Codes 15, 18 and 19 reach a drawn menu in that order, and a callback may delete its own menu
// during code 16. Events from opening and activation are cleared first where a test compares the
// log.
class CallbackMenuDrawTest : public CallbackMenuTest {};

TEST_F(CallbackMenuDrawTest, FrameIsDrawnAtRowHeightScale) {
  struct Case {
    int line_height;
    int part;  // scaled edge and corner size
  };
  // The frame parts grow with the row height: 30 gives 16 pixels and 60 gives 32.
  for (const Case c : {Case{30, 16}, Case{60, 32}}) {
    CallbackLog log;
    CMenu* menu = OpenMenu(log, 1, 0, {}, c.line_height);
    const int X = menu->inner_rect.left, Y = menu->inner_rect.top;
    const int w = menu->content_width, h = menu->content_height;
    const std::vector<uint32_t> pixels = Frame([] { DrawAllMenus(); });
    const int k = c.part;
    EXPECT_EQ(Pixel(pixels, X - k, Y - k), 0x0000FFu) << c.line_height;          // corner
    EXPECT_EQ(Pixel(pixels, X - 1, Y - 1), 0x0000FFu) << c.line_height;
    EXPECT_EQ(Pixel(pixels, X - k - 1, Y - k), 0u) << c.line_height;             // outside
    EXPECT_EQ(Pixel(pixels, X - k, Y + h / 2), 0xFF0000u) << c.line_height;      // left edge
    EXPECT_EQ(Pixel(pixels, X + w + k - 1, Y + h / 2), 0xFF0000u) << c.line_height;
    EXPECT_EQ(Pixel(pixels, X + w / 2, Y - k), 0x00FF00u) << c.line_height;      // top edge
    EXPECT_EQ(Pixel(pixels, X + w / 2, Y + h + k - 1), 0x00FF00u) << c.line_height;
    EXPECT_EQ(Pixel(pixels, X + w + k - 1, Y + h + k - 1), 0x0000FFu) << c.line_height;
    EXPECT_EQ(Pixel(pixels, X + w - 1, Y), 0x202020u) << c.line_height;          // background
    EXPECT_TRUE(menu->flags & CMenu::kDrawn);
    // The log dies at the end of this loop pass, so the menu has to go now, or the next pass would
    // draw it and call back into a dead log.
    menu->callback = nullptr;
    delete menu;
  }
}

TEST_F(CallbackMenuDrawTest, CurrentRowPulsesWithTheCursorTime) {
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 2);
  // Without edges and background, what is left at the sampled pixels is the highlight or black.
  menu->flags |= CMenu::kNoEdges | CMenu::kNoBackground;
  CMenu::Activate(menu);
  const int X = menu->inner_rect.left, Y = menu->inner_rect.top;
  const int w = menu->content_width;
  std::vector<uint32_t> pixels = Frame([] { DrawAllMenus(); });
  EXPECT_EQ(Pixel(pixels, X + w - 1, Y + 1), 0x0000A0u) << "full alpha at cursor time 0";
  // Rows are 30 high, so 31 lies in the second row.
  EXPECT_EQ(Pixel(pixels, X + w - 1, Y + 31), 0u) << "only the cursor's row";
  // At a quarter of pi the highlight has faded to nothing.
  CallbackMenuState().cursor_time = M_PI / 4;
  pixels = Frame([] { DrawAllMenus(); });
  EXPECT_EQ(Pixel(pixels, X + w - 1, Y + 1), 0u);
}

TEST_F(CallbackMenuDrawTest, EveryOpenMenuIsDrawnOnceAndGetsTheOverlayPass) {
  CallbackLog a_log, b_log, c_log;
  CMenu* a = OpenMenu(a_log, 2);
  OpenMenu(b_log, 2);
  CMenu* c = OpenMenu(c_log, 2);
  // A closed menu stays in the list but gets no drawing events.
  c->flags |= CMenu::kClosed;
  CMenu::Activate(a);
  a_log.events.clear();
  b_log.events.clear();
  c_log.events.clear();
  Frame([] { DrawAllMenus(); });
  EXPECT_EQ(a_log.Codes({15, 18, 19}), (std::vector<int>{15, 18, 19}));
  EXPECT_EQ(b_log.Codes({15, 18, 19}), (std::vector<int>{15, 18, 19}));
  EXPECT_TRUE(c_log.events.empty());
  EXPECT_EQ(g_Depth2D, 0.0f) << "the global depth is put back";
}

TEST_F(CallbackMenuDrawTest, MenuDeletedWhileItsItemsAreDrawnStopsDrawingIt) {
  CallbackLog doomed_log, other_log;
  doomed_log.on[16] = [](CMenu* menu, intptr_t) {
    delete menu;
    return 1;
  };
  CMenu* doomed = OpenMenu(doomed_log, 3);
  OpenMenu(other_log, 2);
  CMenu::Activate(doomed);
  Frame([] { DrawAllMenus(); });
  // The deleted menu has left the list, so `TearDown` will not free it a second time.
  EXPECT_EQ(CMenu::List().size(), 1u);
  // The other menu still gets its overlay event, so one deletion does not cut the pass short.
  EXPECT_EQ(other_log.Count(19, 0), 1);
}

TEST_F(CallbackMenuDrawTest, ZeroRowHeightNeitherDividesByZeroNorLoops) {
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 4, 0, {}, 0);
  CMenu::Activate(menu);
  // Layout, drawing, hovering and paging all run below with rows of height 0.
  menu->view_height = 10;
  menu->Layout();
  Frame([] { DrawAllMenus(); });
  g_mouse = {menu->inner_rect.left + 1, menu->inner_rect.top + 1};
  HoverMenus();
  PushKey(SDL_SCANCODE_PAGEDOWN, true);
  Step();
  EXPECT_GE(menu->cursor, 0);
}

}  // namespace
}  // namespace menu2_test
