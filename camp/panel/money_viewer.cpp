/*
 * Keeps no amount of its own: each read or write goes straight to the game data that the source
 * number selects, so a panel's amount() is current on every call. The viewer class is a base that
 * fixes the source and gives its virtual methods neutral bodies for subclasses to override.
 */
#include "camp/panel/money_viewer.h"

#include <algorithm>
#include <climits>

#include "data/items/item_list.h"
#include "data/script_bodies/selected_item_bodies.h"
#include "data/sections/game_variables.h"
#include "lua/script_variables.h"

namespace velkor::camp {

namespace {

constexpr uint32_t kMoneyVariable = 3;
constexpr int32_t kMoneyItem = 0x8000001;
constexpr const char* kKotodamaVariable = "TMP_KOTODAMA";

int32_t money_items_in_bag() {
  // Sums in 64 bits because several large stacks can pass the int32_t range; the result is clamped
  // on return. Equipment adds 1 per record whatever its stack_count.
  int64_t total = 0;
  for (const data::item_t& item : data::bag().records())
    if (item.id == kMoneyItem) total += item.is_equipment() ? 1 : item.stack_count;
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t money_amount(int32_t source) {
  switch (source) {
    case money_from_ivalue: {
      const std::vector<int32_t>& values = data::ivalues();
      return values.size() > kMoneyVariable ? values[kMoneyVariable] : 0;
    }
    case money_from_items:
      return money_items_in_bag();
    case money_from_kotodama:
      return GetScriptVar(kKotodamaVariable);
    default:
      return 0;
  }
}

void set_money_amount(int32_t source, int32_t value) {
  switch (source) {
    case money_from_ivalue:
      data::set_ivalue(kMoneyVariable, value);
      break;
    case money_from_items: {
      // A negative value counts as 0, which asks for all pieces to be erased. With 10 held, 4
      // erases 6, while 12 changes nothing.
      const int32_t wanted = std::max(value, 0);
      const int32_t current = money_items_in_bag();
      if (wanted < current) data::erase_items(kMoneyItem, current - wanted);
      break;
    }
    case money_from_kotodama:
      SetScriptVar(kKotodamaVariable, value);
      break;
    default:
      break;
  }
}

money_viewer_t::money_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system, int32_t source)
    : base_status_viewer_t(std::move(self), system, widget::rect_t{}), source(source) {}

money_viewer_t::~money_viewer_t() = default;

void money_viewer_t::set_amount(int32_t) {}

std::shared_ptr<void> money_viewer_t::change(int32_t) { return std::make_shared<int32_t>(0); }

void money_viewer_t::show() {}

}  // namespace velkor::camp
