// The facade's actor state commands: actors made from a record, kept objects, footers, timed
// alpha, idle motions, markers, show and hide requests, turns, motions and faces.
#include <string>
#include <unordered_map>

#include "interface/actor/motion_table.h"
#include "interface/command/callback.h"
#include "interface/fade/timed_alpha.h"
#include "interface/footer/actor_footer.h"
#include "interface/marker/marker_update.h"
#include "interface/state/anime.h"
#include "interface/state/face.h"
#include "interface/state/turn.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {
namespace {

// Motion names come from the figures' tables, a bounded set: each is made into a counted string
// once, and every later command of that motion shares it.
const velkor::string_t& shared_motion_name(const std::string& name) {
  // The map is per thread, so it needs no lock, and its entries are not removed. References to
  // unordered_map elements survive a rehash, so a returned name stays valid while later names are
  // added.
  static thread_local std::unordered_map<std::string, velkor::string_t> names;
  auto found = names.find(name);
  if (found == names.end()) found = names.emplace(name, velkor::string_t(name.c_str())).first;
  return found->second;
}

}  // namespace

interface_t::command_t view_facade_t::add_actor(where_t& where, std::shared_ptr<actor_init_t> init) {
  // The command shares ownership of init, so the record lives until it is used even if the caller
  // drops it. The actor that add_actor returns is not passed on.
  return view_moment(where, [view = view, init = std::move(init)] { view->add_actor(init); });
}

interface_t::command_t view_facade_t::attach(where_t& where, std::int32_t serial, std::shared_ptr<const void> object) {
  return actor_moment(where, serial, [object = std::move(object)](actor_t& actor) {
    // Null is skipped. Duplicates are not looked for, so an object attached twice is held by two
    // entries.
    if (object) actor.keep_alive.push_back(object);
  });
}

interface_t::command_t view_facade_t::alpha(where_t& where, std::int32_t serial, double target, double total,
                                            double ramp_in, double ramp_out) {
  return actor_moment(where, serial, [target, total, ramp_in, ramp_out](actor_t& actor) {
    time_alpha(actor, target, total, ramp_in, ramp_out);
  });
}

interface_t::command_t view_facade_t::set_passive(where_t& where, std::int32_t serial, std::uint32_t kind, bool on,
                                                  bool restart) {
  return actor_moment(where, serial, [kind, on, restart](actor_t& actor) { actor.passive(kind, on, restart); });
}

// serials is copied, but the actors are walked when the command runs, so units added or erased in
// the meantime count as they are then. With serials 3 and 8 and actors 3 and 5, only 3 is reset: 5
// is not listed and 8 has no actor.
interface_t::command_t view_facade_t::reset_marker(where_t& where, const std::set<std::int32_t>& serials) {
  return view_moment(where, [view = view, serials] {
    for (const auto& [unit, actor] : view->actors) {
      if (actor && serials.contains(unit)) Interface::reset_marker(actor->marker, *view);
    }
  });
}

interface_t::command_t view_facade_t::turn(where_t& where, std::int32_t serial, std::int32_t direction, bool lean,
                                           bool refresh) {
  return actor_moment(where, serial,
                      [direction, lean, refresh](actor_t& actor) { Interface::turn(actor, direction, lean, refresh); });
}

// The kind is looked up now: the command plays what the table said when it was asked for.
interface_t::command_t view_facade_t::anime(where_t& where, std::int32_t serial, std::uint32_t kind,
                                            std::weak_ptr<const void> watch, bool loop,
                                            std::shared_ptr<const void> keep) {
  // keep is a strong reference and lives on while the command waits; watch is weak, so the command
  // does not prolong what it watches. core is read from the view now, together with the motion.
  return actor_moment(
      where, serial,
      [core = view->core, motion = motion_of(kind), kind, watch = std::move(watch), loop,
       keep = std::move(keep)](actor_t& actor) { play_motion_kind(actor, core, motion, kind, watch, loop, keep); });
}

interface_t::command_t view_facade_t::anime(where_t& where, std::int32_t serial, const std::string& name, bool flag,
                                            std::shared_ptr<const void> keep, std::int32_t first, std::int32_t second,
                                            double length) {
  // The capture is a string_t of its own, copied from the shared table, so the caller's name is
  // not needed once this returns.
  return actor_moment(where, serial,
                      [name = shared_motion_name(name), flag, keep = std::move(keep), first, second,
                       length](actor_t& actor) { play_motion_named(actor, name, flag, keep, first, second, length); });
}

// Looks the kind up at the call, as anime does, but plays it by name: the motion's number goes in
// as first, second is 0 and seconds is the length. No keep object is passed.
interface_t::command_t view_facade_t::anime_timed(where_t& where, std::int32_t serial, std::uint32_t kind,
                                                  double seconds) {
  return actor_moment(where, serial, [motion = motion_of(kind), seconds](actor_t& actor) {
    play_motion_named(actor, motion.name, motion.flag, nullptr, motion.number, 0, seconds);
  });
}

interface_t::command_t view_facade_t::change_face(where_t& where, std::int32_t serial, std::int32_t face) {
  return actor_moment(where, serial, [face](actor_t& actor) { Interface::change_face(actor, face); });
}

}  // namespace velkor::Interface
