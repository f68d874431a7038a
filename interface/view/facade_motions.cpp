// The facade's commands that last: moves, vertical moves, figure effects, hugs, speech, waits,
// death and warp. Each is made unstarted and pushed where the caller says.
#include <cmath>

#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "interface/command/callback.h"
#include "interface/death/warp.h"
#include "interface/hug/hug.h"
#include "interface/motion/makers.h"
#include "interface/motion/swap.h"
#include "interface/speech/speak.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {
namespace {

// The swap circles about a point just before the cell on the z axis.
constexpr float kSwapCentreOffset = 0.2f;

}  // namespace

interface_t::command_t view_facade_t::speak(where_t& where, std::int32_t speaker, std::int32_t kind,
                                            follow_ups_t follow_ups) {
  // The cue is put together now and the follow-ups move into the lambda, so the command needs
  // nothing from the caller when it is reached.
  return view_moment(where, [core = view->core, cue = sound::voice_t{speaker, 0, kind},
                             follow_ups = std::move(follow_ups)] { speak_one(core, cue, follow_ups); });
}

// The speaker is a unit kind: its lines are spaced like every other line of that speaker.
interface_t::command_t view_facade_t::voice(where_t& where, std::int32_t voice, std::int32_t speaker) {
  // The order of the two numbers turns round: speak takes the speaker first, and the voice becomes
  // its kind. No follow-ups are attached.
  return speak(where, speaker, voice, {});
}

interface_t::command_t view_facade_t::se_speak(where_t& where, std::shared_ptr<std::vector<sound::voice_t>> cues,
                                               follow_ups_t follow_ups) {
  return view_moment(where, [core = view->core, cues = std::move(cues), follow_ups = std::move(follow_ups)] {
    // The list is shared, not copied, so cues the caller adds before the command runs are spoken
    // too. With a null list nothing is spoken, and the follow-ups are not handed on either.
    if (cues) speak_list(core, *cues, follow_ups);
  });
}

// The circle starts in the second queue at once, so that it runs beside what follows.
interface_t::command_t view_facade_t::swap(where_t& where, std::int32_t serial, bool inward, battle::float_point_t point,
                                           std::weak_ptr<const void> wait, double seconds) {
  return actor_moment(where, serial, [view = view, serial, inward, point, wait = std::move(wait), seconds](actor_t&) {
    // Only z is shifted: for a point at x 3.0, z 5.0 the centre lies at x 3.0, z 4.8. The
    // unshifted point is passed on as well.
    const battle::float_point_t centre{point.x, point.z - kSwapCentreOffset};
    // The returned command covers only this push. Waiting for it does not wait for the circle,
    // which has its own place in the second queue.
    view->second->push(driver::make_node<swap_t>(view, serial, inward, centre, point, wait, seconds));
  });
}

interface_t::command_t view_facade_t::end_hug(where_t& where, std::int32_t serial) {
  return actor_moment(where, serial, [](actor_t& actor) {
    // The actor refers to its hug weakly. If the hug has already gone, the lock fails and the
    // command does nothing, so ending a hug twice is harmless once the first is destroyed.
    if (const std::shared_ptr<hug_t> live = actor.hug.lock()) live->finish(false);
  });
}

interface_t::command_t view_facade_t::begin_hug(where_t& where, std::int32_t serial, std::int32_t partner,
                                                bool at_once) {
  return actor_moment(where, serial, [view = view, partner, at_once](actor_t& actor) {
    // The partner is looked up when the command runs, so it may get its actor after this call. If
    // it has none by then, no hug starts and the first unit stays as it was.
    if (const std::shared_ptr<actor_t> other = view->find_actor(partner)) actor.start_hug(*other, at_once);
  });
}

interface_t::command_t view_facade_t::begin_hug_at_once(where_t& where, std::int32_t serial, std::int32_t partner) {
  return actor_moment(where, serial, [view = view, partner](actor_t& actor) {
    if (const std::shared_ptr<actor_t> other = view->find_actor(partner)) actor.hug_at_once(*other);
  });
}

// Variant 0: the battle's new player holds the partner of the hug it took over, at once. The
// previous player's variant changes nothing: its figure circles out and goes.
interface_t::command_t view_facade_t::hug_partner_callback(where_t& where, std::int32_t partner_serial,
                                                           std::int32_t variant) {
  // The player is read now, not when the command is reached, so the battle must already have
  // switched to the new player. With variant 0, player serial 7 and partner 12, the result is
  // begin_hug_at_once for 7 with 12. Another variant, no battle or no player all give the finished
  // command.
  const auto player = variant == 0 && view->display != nullptr ? view->display->get_player() : nullptr;
  if (!player) return finished_dummy(where);
  return begin_hug_at_once(where, player->serial, partner_serial);
}

