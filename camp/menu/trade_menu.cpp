/*
 * Builds the two trading lists and the quantity menus that open from their rows. Despite the
 * names, sell_menu_t lists the shop's goods for the player to acquire and buy_menu_t lists the
 * bag's records for the shop to take. Rows carry a signed price, negative for what the player
 * pays, which feeds the money preview. Deciding a row builds a menu whose rows hold a count as an
 * integer payload, or a bool for closing. quantity_list_flag, set when counts are opened, selects
 * the sound that follows.
 */
#include "camp/menu/trade_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "camp/callbacks/trade_callbacks.h"
#include "camp/describe/describe_text.h"
#include "camp/facility/shop.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/row_menus.h"
#include "camp/panel/money_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/items/item_prices.h"
#include "data/items/item_text.h"
#include "scene/node/pre_shared.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::camp {
namespace {

constexpr int kQuantityRows = 10;
constexpr int32_t kCloseText = 41;

}  // namespace

bool sets_bought_flag(const info::unitinf_t* info) {
  if (info == nullptr) return false;
  if (info->kind != 6 && info->kind != 10 && info->kind != 11) return false;
  return info->value_switch == 5 || info->value_switch == 7;
}

// The top bit alone is returned when there is no usable value: no record, another kind, or use
// kind 0. A record of kind 6 with use kind 5 and value 3 gives 3.
int32_t item_use_bits(const info::unitinf_t* info) {
  if (info == nullptr || (info->kind != 6 && info->kind != 10 && info->kind != 11) || info->value_switch == 0)
    return static_cast<int32_t>(0x80000000u);
  return info->value;
}

int32_t money_cap() { return get_config_int(9, 99999999); }

trade_menu_t::plugin_t::plugin_t(system_t* system, int32_t title_id, int32_t hint_id, int list_width)
    : itemlike_plugin_t(system),
      packed_itemlike_plugin_t(system, &data::bag()),
      title_id(title_id),
      hint_id(hint_id),
      list_width(list_width) {}

void trade_menu_t::plugin_t::adjust_position(position_t& position) {
  // The fixed width given to the constructor is centred, 462 for the shop's goods and 399 for the
  // bag.
  const menu_point_t centred = centred_list_position(list_width);
  position = {centred.x, centred.y};
}

string_t trade_menu_t::plugin_t::header_left() { return get_bt_text(0, hint_id); }

void trade_menu_t::data_t::describe(held_handles_t& held, int32_t preview_mode) const {
  describe_count(held, preview_mode, 1);
}

void trade_menu_t::data_t::describe_count(held_handles_t& held, int32_t mode, int32_t count) const {
  if (system != nullptr && system->money_viewer() && price != 0) {
    // The product is formed in 64 bits and then clamped, because it can leave the 32-bit range:
    // 30,000,000 times 99 is 2,970,000,000, which becomes 2,147,483,647.
    const int64_t total = static_cast<int64_t>(price) * count;
    const int32_t delta = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    // The preview handle goes into held, so it lasts at least as long as the caller keeps it
    // there.
    if (std::shared_ptr<void> preview = system->money_viewer()->change(delta)) held.push_back(std::move(preview));
  }
  item_data_t::describe(held, mode);
}

int trade_menu_t::filter_input(int input_id, bool, bool) { return quantity_menu_input(input_id); }

// Zero means that the payload is no count. A bool, 0, -5 and 2147483648 all give 0, so callers can
// test for at least 1.
int32_t trade_menu_t::count_of(const any::CAny& payload) {
  if (payload.type() != any::CAny::int_type) return 0;
  const int64_t value = payload.int_value();
  return value >= 1 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

void trade_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  if (payload == nullptr) return;
  if (payload->type() == any::CAny::bool_type) {
    if (system != nullptr && system->balloon_viewer())
      held.push_back(describe_text_id(*system->balloon_viewer(), kCloseText));
    return;
  }
  // A payload that is neither a bool nor a valid count is described as one piece.
  trade_row().describe_count(held, count_mode(), std::max(count_of(*payload), 1));
}

