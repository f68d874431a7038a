#pragma once
// The two take-along holders of an actor: its colour inversions and its pose freezes. Each
// request brings a watch object; the inversion (and, with the stop flag, the freeze) lasts while
// the watch lives. The actor observes the holders; the core's take-along service owns them.
#include <memory>
#include <tuple>

#include "interface/actor/actor.h"
#include "interface/actor/take_along_holder.h"

namespace velkor::Interface {

// (colour-inversion flag registered with the puppet, stop flag)
class actor_t::invert_color_t
    : public core::TAKE_ALONG_HOLDER::take_along_holder_t<std::tuple<std::shared_ptr<const void>, bool>> {};

// A FREEZE motion playing on the puppet, holding the figure still while it lives.
class actor_t::stop_passive_t : public core::TAKE_ALONG_HOLDER::take_along_holder_t<std::shared_ptr<const void>> {};

// The stop flag of the newest live inversion; false when there is none. Drops dead entries
// from the back on the way.
bool is_passive_stopped(const std::weak_ptr<actor_t::invert_color_t>& holder);

}  // namespace velkor::Interface
