// The combine suborder: its own waits from the second chain's start up to the meeting moment,
// then the two actors erased or placed with their closing motions.
#include <cfloat>
#include <memory>
#include <utility>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/actors/combine_suborder.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {
namespace {

constexpr std::int32_t kCombineMode = 5;
constexpr double kTurnBackLead = 0.5333333333333333;
constexpr double kSettle = 1.0 / 60.0;
constexpr double kCloseRelease = 0.5;
constexpr std::uint32_t kClosingMotion = 11;
constexpr double kLongestTimedMotion = 10.0;

// The closing motion runs timed when its length is within the window; otherwise it runs under
// one token shared by both units.
void close_motion(Interface::interface_t& iface, driver::has_push_t& at, std::int32_t unit,
                  std::shared_ptr<int>& token) {
  const double length = iface.anime_kind_time(unit, kClosingMotion);
  if (length > DBL_EPSILON && length < kLongestTimedMotion) {
    iface.anime_timed(at, unit, kClosingMotion, length);
    return;
  }
  if (!token) token = driver::make_token();
  iface.anime(at, unit, kClosingMotion, std::weak_ptr<const void>(token), false, nullptr);
}

}  // namespace

void combine_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  driver::node_t& start = *chains.second.start;
  const double meet = timing.moments[1];
  iface->play_motion(start, partner, "COMBINE", kCombineMode, false, 0.0, {});
  const auto facing = iface->turn(start, partner, face, false, false);
  iface->turn(*iface->wait_time(*facing, meet - kTurnBackLead), partner, back, false, false);
  iface->dynamic(*iface->wait_time(start, timing.moments[0]), partner, value, face, back, target,
                 static_cast<std::uint32_t>(extra), 0.0f, meet - timing.moments[0]);

  const auto released = iface->release(*cached_wait_time(chains.second, meet), std::move(hold));
  const auto settled = iface->wait_time(*released, kSettle);
  if (!result) {
    iface->erase_actor(*settled, partner);
    iface->erase_actor(*settled, target);
    return;
  }
  const auto at6 = cached_wait_time(chains.second, timing.moments[6]);
  iface->turn(*at6, target, result->target_dir, false, true);
  iface->turn(*at6, partner, result->dir, false, true);
  iface->locate(*at6, target, result->target_cell.x, result->target_cell.z);
  iface->locate(*at6, partner, result->cell.x, result->cell.z);
  std::shared_ptr<int> token;
  close_motion(*iface, *at6, target, token);
  close_motion(*iface, *at6, partner, token);
  if (token) iface->release(*iface->wait_time(*at6, kCloseRelease), std::move(token));
}

}  // namespace velkor::battle::act
