/*
 * Answers questions about figure size and motion times, for a unit on screen or for a race alone.
 * Unit queries go through the view's actor to its puppet, race queries through a probe puppet of
 * the view. A missing actor or figure gives zeros, not an error, so a caller can't tell it from a
 * motion of zero length.
 */
#include "interface/actor/actor_queries.h"

#include "interface/actor/actor.h"
#include "interface/actor/motion_key_times.h"
#include "interface/actor/motion_table.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
namespace {

// One shared static block, so motion_timing can hand out its address.
const motion_timing_t& no_timing() {
  static const motion_timing_t zeros;
  return zeros;
}

// The bare pointer does not keep the figure alive. Callers here pass a temporary, so something
// else, such as the view's actor map, must still hold the actor.
puppet::puppet_t* figure_of(const std::shared_ptr<actor_t>& actor) { return actor ? actor->puppet.get() : nullptr; }

}  // namespace

std::array<float, 2> actor_size(implement_t& view, std::int32_t unit, float extra) {
  const std::shared_ptr<actor_t> actor = view.find_actor(unit);
  // Without an actor extra is dropped as well: the height is 0, not extra.
  if (!actor) return {0.0f, 0.0f};
  return {actor->width(), actor->height() + extra};
}

double anime_time(implement_t& view, std::int32_t unit, const velkor::string_t& motion) {
  puppet::puppet_t* figure = figure_of(view.find_actor(unit));
  return figure ? figure->anime_length(motion) : 0.0;
}

double anime_time(implement_t& view, std::int32_t unit, std::uint32_t motion_kind) {
  return anime_time(view, unit, motion_of(motion_kind).name);
}

const motion_timing_t* motion_timing(implement_t& view, std::int32_t unit, const velkor::string_t& motion) {
  puppet::puppet_t* figure = figure_of(view.find_actor(unit));
  if (figure == nullptr) return &no_timing();
  return &figure->get()->get_anime_inf(motion, false).marks;
}

motion_timing_t motion_info(implement_t& view, std::int32_t race, const velkor::string_t& motion) {
  const std::shared_ptr<race_puppet_t> probe = view.probe_puppet(race);
  if (!probe || !probe->first) return no_timing();
  // Copied out, because probe may be the last holder of the hidden figure and ends with this call.
  return probe->first->get()->get_anime_inf(motion, false).marks;
}

std::array<double, 5> unit_motion_key_times(implement_t& view, std::int32_t unit, const velkor::string_t& motion) {
  puppet::puppet_t* figure = figure_of(view.find_actor(unit));
  if (figure == nullptr) return {};
  return motion_key_times(figure->get()->get_anime_inf(motion, false));
}

std::array<double, 5> race_motion_key_times(implement_t& view, std::int32_t race, const velkor::string_t& motion) {
  const std::shared_ptr<race_puppet_t> probe = view.probe_puppet(race);
  if (!probe || !probe->first) return {};
  return motion_key_times(probe->first->get()->get_anime_inf(motion, false));
}

}  // namespace velkor::Interface