interface_t::command_t view_facade_t::warp(where_t& where, std::int32_t serial, std::shared_ptr<warp_t> warp,
                                           std::shared_ptr<const void> watch) {
  // This check has to stand before the capture, since the lambda dereferences the warp without
  // testing it. The watch object is captured as a shared pointer and so lives at least as long as
  // the lambda.
  if (!warp) return finished_dummy(where);
  return actor_moment(where, serial, [warp = std::move(warp), watch = std::move(watch)](actor_t& actor) {
    run_warp(actor, *warp, watch);
  });
}

interface_t::command_t view_facade_t::run(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                                          double seconds_per_cell) {
  // From here to the end of the file, the commands are built by makers that get the view and the
  // unit's serial, not an actor pointer. Their timing values are passed on as given, except in
  // fly.
  return where.push(make_run(view, serial, {x, z}, seconds_per_cell));
}

interface_t::command_t view_facade_t::fly(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                                          double seconds) {
  // A negative duration becomes 0.0: -0.5 gives 0.0, while 1.5 stays 1.5. NaN fails the comparison
  // and passes through unchanged.
  const double clamped = seconds < 0.0 ? 0.0 : seconds;
  return where.push(make_fly(view, serial, {x, z}, clamped));
}

interface_t::command_t view_facade_t::blur(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched) {
  // The watched object is passed on weakly, as in hiscale and unit_wait, so the command does not
  // prolong the life of what it watches.
  return where.push(make_blur(view, serial, std::move(watched)));
}

interface_t::command_t view_facade_t::toss(where_t& where, std::int32_t serial, float height, double span,
                                           double seconds) {
  return where.push(make_toss(view, serial, height, span, seconds));
}

interface_t::command_t view_facade_t::hiscale(where_t& where, std::int32_t serial, std::weak_ptr<const void> watched,
                                              float height, float end_scale) {
  return where.push(make_hiscale(view, serial, std::move(watched), height, end_scale));
}

interface_t::command_t view_facade_t::launch(where_t& where, std::int32_t serial, double time_scale) {
  return where.push(make_launch(view, serial, time_scale));
}

interface_t::command_t view_facade_t::subside(where_t& where, std::int32_t serial, double time_scale) {
  return where.push(make_subside(view, serial, time_scale));
}

interface_t::command_t view_facade_t::drop(where_t& where, std::int32_t serial, double time_scale) {
  return where.push(make_drop(view, serial, time_scale));
}

interface_t::command_t view_facade_t::step(where_t& where, std::int32_t serial, battle::float_point_t cell,
                                           std::int32_t direction,
                                           std::optional<std::pair<battle::grid_point_t, std::int32_t>> end, float h1,
                                           float h2, double t1, double t2, float distance,
                                           std::shared_ptr<step_holder_t> holder, double t3,
                                           std::optional<battle::float_point_t> target) {
  // The optional pair is repacked into the type the maker expects. Cell 4, 6 with direction 2
  // becomes a step_end_t of that cell and 2; without a pair end_cell stays empty, which keeps "no
  // end given" distinct from an end at cell 0, 0.
  std::optional<step_end_t> end_cell;
  if (end) end_cell = step_end_t{end->first, end->second};
  // The holder's share moves into the maker, so holder is empty after this statement and must not
  // be used below it.
  return where.push(
      make_step(view, serial, cell, direction, end_cell, h1, h2, t1, t2, distance, std::move(holder), t3, target));
}

interface_t::command_t view_facade_t::stepback(where_t& where, std::int32_t serial, battle::float_point_t point,
                                               std::int32_t direction, float height, double seconds) {
  return where.push(make_stepback(view, serial, point, direction, height, seconds));
}

interface_t::command_t view_facade_t::move2(where_t& where, std::int32_t serial, std::int32_t x, std::int32_t z,
                                            std::int32_t direction, double seconds, bool dust, float hop) {
  return where.push(make_move2(view, serial, {x, z}, direction, seconds, dust, hop));
}

interface_t::command_t view_facade_t::recipro(where_t& where, std::int32_t serial, std::int32_t home_x,
                                              std::int32_t home_z, battle::float_point_t turn_point, double t1,
                                              double d2, double d3) {
  // The home is a whole cell, while the turn point is a float point and may lie between cells.
  return where.push(make_recipro(view, serial, {home_x, home_z}, turn_point, t1, d2, d3));
}

interface_t::command_t view_facade_t::dynamic(where_t& where, std::int32_t serial, std::int32_t first,
                                              std::int32_t second, std::int32_t third, std::int32_t target,
                                              std::uint32_t locator, float height, double seconds) {
  return where.push(make_dynamic(view, serial, first, second, third, target, locator, height, seconds));
}

interface_t::command_t view_facade_t::unit_wait(where_t& where, std::int32_t serial,
                                                std::weak_ptr<const void> watched) {
  // Since the handle is weak, the owner of the watched object decides how long it lives; queuing
  // this wait does not delay its destruction.
  return where.push(make_unit_wait(view, serial, std::move(watched)));
}

interface_t::command_t view_facade_t::dead(where_t& where, std::int32_t serial, bool at_once) {
  return where.push(make_dead(view, serial, at_once));
}

}  // namespace velkor::Interface
