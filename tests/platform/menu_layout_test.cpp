// Menu item texts and where pop-ups go on the screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/imgui/menu_layout.h"
#include "platform/win/menu.h"

namespace {

using namespace platform::imgui;
namespace win = platform::win;

// Gives the bytes of a u8 literal as a std::string, so expected labels stay UTF-8 while the plain
// literals passed to the parser are in code page 932.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(MenuItemText, AccessKeysShortcutsAndDoubledAmpersandsAreSplitOut) {
  struct Case {
    const char* text;  // code page 932
    std::string label;
    std::string access;
    win::UINT key;
    std::string shortcut;
  };
  // The key is upper case even where the label has a small letter, as with j and 'J'. A kanji
  // after the ampersand is still marked in the label but gives key 0. A doubled ampersand becomes
  // one literal ampersand, and a final one stays as text.
  const Case cases[] = {
      {"終了(&X)\tAlt+F4", Utf8(u8"終了(X)"), "X", 'X', "Alt+F4"},
      {"ロード項目 1&0", Utf8(u8"ロード項目 10"), "0", '0', ""},
      {"ロード項目 &Auto", Utf8(u8"ロード項目 Auto"), "A", 'A', ""},
      {"&jpeg", "jpeg", "j", 'J', ""},
      {"A&&B", "A&B", "", 0, ""},
      {"trailing&", "trailing&", "", 0, ""},
      {"&画面", Utf8(u8"画面"), Utf8(u8"画"), 0, ""},
  };
  for (const Case& c : cases) {
    const MenuItemText parsed = ParseMenuItemText(c.text);
    EXPECT_EQ(parsed.label, c.label) << c.label;
    EXPECT_EQ(parsed.access_key, c.key) << c.label;
    EXPECT_EQ(parsed.shortcut, c.shortcut) << c.label;
    // The position and length count bytes of the finished UTF-8 label, after the ampersand is
    // removed. In the second case the five Japanese characters take 15 bytes, so the 0 is at byte
    // 17. npos means that nothing is marked.
    if (c.access.empty()) {
      EXPECT_EQ(parsed.access_at, std::string::npos) << c.label;
    } else {
      ASSERT_NE(parsed.access_at, std::string::npos) << c.label;
      EXPECT_EQ(parsed.label.substr(parsed.access_at, parsed.access_length), c.access) << c.label;
    }
  }
}

TEST(MenuPlacement, PopupsFollowTheirAlignmentAndStayOnTheScreen) {
  const win::RECT screen{0, 0, 1000, 800};
  struct Case {
    win::POINT at;
    win::UINT flags;
    win::POINT expected;
  };
  // The pop-up is 100 wide and 200 high. Centring moves x from 500 to 450 and right alignment to
  // 400. At x 980 it would end at 1080, so it moves back to 900. At y 780 it would end at 980, so
  // it opens upwards from 580.
  const Case cases[] = {
      {{500, 300}, 0, {500, 300}},
      {{500, 300}, win::TPM_CENTERALIGN, {450, 300}},
      {{500, 300}, win::TPM_RIGHTALIGN, {400, 300}},
      {{980, 300}, 0, {900, 300}},                     // pushed back from the right edge
      {{10, 300}, win::TPM_RIGHTALIGN, {0, 300}},       // and from the left one
      {{500, 780}, 0, {500, 580}},                     // opens above the point near the bottom
      {{500, 100}, 0, {500, 100}},
  };
  for (const Case& c : cases) {
    const win::POINT placed = PlacePopup(100, 200, c.at, c.flags, screen);
    EXPECT_EQ(placed.x, c.expected.x) << c.at.x << "," << c.at.y;
    EXPECT_EQ(placed.y, c.expected.y) << c.at.x << "," << c.at.y;
  }
  // Taller than the screen: the top stays visible.
  EXPECT_EQ(PlacePopup(100, 900, {500, 300}, 0, screen).y, 0);
}

// Opening to the right of the item would end at 950 + 120 = 1070, beyond the screen's 1000. The
// cascade goes to the left of the whole panel instead, overlapping it by 2 pixels, so x is 680.
TEST(MenuPlacement, CascadesOpenLeftOfTheirPanelWhenTheScreenEndsOnTheRight) {
  const win::RECT screen{0, 0, 1000, 800};
  const win::RECT item{800, 100, 950, 122};
  const win::RECT panel{798, 50, 952, 300};
  const win::POINT placed = PlaceCascade(120, 200, item, panel, screen);
  EXPECT_EQ(placed.x + 120, panel.left + 2);
  EXPECT_EQ(placed.y, item.top - 2);
  // Here 250 + 120 is well within the screen, so the cascade starts at the item's right edge.
  const win::POINT roomy = PlaceCascade(120, 200, {100, 100, 250, 122}, {98, 50, 252, 300}, screen);
  EXPECT_EQ(roomy.x, 250);
}

}  // namespace

// A sub-menu's item count shares its bits with MF_SEPARATOR: eight to fifteen items must not make
// its title a separator.
TEST(MenuBarLayout, SubMenusOfEveryItemCountAreTitles) {
  // The count sits in the high byte of the item state, so 8 items give 0x800, the value of
  // MF_SEPARATOR. The list has counts on both sides of the range from 8 to 15, and an empty
  // sub-menu.
  for (int count : {0, 1, 7, 8, 9, 12, 15, 16}) {
    SCOPED_TRACE(count);
    win::HMENU bar = win::CreateMenu();
    win::HMENU drop_down = win::CreatePopupMenu();
    for (int i = 0; i < count; ++i) win::AppendMenuA(drop_down, win::MF_STRING, 100 + i, "item");
    win::AppendMenuA(bar, win::MF_POPUP, reinterpret_cast<uintptr_t>(drop_down), "File");
    win::AppendMenuA(bar, win::MF_STRING | win::MF_GRAYED, 7, "Help");
    // A fixed 7 pixels per byte makes the layout independent of fonts; "File" measures 28.
    const MenuTextMeasure measure = [](const std::string& text) { return 7 * static_cast<int>(text.size()); };
    const MenuPanelLayout layout = LayoutMenuBar(bar, {0, 0, 400, 20}, measure, MenuMetricsFor(14));
    ASSERT_EQ(layout.items.size(), 2u);
    // The popup handle must come through even for an empty sub-menu, and the greyed state of the
    // second item must not spread to the first.
    EXPECT_EQ(layout.items[0].popup, drop_down);
    EXPECT_FALSE(layout.items[0].separator);
    EXPECT_FALSE(layout.items[0].greyed);
    EXPECT_EQ(layout.items[0].text.label, "File");
    EXPECT_TRUE(layout.items[1].greyed);
    win::DestroyMenu(bar);
  }
}
