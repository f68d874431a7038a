#pragma once
// What the rows of the bag, trade and storage lists share when they open a small menu beside
// themselves: where the row sits, the menu's opening with the row marked, and the Ctrl key that
// turns a one-piece choice into the whole stack.
#include <cstdint>
#include <functional>
#include <memory>

#include "camp/menu/menu_node.h"

namespace velkor::camp {

class itemlike_menu_t;

struct row_place_t {
  int32_t on_page = 0;  // the item rows above the row
  menu_point_t point;   // the row's screen position
};

// Where the chosen row of the list lies.
row_place_t place_of_row(itemlike_menu_t& list, const menu2::CMenu2Item* chosen);

// Opens the menu `make` builds beside the chosen row; when it opened, the row keeps the decided
// highlight while the menu is open. False when nothing opened.
bool open_row_menu(itemlike_menu_t& list, const menu2::CMenu2Item* chosen, const inputter::state_t& state,
                   const std::function<std::shared_ptr<menu_node_t>(const row_place_t&)>& make);

// Where the trade and storage lists open: centred less 50 on the 1280-wide screen, y 133.
menu_point_t centred_list_position(int width);

// The quantity menus page with left and right: the widget's answers 10 and 9, else none.
int quantity_menu_input(int input_id);

// Either Ctrl key is down.
bool ctrl_held();

}  // namespace velkor::camp