void trade_menu_t::open_counts(int kind, int32_t largest, int32_t format_text, int32_t single_text) {
  // Ctrl is read once here and captured, so the starting row does not depend on when the fill
  // function runs.
  const bool to_largest = ctrl_held();
  open_menu_at(kind, position, kQuantityRows, -1.0f, 0,
               [largest, format_text, single_text, to_largest](widget::menu::menu_t& menu, cursor_memory_t& cursor) {
                 if (largest == 1 && single_text != 0) {
                   menu.add_row(0, std::string(get_bt_text(0, single_text).c_str()), any::CAny(int64_t{1}),
                                0xffffffffu, 0);
                 } else {
                   const string_t& format = get_bt_text(0, format_text);
                   for (int32_t count = largest; count >= 1; --count)
                     menu.add_row(0, data::format_data_text(format, 'd', nullptr, count).c_str(),
                                  any::CAny(int64_t{count}), 0xffffffffu, 0);
                 }
                 menu.add_row(0, std::string(get_bt_text(0, kCloseText).c_str()), any::CAny(true), 0xffffffffu, 0);
                 cursor.scroll = 0.0f;
                 // Counts run downwards, so row 0 holds the largest and row largest - 1 holds 1.
                 // With largest 5 the cursor starts on row 4, count 1, or with Ctrl on row 0,
                 // count 5.
                 cursor.row = to_largest ? 0 : largest - 1;
               });
  // open_quantity_menu reads this after building the menu. open_message leaves the flag alone.
  quantity_list_flag() = true;
}

void trade_menu_t::open_message(int kind, int32_t text) {
  open_menu_at(kind, menu_point_t{}, -1, -1.0f, 0, [text](widget::menu::menu_t& menu, cursor_memory_t&) {
    // The bool payload makes the message behave like a closing row, so leave_on_close closes the
    // menu when it is decided.
    menu.add_row(0, std::string(get_bt_text(0, text).c_str()), any::CAny(true), 0xffffffffu, 0);
  });
}

// False means that the payload is a valid count and the menu stays open for the caller to act on
// it. Anything else closes the menu, with the closing sound only for a bool.
bool trade_menu_t::leave_on_close(const any::CAny& payload, const inputter::state_t& state) {
  if (count_of(payload) >= 1) return false;
  if (payload.type() == any::CAny::bool_type) play_sound("se002");
  apply_result(result_close, state);
  return true;
}

// The lists.

sell_menu_t::plugin_t::plugin_t(system_t* system, int32_t mode_argument)
    : itemlike_plugin_t(system), trade_menu_t::plugin_t(system, 43, 129, 462), mode(mode_argument) {
  // The shop's own mode overrides the argument, which only counts when the current facility is not
  // a shop. Mode 0 uses money prices; other modes use point prices, with their own title and hint.
  if (auto* shop = dynamic_cast<shop_t*>(system != nullptr ? system->facility() : nullptr)) mode = shop->mode;
  if (mode != 0) {
    title_id = 51;
    hint_id = 130;
  }
}

void sell_menu_t::plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t&) {
  auto* shop = dynamic_cast<shop_t*>(system != nullptr ? system->facility() : nullptr);
  if (shop == nullptr) return;
  // The bag is counted once and the rows share the result, which stays alive as long as a row
  // holds it.
  auto owned = std::make_shared<owned_counts_t>();
  for (const data::item_t& record : data::bag().records()) {
    // Equipment counts one per record, other items their stack, with a negative stack taken as 0.
    // Stacks of 30 and 5 with the same id add up to 35.
    const uint32_t pieces = record.is_equipment() ? 1u : static_cast<uint32_t>(std::max(record.stack_count, 0));
    (*owned)[record.id] += pieces;
  }
  std::vector<std::pair<const info::unitinf_t*, int32_t>> entries;
  if (mode == 0) {
    const int32_t expansions = data::expansion_level();
    // The value is one bit that moves with the expansion level: level 2 gives 1 << 14, or 16384. A
    // negative level gives 0 and avoids the shift.
    if (shop->goods.custom_record)
      shop->goods.custom_record->value = expansions < 0 ? 0 : static_cast<int32_t>(1u << (12 + expansions));
    const int64_t limit = static_cast<int64_t>(shop->goods.custom_count);
    for (const info::unitinf_t* record : shop->goods.records) {
      const bool expansion = record->kind == 11 && record->value_switch == 7;
      // Expansion goods drop out once the level reaches custom_count: with a count of 3 they are
      // listed at level 2 and left out at level 3.
      if (expansion && expansions >= limit) continue;
      entries.emplace_back(record, -data::item_value(record, nullptr));
    }
  } else {
    for (const info::unitinf_t* record : shop->goods.records)
      entries.emplace_back(record, -data::item_point_price(record));
  }
  page_total = static_cast<uint32_t>(page_count_for(entries.size()));
  // The page number survives from one fill to the next while the number of entries can shrink, so
  // it is clamped before the first entry is worked out from it.
  paged_item_plugin_t::current_page = clamp_page(paged_item_plugin_t::current_page, static_cast<int32_t>(page_total));
  const size_t first = static_cast<size_t>(paged_item_plugin_t::current_page) * kPerPage;
  for (size_t at = first; at < entries.size() && at < first + kPerPage; ++at) {
    data::item_t item;
    item.init(entries[at].first, 2);
    add_item_row(list, std::make_unique<data_ex>(system, item, entries[at].second, owned));
  }
}

