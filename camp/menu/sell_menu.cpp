#include <algorithm>
#include <cstdint>
#include <string>

#include "battle_records/bt_text.h"
#include "camp/callbacks/trade_callbacks.h"
#include "camp/facility/shop.h"
#include "camp/menu/notice_opener.h"
#include "camp/menu/trade_menu.h"
#include "camp/panel/money_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_list.h"
#include "data/items/item_prices.h"
#include "data/items/item_text.h"
#include "data/sections/game_variables.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::camp {
namespace {

constexpr int kPurchaseMenuKind = 20;
constexpr uint32_t kBoughtFlagsVariable = 17;
constexpr int32_t kStorageExpansionUse = 7;

bool stacks(const info::unitinf_t* info) {
  return info != nullptr && (info->kind == 6 || info->kind == 10 || info->kind == 11);
}

}  // namespace

int32_t sell_menu_t::room_for(const data::item_t& item) {
  if (sets_bought_flag(item.info))
    return (data::get_signed(kBoughtFlagsVariable) & item_use_bits(item.info)) == 0 ? 1 : 0;
  data::item_list_t& bag = data::bag();
  const std::vector<data::item_t>& records = bag.records();
  const int64_t limit = bag.limit();
  int64_t room = std::max<int64_t>(limit - static_cast<int64_t>(records.size()), 0);
  if (stacks(item.info)) {
    const int64_t per_stack = std::max(item.info->stack_limit, 1);
    room *= per_stack;
    for (const data::item_t& record : records)
      if (record.id == item.id && record.stack_count < per_stack) room += per_stack - record.stack_count;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(room, 0, INT32_MAX));
}

void sell_menu_t::build() {
  quantity_list_flag() = false;
  const money_viewer_t* viewer = system != nullptr ? system->money_viewer().get() : nullptr;
  const int64_t money = viewer != nullptr ? viewer->amount() : 0;
  const bool points = viewer != nullptr && (viewer->source == 1 || viewer->source == 2);
  const int32_t format_text = points ? 118 : 115;
  const int32_t short_text = points ? 111 : 110;
  const int32_t price = trade_row().price;
  int64_t largest = room_for(trade_row().item());
  if (largest < 1) {
    open_message(kPurchaseMenuKind, 112);
    return;
  }
  if (price < 0) {
    largest = std::min<int64_t>(largest, std::max<int64_t>(money, 0) / -static_cast<int64_t>(price));
    if (largest < 1) {
      open_message(kPurchaseMenuKind, short_text);
      return;
    }
  } else {
    largest = 1;
  }
  open_counts(kPurchaseMenuKind, static_cast<int32_t>(largest), format_text, 0);
}

void sell_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool) {
  if (leave_on_close(payload, state)) return;
  const int32_t wanted = count_of(payload);
  money_viewer_t* viewer = system != nullptr ? system->money_viewer().get() : nullptr;
  if (viewer == nullptr || io == nullptr) {
    play_sound("se003");
    return;
  }
  const data::item_t item = trade_row().item();
  const int64_t before = viewer->amount();
  int64_t money = before;
  const int64_t cost = trade_row().price < 0 ? trade_row().price : 0;
  int32_t result = io_t::refused;
  int32_t bought = 0;
  while (money >= -cost) {
    if (sets_bought_flag(item.info)) {
      data::set_ivalue(kBoughtFlagsVariable, data::get_signed(kBoughtFlagsVariable) | item_use_bits(item.info));
      money += cost;
      result = io_t::done;
      if (item.info->value_switch == kStorageExpansionUse) {
        data::apply_storage_expansion(static_cast<uint32_t>(data::get_signed(kBoughtFlagsVariable)));
        open_notice(data::format_data_text(get_bt_text(0, 174), 'd', nullptr, data::storage().limit()).c_str(),
                    nullptr, 0.0);
      }
      break;
    }
    if (!io->can_put_item(&item)) break;
    const int32_t put = io->put_item(&item);
    result = std::max(result, put);
    if (put == io_t::refused) break;
    money += cost;
    if (++bought >= wanted) break;
  }
  if (money != before) {
    // A purchase only takes money away: money above the cap stays as it was, less the price.
    viewer->set_amount(static_cast<int32_t>(std::clamp<int64_t>(money, 0, before)));
    viewer->show();
    if (auto* shop = dynamic_cast<shop_t*>(facility)) shop->sold = true;
  }
  play_sound(result != io_t::refused ? "se087" : "se003");
  apply_result(result, state);
}

}  // namespace velkor::camp
