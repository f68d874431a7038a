// The facade's appearance and placement commands: the floor grid, heights, auras, rebuilt and
// rescaled figures, vanishing puffs, marker handles, motion stops, footer holds, preloads,
// accessories and the marker refresh.
#include "interface/command/callback.h"
#include "interface/fade/scaler.h"
#include "interface/footer/actor_footer.h"
#include "interface/marker/marker_update.h"
#include "interface/state/accessory.h"
#include "interface/state/marker_watch.h"
#include "interface/state/placement.h"
#include "interface/state/radar_refresh.h"
#include "interface/state/stop_motion.h"
#include "interface/state/vanish_puff.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::locate(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z) {
  // The coordinates are copied into the lambda because it can run after this call has returned.
  // The qualified name reaches the free function that this member hides.
  return actor_moment(where, serial, [x, z](actor_t& actor) { Interface::locate(actor, x, z); });
}

interface_t::command_t view_facade_t::locate_at_height(where_t& where, std::int32_t serial, std::int32_t x,
                                                       std::int32_t z, float height) {
  return actor_moment(where, serial,
                      [x, z, height](actor_t& actor) { Interface::locate_at_height(actor, x, z, height); });
}

// The order is x, z, height and not x, y, z; all three are floats, so a swapped pair still
// compiles.
interface_t::command_t view_facade_t::place_at(where_t& where, std::int32_t serial, float x, float z, float height) {
  return actor_moment(where, serial, [x, z, height](actor_t& actor) { Interface::place_at(actor, x, z, height); });
}

interface_t::command_t view_facade_t::set_height(where_t& where, std::int32_t serial, float height) {
  return actor_moment(where, serial, [height](actor_t& actor) { Interface::set_height(actor, height); });
}

// The unnamed byte is dropped: whatever a caller passes there does not reach the actor.
interface_t::command_t view_facade_t::modify_actor(where_t& where, std::int32_t serial, std::int32_t race, float scale,
                                                   float opacity, std::uint8_t, std::int32_t kind) {
  return actor_moment(where, serial, [race, scale, opacity, kind](actor_t& actor) {
    actor.modify(static_cast<gameid::RACE_ID>(race), scale, opacity, kind);
  });
}

interface_t::command_t view_facade_t::scale(where_t& where, std::int32_t serial, float target, double seconds) {
  return actor_moment(where, serial, [target, seconds](actor_t& actor) { Interface::scale(actor, target, seconds); });
}

interface_t::command_t view_facade_t::vanish_puff(where_t& where, std::int32_t serial, std::int32_t size) {
  return actor_moment(where, serial, [size](actor_t& actor) { Interface::vanish_puff(actor, size); });
}

// The command holds handle weakly, so waiting in the queue does not keep it alive. If its last
// owner lets go before the command's turn, lock gives null and the marker is left as it is.
interface_t::command_t view_facade_t::hide_marker(where_t& where, std::int32_t serial,
                                                  std::weak_ptr<const void> handle) {
  return actor_moment(where, serial, [handle = std::move(handle)](actor_t& actor) {
    if (const std::shared_ptr<const void> live = handle.lock()) Interface::hide_marker(actor, live);
  });
}

// An expired handle makes this command do nothing, as in hide_marker; live keeps the object alive
// for the length of the call.
interface_t::command_t view_facade_t::watch_marker(where_t& where, std::int32_t serial,
                                                   std::weak_ptr<const void> handle) {
  return actor_moment(where, serial, [handle = std::move(handle)](actor_t& actor) {
    if (const std::shared_ptr<const void> live = handle.lock()) Interface::watch_marker(actor, live);
  });
}

interface_t::command_t view_facade_t::stop_motion(where_t& where, std::int32_t serial) {
  return actor_moment(where, serial, [](actor_t& actor) { Interface::stop_motion(actor); });
}

// No serial is taken, since the hold is put on the view and not on one actor. A handle that has
// expired by then starts no hold.
interface_t::command_t view_facade_t::hold_footers(where_t& where, std::weak_ptr<const void> handle) {
  return view_moment(where, [view = view, handle = std::move(handle)] {
    if (const std::shared_ptr<const void> live = handle.lock()) Interface::hold_footers(*view, live);
  });
}

// The list is moved into the command, which owns it until it runs, so the caller's vector need not
// outlive this call.
interface_t::command_t view_facade_t::preload_puppets(where_t& where, std::vector<std::int32_t> races) {
  return view_moment(where, [view = view, races = std::move(races)] { view->preload_puppets(races); });
}

// Goes through view_moment although it names a unit: the serial is passed on as a number, and
// finding the unit is left to Interface::set_accessory.
interface_t::command_t view_facade_t::set_accessory(where_t& where, std::int32_t serial, std::int32_t slot,
                                                    std::int32_t record) {
  return view_moment(where,
                     [view = view, serial, slot, record] { Interface::set_accessory(*view, serial, slot, record); });
}

interface_t::command_t view_facade_t::marker_blind(where_t& where, bool blind) {
  // markers_blind returns a reference that is assigned through, so no view is captured. The value
  // is a flag and not a count: after two commands with true, a single false clears it.
  return view_moment(where, [blind] { markers_blind() = blind; });
}

// reveal is fixed when the command is made, but the refresh works on the view as it stands when
// the command runs.
interface_t::command_t view_facade_t::update_markers(where_t& where, bool reveal) {
  return view_moment(where, [view = view, reveal] { refresh_markers_and_radar(*view, reveal); });
}

interface_t::command_t view_facade_t::refresh_floor_marks(where_t& where, bool force) {
  return view_moment(where, [view = view, force] { Interface::refresh_floor_marks(*view, force); });
}

}  // namespace velkor::Interface
