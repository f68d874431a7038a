/*
 * Builds grid menus filled with numbered rows and records what they report. Make ties each menu's
 * callback to the shared decisions list, which a test compares after feeding the menu events built
 * by Event. The menus list holds a reference to each menu made, so a menu stays alive until that
 * list is cleared, at the latest in TearDown.
 */
#pragma once
// Grid menus in the root container on the headless device, with the container's frame loop and
// a pointer the test places.
#include <memory>
#include <string>
#include <vector>

#include "device/text/d3d_font.h"
#include "menu2/grid_menu.h"
#include "tests/menu2/widgets_fixture.h"

namespace menu2_test {

struct DecideCall {
  bool decided;
  bool has_cell;
  menu2::GridT<int, int> cell;
  bool by_pointer;
  bool operator==(const DecideCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DecideCall& d) {
  return os << "{" << d.decided << ", " << d.has_cell << ", (" << d.cell.line << "," << d.cell.index << "), "
            << d.by_pointer << "}";
}

class GridMenuTest : public WidgetsTest {
 protected:
  using WidgetsTest::Frame;
  using text_test::TextDrawTest::Frame;

  // The menus go first, while the base fixture they were created under is still up.
  void TearDown() override {
    menus.clear();
    WidgetsTest::TearDown();
  }

  // A menu at (x, y) of the given size with `rows` items "row0".. in each of `line_count` lines.
  std::shared_ptr<menu2::CMenu2> Make(float x, float y, float w, float h, int rows, int line_count = 1,
                                      std::vector<int> flags = {}) {
    const float pos[2] = {x, y};
    const float size[2] = {w, h};
    auto menu = std::make_shared<menu2::CMenu2>(pos, size, [this](menu2::CMenu2&, bool d, const menu2::GridT<int, int>* c, bool p) {
      // The cell pointer may be null. A default cell is stored then, because DecideCall's equality
      // compares the cell even when has_cell is false.
      decisions.push_back({d, c != nullptr, c != nullptr ? *c : menu2::GridT<int, int>{}, p});
    });
    menu->SetLineCount(static_cast<unsigned>(line_count));
    for (int l = 0; l < line_count; ++l) {
      menu->SetEditLine(l);
      for (int i = 0; i < rows; ++i) {
        // Rows beyond the end of the flag list get 0: {0, 8} marks only row 1, in each line.
        const int f = static_cast<size_t>(i) < flags.size() ? flags[static_cast<size_t>(i)] : 0;
        menu->AddItem(menu2::CMenu2Item(f, "row" + std::to_string(i), any::CAny(i)));
      }
    }
    menu->SetEditLine(0);
    menus.push_back(menu);
    return menu;
  }

  static int TextWidth(D3DFont* font, const std::string& text) {
    TextSize size;
    font->GetTextExtent(&size, text.data(), text.data() + text.size(), (font->flags & ~7u) | 0x10000u, nullptr,
                        font->iconSheet.get());
    return size.cx;
  }

  static menu2::SInputEvent Event(menu2::Input_ID id, uint32_t flags, int x = 0, int y = 0) {
    return {id, flags, x, y};
  }

  std::vector<DecideCall> decisions;
  std::vector<std::shared_ptr<menu2::CMenu2>> menus;
};

}  // namespace menu2_test
