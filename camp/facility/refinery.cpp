/*
 * Offers refining and buying before the common rows, and writes whether anything was refined to
 * the script at destruction.
 */
#include "camp/facility/refinery.h"

#include "camp/facility/command_ids.h"
#include "lua/script_variables.h"

namespace velkor::camp {

refinery_t::~refinery_t() { SetScriptVar("Result", refined ? 1 : 0); }

void refinery_t::list_commands(data::io_t&, bool, const command_adder_t& add) {
  add(kRefineCommand, true, kYellow);
  add(kBuyCommand, true, kYellow);
  add_belongings_and_back(add);
}

}  // namespace velkor::camp
