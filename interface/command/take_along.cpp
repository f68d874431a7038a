/*
 * Reaches through an actor's figure to the observer list of its main holder, which keeps owning
 * the list, and gives null while either is missing.
 */
#include "interface/command/take_along.h"

#include "interface/actor/actor.h"
#include "puppet/holder/holder.h"
#include "puppet/puppet.h"

namespace velkor::Interface {

take_along_list_t* take_along_list(actor_t& actor) {
  puppet::implement_t* figure = actor.puppet ? actor.puppet->get() : nullptr;
  if (figure == nullptr || !figure->main_holder) return nullptr;
  auto& list = figure->main_holder->observers;
  if (!list) list = std::make_unique<take_along_list_t>();
  return list.get();
}

}  // namespace velkor::Interface