// Rows here come from the shop's goods and are added by fill, so there is no row to make from a
// bag record.
std::unique_ptr<itemlike_data_t> sell_menu_t::plugin_t::make_data(const data::item_t&, int32_t) { return nullptr; }

string_t sell_menu_t::data_ex::count_text() const {
  // Without a map the iterator is only a placeholder, so owned must be tested before any
  // comparison with end().
  const auto found = owned ? owned->find(item().id) : owned_counts_t::const_iterator{};
  const uint32_t count = owned && found != owned->end() ? found->second : 0u;
  string_t text;
  // The minus sign turns the stored price back into a positive one: 3 owned at a price of -1200
  // reads "    3   1200".
  text.format("    %u %6d", static_cast<unsigned>(count), -price);
  return text;
}

buy_menu_t::plugin_t::plugin_t(system_t* system) : itemlike_plugin_t(system), trade_menu_t::plugin_t(system, 44, 131, 399) {}

// The price stays positive because the player receives it. A record without info gets 0, for which
// describe_count shows no money preview.
std::unique_ptr<itemlike_data_t> buy_menu_t::plugin_t::make_data(const data::item_t& item, int32_t index) {
  const int32_t price = item.info != nullptr ? data::item_shop_price(item.info, &item) : 0;
  return std::make_unique<data_t>(system, item, price, index);
}

// Unlike the rows of the shop's goods, this row is also tied to its place in the bag through
// holding_t.
buy_menu_t::data_t::data_t(system_t* system, const data::item_t& item, int32_t price, int32_t index)
    : trade_menu_t::data_t(system, item, price), item_data_t::holding_t(&data::bag(), index) {}

string_t buy_menu_t::data_t::count_text() const {
  string_t text;
  if (item().is_equipment())
    text.format("%6d", price);
  else
    text.format("x%d %6d", item().stack_count, price);
  return text;
}

namespace {

template <class Menu, class Row>
int32_t open_quantity_menu(const Row& row, itemlike_menu_t& list, const menu2::CMenu2Item* chosen,
                           const inputter::state_t& state) {
  const bool opened = open_row_menu(list, chosen, state, [&row, &list](const row_place_t& place) {
    auto menu = pre_shared::make<Menu>(list.system, list.path, row, place.point);
    menu->build();
    return std::static_pointer_cast<menu_node_t>(menu);
  });
  // Here no menu was opened at all, so the result is -1. A menu that opens without a count list
  // also sounds se003 but returns 0.
  if (!opened) {
    play_sound("se003");
    return -1;
  }
  play_sound(quantity_list_flag() ? "se001" : "se003");
  return 0;
}

}  // namespace

int32_t sell_menu_t::data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item,
                                    const inputter::state_t& state, bool) const {
  return open_quantity_menu<sell_menu_t>(*this, menu, item, state);
}

int32_t buy_menu_t::data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item,
                                   const inputter::state_t& state, bool) const {
  return open_quantity_menu<buy_menu_t>(*this, menu, item, state);
}

}  // namespace velkor::camp
