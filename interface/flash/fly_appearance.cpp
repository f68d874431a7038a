/*
 * Carries an item sprite from one point to another along an arc. The constructor fits two
 * parabolas over the flight's fraction from 0 to 1, one for height and one for scale; advance
 * evaluates both and places the item. On arrival the item is set on the end point and the flight
 * ends itself.
 */
#include "interface/flash/fly_appearance.h"

#include <limits>

#include "effect/dispatch/effect_request.h"
#include "interface/actor/puppet_pose.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"

namespace velkor::Interface {
namespace {

constexpr float kSwell = 1.25f;
constexpr char kItemSprite = 'S';

double shortest_flight(double seconds) {
  const double smallest = std::numeric_limits<float>::min();
  // A NaN fails the comparison and takes the smallest value too, which keeps the divisor in
  // advance above zero.
  return seconds > smallest ? seconds : smallest;
}

parabola_t height_curve(float start_height, float end_height, float arc) {
  // The arc is added to the mean height at the midpoint: from 0 to 2 with an arc of 3 the curve
  // passes through 4 halfway.
  const float mean = start_height == end_height ? start_height : (start_height + end_height) * 0.5f;
  return fit_parabola3(0.0f, start_height, 0.5f, mean + arc, 1.0f, end_height);
}

}  // namespace

D3DXVECTOR3 lerp_point(float t, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  if (a.x == b.x && a.y == b.y && a.z == b.z) return a;
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

fly_appearance_t::fly_appearance_t(const D3DXVECTOR3& start, const D3DXVECTOR3& end, double flight_time, float arc,
                                   std::shared_ptr<puppet::puppet_t> item)
    : start(start),
      end(end),
      flight_time(shortest_flight(flight_time)),
      height(height_curve(start.y, end.y, arc)),
      scale(fit_parabola3(0.0f, 1.0f, 0.5f, kSwell, 1.0f, 1.0f)),
      item(std::move(item)) {}

fly_appearance_t::~fly_appearance_t() = default;

void fly_appearance_t::place(const D3DXVECTOR3& point, float factor) {
  puppet_pose::set_display_point(item.get(), point);
  puppet_pose::set_scale_pair(item.get(), factor);
}

void fly_appearance_t::advance(const inputter::state_t& frame) {
  if (!frame.running) return;
  elapsed += frame.elapsed;
  // A flight of 2 s at 0.5 s has f = 0.25.
  if (flight_time > elapsed) {
    const auto f = static_cast<float>(flight_time == 0.0 ? 1.0 : elapsed / flight_time);
    D3DXVECTOR3 point = lerp_point(f, start, end);
    // Replaces the straight-line height; x and z stay linear.
    point.y = height(f);
    place(point, scale(f));
    return;
  }
  // Uses the end point itself, since the last frame may overshoot the flight time.
  place(end, scale(1.0f));
  suicide();
}

std::weak_ptr<fly_appearance_t> start_fly_appearance(core::core_t& core, core::has_3d_t* scene,
                                                     const efEffect::SEffectRequest& request,
                                                     const velkor::string_t& item_name) {
  static const velkor::string_t figure("BATTLE\\ITEM");
  std::shared_ptr<puppet::puppet_t> item = puppet::puppet_t::create(scene, kItemSprite, figure, 1.0f, true, false);
  // The animation is played just when the sprite has a figure; the flight starts either way.
  if (item && item->get() != nullptr) item->play(item_name, 0, 0, 0, 0.0);
  auto flight = std::make_shared<fly_appearance_t>(request.position, request.target, request.param1.AsFloat(),
                                                   request.param2.AsFloat(), std::move(item));
  core.advancers->insert(flight);
  // The local reference ends with this function, so the flight needs this list to stay alive; the
  // caller gets a weak handle.
  core.owned->attach(flight);
  return flight;
}

}  // namespace velkor::Interface
