/*
 * Lists five commands that stay enabled whatever the game state, and stores the given picture name
 * for drawing behind the camp.
 */
#include "camp/facility/barn.h"

#include "camp/facility/command_ids.h"

namespace velkor::camp {

barn_t::barn_t(const basic_string_t<char>& name) { bg_name = name; }

void barn_t::list_commands(data::io_t&, bool, const command_adder_t& add) {
  add(kBuildUpCommand, true, kYellow);
  add(kYoukonCommand, true, kYellow);
  add(kYourikiCommand, true, kYellow);
  add(kRecordsCommand, true, kWhite);
  add(kBackCommand, true, kWhite);
}

}  // namespace velkor::camp
