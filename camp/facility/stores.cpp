/*
 * Lists the rows of the two item stores, each placing its own yellow commands before the shared
 * belongings and back rows.
 */
#include "camp/facility/stores.h"

#include "camp/facility/command_ids.h"

namespace velkor::camp {

void storage_t::list_commands(data::io_t&, bool, const command_adder_t& add) {
  add(kEntrustCommand, true, kYellow);
  add(kWithdrawCommand, true, kYellow);
  add_belongings_and_back(add);
}

void delivery_t::list_commands(data::io_t&, bool, const command_adder_t& add) {
  add(kDeliveryBoxCommand, true, kYellow);
  add_belongings_and_back(add);
}

}  // namespace velkor::camp
