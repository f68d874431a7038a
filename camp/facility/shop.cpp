/*
 * Reads the goods once at construction, lists the trading rows by mode and reports the dealings to
 * the script at destruction.
 */
#include "camp/facility/shop.h"

#include "camp/facility/command_ids.h"
#include "lua/script_variables.h"

namespace velkor::camp {

shop_t::shop_t(int32_t mode, const std::vector<int32_t>& goods_spec)
    : dynamic_money_facilitator_t(mode), mode(mode), goods(read_goods(mode, goods_spec)) {}

shop_t::~shop_t() { SetScriptVar("Result", (bought ? 2 : 0) + (sold ? 1 : 0)); }

void shop_t::list_commands(data::io_t&, bool, const command_adder_t& add) {
  // A mode outside 0 to 2 gets no trading row, just the common pair.
  if (mode == 0) {
    add(kSellCommand, true, kYellow);
    add(kBuyCommand, true, kYellow);
  } else if (mode == 1 || mode == 2) {
    add(kExchangeCommand, true, kYellow);
  }
  add_belongings_and_back(add);
}

}  // namespace velkor::camp
