/*
 * Fills the pop-ups of the belongings and trade menus and cuts the trade lists into pages.
 * trade_page turns an entry count and a wanted page into a half-open index range, which sell_rows
 * and buy_rows then turn into rows. The quantity setup and quantity_decide_sound share one flag.
 * The setup only sets it, so it must be cleared before each pop-up is built, or an earlier count
 * list still decides the sound.
 */
#include "camp/callbacks/trade_callbacks.h"

#include <algorithm>
#include <string>

#include "battle_records/bt_text.h"
#include "data/items/item_prices.h"
#include "data/items/item_text.h"
#include "vlib/any.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr uint32_t kBelongingsTitleColour = 0xff00ffffu;
constexpr int64_t kBelongingsClose = 41;
constexpr int32_t kBuyCountText = 116;
constexpr int32_t kSellCountText = 0;
constexpr std::size_t kTradePageRows = 10;

std::string group0(int32_t id) { return std::string(get_bt_text(0, id).c_str()); }

}  // namespace

menu_node_t::setup_t make_belongings_setup(const data::item_t& item, std::vector<belongings_command_t> commands,
                                           bool in_battle) {
  // The item and commands are held by value, so the setup can run after the caller's own copies
  // are gone.
  return [item, commands = std::move(commands), in_battle](widget::menu::menu_t& menu, cursor_memory_t&) {
    menu.add_text_item(data::titled_item_name(item).c_str(), kBelongingsTitleColour);
    for (const belongings_command_t& command : commands) {
      // The sign carries the state and the size the command: text 30 gives 30 when enabled and -30
      // when disabled.
      const int64_t payload = command.enabled ? command.text_id : -int64_t{command.text_id};
      menu.add_row(0, group0(command.text_id), any::CAny(payload), enabled_colour(command.enabled), 0);
    }
    if (in_battle) menu.make_close_button(any::CAny(kBelongingsClose));
  };
}

bool& quantity_list_flag() {
  static bool listed = false;
  return listed;
}

const char* quantity_decide_sound() { return quantity_list_flag() ? "se001" : "se003"; }

menu_node_t::setup_t make_quantity_setup(bool buying, int32_t refusal_text, int32_t largest, int32_t single_text) {
  return [buying, refusal_text, largest, single_text](widget::menu::menu_t& menu, cursor_memory_t&) {
    // The refusal returns before the flag is set, so a flag cleared beforehand stays false and the
    // decide sound is "se003".
    if (refusal_text != 0) {
      menu.add_row(0, group0(refusal_text), any::CAny(), 0xffffffffu, 2);
      return;
    }
    quantity_list_flag() = true;
    // The flag is already true here, so a single row counts as a list too. With single_text 0, a
    // largest count of 1 falls through to the loop and gets one formatted row.
    if (largest == 1 && single_text != 0) {
      menu.add_row(0, group0(single_text), any::CAny(int64_t{1}), 0xffffffffu, 0);
      return;
    }
    const string_t& format = get_bt_text(0, buying ? kBuyCountText : kSellCountText);
    // Counts run downwards, so 3 gives rows 3, 2, 1. A largest count below 1 adds no row.
    for (int32_t count = largest; count >= 1; --count) {
      menu.add_row(0, data::format_data_text(format, 'd', nullptr, count).c_str(), any::CAny(int64_t{count}),
                   0xffffffffu, 0);
    }
  };
}

trade_page_t trade_page(std::size_t entries, int32_t page, bool paging) {
  trade_page_t window;
  // Without paging the wanted page is ignored and the range covers the whole list as page 0 of 1.
  if (!paging) {
    window.last = entries;
    return window;
  }
  // Rounds up: 23 entries give (23 + 9) / 10 = 3 pages. An empty list still has one page, which
  // keeps the upper bound of the clamp below at 0 or more.
  const std::size_t pages = std::max<std::size_t>(1, (entries + kTradePageRows - 1) / kTradePageRows);
  window.pages = static_cast<int32_t>(std::min<std::size_t>(pages, INT32_MAX));
  // With those 23 entries, page 5 becomes 2, so first is 20 and last is 23.
  window.page = std::clamp(page, 0, window.pages - 1);
  window.first = static_cast<std::size_t>(window.page) * kTradePageRows;
  window.last = std::min(entries, window.first + kTradePageRows);
  return window;
}

std::vector<std::pair<data::item_t, int32_t>> sell_rows(const std::vector<sell_entry_t>& entries,
                                                        const trade_page_t& page) {
  std::vector<std::pair<data::item_t, int32_t>> rows;
  // The second bound matters when the page was worked out for a longer list than this one.
  for (std::size_t at = page.first; at < page.last && at < entries.size(); ++at) {
    data::item_t item;
    item.init(info::find_unitinf(entries[at].item_id), 2);
    rows.emplace_back(item, entries[at].price);
  }
  return rows;
}

std::vector<buy_row_t> buy_rows(const std::vector<data::item_t>& goods, const trade_page_t& page) {
  std::vector<buy_row_t> rows;
  for (std::size_t at = page.first; at < page.last && at < goods.size(); ++at) {
    const data::item_t& record = goods[at];
    const int32_t price = record.info != nullptr ? data::item_shop_price(record.info, &record) : 0;
    // The row points into goods, so that vector must outlive the rows and not reallocate. The
    // index counts from the start of the list, not of the page.
    rows.push_back({&record, price, static_cast<int32_t>(at)});
  }
  return rows;
}

}  // namespace velkor::camp
