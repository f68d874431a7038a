#pragma once
// What the tests of the bag, trade, storage and refine menus share: an identified item kind of
// the test's own, a piece of it, the labels of a menu's rows without their padding and the first
// row that passes a test.
#include <string>
#include <vector>

#include "camp/menu/menu_node.h"
#include "data/items/item_record.h"
#include "vlib/records/fld_table_records.h"

namespace camp_test {

inline velkor::info::unitinf_t ItemKind(int32_t id, int32_t kind, int32_t stack_limit = 1, int32_t price_tens = 0) {
  velkor::info::unitinf_t made{};
  made.id = id;
  made.kind = kind;
  made.stack_limit = stack_limit;
  made.price_word = price_tens;
  made.flags1 = velkor::info::unitinf_t::kIdentifiedByDefault;
  return made;
}

// An identified record of the kind: a stack of count, or equipment at the level.
inline velkor::data::item_t PieceOf(const velkor::info::unitinf_t& kind, int32_t count_or_level) {
  velkor::data::item_t item;
  item.init(&kind, 2);
  if (item.is_equipment())
    item.level = count_or_level;
  else
    item.stack_count = count_or_level;
  return item;
}

inline std::vector<std::string> RowLabels(velkor::camp::menu_node_t& menu) {
  std::vector<std::string> labels;
  menu.menu()->for_each_row([&labels](const any::CAny&, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
    const size_t first = main.text.find_first_not_of(' ');
    const size_t last = main.text.find_last_not_of(' ');
    labels.push_back(first == std::string::npos ? std::string() : main.text.substr(first, last - first + 1));
    return true;
  });
  return labels;
}

// The first row whose payload passes the test, with that payload; no item when none does.
struct FoundRow {
  const menu2::CMenu2Item* item = nullptr;
  any::CAny payload;
};

template <class Test>
FoundRow FindRow(velkor::camp::menu_node_t& menu, Test test) {
  FoundRow found;
  menu.menu()->for_each_row([&](const any::CAny& row, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
    if (!test(row)) return true;
    found = {&main, row};
    return false;
  });
  return found;
}

}  // namespace camp_test
