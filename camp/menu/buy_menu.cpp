/*
 * Sells a bag item for money, from one record or several of the same id. build works out how many
 * can go, bounded by the amount owned and the room left under the money cap, and opens a count
 * list or a message. decide takes the chosen count out of the bag record by record, then credits
 * the money, marks a shop as having bought, and closes.
 */
#include <algorithm>
#include <cstdint>

#include "camp/callbacks/trade_callbacks.h"
#include "camp/facility/shop.h"
#include "camp/menu/trade_menu.h"
#include "camp/panel/money_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_list.h"

namespace velkor::camp {
namespace {

constexpr int kSaleMenuKind = 25;

const buy_menu_t::data_t& sale_row(const itemlike_data_t& row) { return dynamic_cast<const buy_menu_t::data_t&>(row); }

// The next record of the id after a sale from index: from index on, then back from the end.
int32_t next_of(const std::vector<data::item_t>& records, int32_t id, int32_t index) {
  // For id 5 in records with ids 5, 7, 5, 9, a search from index 3 finds nothing ahead and then
  // index 2 on the way back. A negative index starts at 0.
  for (size_t at = static_cast<size_t>(std::max(index, 0)); at < records.size(); ++at)
    if (records[at].id == id) return static_cast<int32_t>(at);
  for (size_t at = records.size(); at-- > 0;)
    if (records[at].id == id) return static_cast<int32_t>(at);
  return -1;
}

}  // namespace

void buy_menu_t::build() {
  quantity_list_flag() = false;
  const data::item_t& item = trade_row().item();
  int64_t owned = 0;
  if (item.is_equipment()) {
    owned = 1;
  } else {
    for (const data::item_t& record : data::bag().records())
      if (record.id == item.id) owned += std::max(record.stack_count, 0);
  }
  if (owned < 1) {
    open_message(kSaleMenuKind, 113);
    return;
  }
  const money_viewer_t* viewer = system != nullptr ? system->money_viewer().get() : nullptr;
  const int64_t money = viewer != nullptr ? viewer->amount() : 0;
  const int64_t price = trade_row().price;
  // With 30 owned, a price of 300 and room for 1000, 3 can be sold. A price of 0 or less gives 0
  // and skips the division.
  const int64_t largest = price > 0 ? std::min(owned, (money_cap() - money) / price) : 0;
  if (largest < 1) {
    open_message(kSaleMenuKind, 109);
    return;
  }
  open_counts(kSaleMenuKind, static_cast<int32_t>(std::min<int64_t>(largest, INT32_MAX)), 116,
              item.is_equipment() ? 165 : 0);
}

void buy_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool) {
  if (leave_on_close(payload, state)) return;
  money_viewer_t* viewer = system != nullptr ? system->money_viewer().get() : nullptr;
  const int64_t price = trade_row().price;
  if (price < 1 || viewer == nullptr || io == nullptr) {
    play_sound("se003");
    return;
  }
  const int64_t cap = money_cap();
  const int64_t before = viewer->amount();
  int64_t money = before;
  if (money + price > cap) {
    play_sound("se003");
    return;
  }
  const data::item_t& item = trade_row().item();
  data::item_list_t& bag = data::bag();
  int64_t remaining = count_of(payload);
  int32_t index = sale_row(*row).index;
  bool sold = false;
  while (true) {
    const size_t size_before = bag.records().size();
    const int32_t taken = io->take_items(&bag, index, static_cast<int32_t>(remaining)).second;
    if (taken <= 0) break;
    sold = true;
    remaining -= taken;
    money += taken * price;
    // If no record vanished, the stack still stands at index and the search would return it again.
    // When a stack of 8 at index 3 is used up for a count of 12, 4 remain and the search resumes
    // at 3, where the next record has moved up.
    if (remaining < 1 || bag.records().size() == size_before || item.is_equipment()) break;
    index = next_of(bag.records(), item.id, index);
    if (index < 0 || money + price > cap) break;
  }
  if (money != before) {
    viewer->set_amount(static_cast<int32_t>(std::clamp<int64_t>(money, 0, cap)));
    viewer->show();
  }
  if (!sold) {
    play_sound("se003");
    return;
  }
  // The cast gives null when the facility is not a shop; the sale stands all the same.
  if (auto* shop = dynamic_cast<shop_t*>(facility)) shop->bought = true;
  play_sound("se087");
  apply_result(result_close, state);
}

}  // namespace velkor::camp
