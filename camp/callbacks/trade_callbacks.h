#pragma once
// The callbacks of the trade and belongings menus: the belongings command pop-up, the quantity
// pop-up of buying and selling, and the pages of the trade lists.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "camp/menu/menu_node.h"
#include "data/items/item_record.h"

namespace velkor::camp {

struct belongings_command_t {
  int32_t text_id;
  bool enabled;
};

// The item's name as title, one row per command (payload the text id, negated and grey when
// disabled), and in battle the close button (payload 41).
menu_node_t::setup_t make_belongings_setup(const data::item_t& item, std::vector<belongings_command_t> commands,
                                           bool in_battle);

// Whether the last quantity pop-up listed counts; buying and selling clear it before building.
bool& quantity_list_flag();
// The decide sound of the trade rows: "se001" after a count list, else "se003".
const char* quantity_decide_sound();

// A refusal text (not 0) is the only row, not to be chosen; otherwise one row per count from
// `largest` down to 1 labelled with text 116 (buying) or text 0 (selling), or the single-count
// text alone for a largest count of 1.
menu_node_t::setup_t make_quantity_setup(bool buying, int32_t refusal_text, int32_t largest, int32_t single_text);

// The rows of one page of a trade list: pages of 10, the page clamped into the list.
struct trade_page_t {
  int32_t pages = 1;
  int32_t page = 0;
  std::size_t first = 0;
  std::size_t last = 0;  // one past the page's last entry
};
trade_page_t trade_page(std::size_t entries, int32_t page, bool paging);

struct sell_entry_t {
  int32_t item_id;
  int32_t price;
};
// Sell rows: the item made from its id (mode 2) and the price.
std::vector<std::pair<data::item_t, int32_t>> sell_rows(const std::vector<sell_entry_t>& entries, const trade_page_t& page);

struct buy_row_t {
  const data::item_t* goods;
  int32_t price;  // 0 for a record without item information
  int32_t index;  // the record's position in the goods list
};
std::vector<buy_row_t> buy_rows(const std::vector<data::item_t>& goods, const trade_page_t& page);

}  // namespace velkor::camp
