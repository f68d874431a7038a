// The facade's hurt motion of an action's own user: played by kind with no watch, the actor
// keeping it, until the hurt end of the same reaction lets it go.
#include <algorithm>

#include "interface/actor/motion_table.h"
#include "interface/view/view_facade.h"
#include "puppet/puppet.h"

namespace velkor::Interface {

// Two reactions of one kind share the puppet's request; each keeps its own entry, so the motion
// plays on until the later reaction's end.
interface_t::command_t view_facade_t::anime_plain(where_t& where, std::int32_t serial, std::uint32_t kind) {
  return actor_moment(where, serial, [view = view, serial, motion = motion_of(kind), kind](actor_t& actor) {
    if (!actor.puppet || motion.name.empty()) return;
    std::shared_ptr<const void> handle = actor.puppet->add_passive(motion.name, static_cast<std::int32_t>(kind),
                                                                   false, false, motion.number, motion.flag ? 1 : 0);
    if (!handle) return;
    view->plain_motions[serial].push_back(handle);
    actor.motions.push_back(std::move(handle));
  });
}

// The chain reaches the command at the end time; a later motion command that replaced the keep
// list has ended the hurt motion already.
interface_t::command_t view_facade_t::hurt_end(where_t& where, std::int32_t serial, double /*seconds*/) {
  return actor_moment(where, serial, [view = view, serial](actor_t& actor) {
    const auto found = view->plain_motions.find(serial);
    if (found == view->plain_motions.end()) return;
    const std::shared_ptr<const void> oldest = found->second.front().lock();
    found->second.pop_front();
    if (found->second.empty()) view->plain_motions.erase(found);
    if (!oldest) return;
    const auto kept = std::find(actor.motions.begin(), actor.motions.end(), oldest);
    if (kept != actor.motions.end()) actor.motions.erase(kept);
  });
}

}  // namespace velkor::Interface
