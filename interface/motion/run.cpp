// The run: a horizontal move that plays the figure's run motion, fitted to the move when the
// figure allows it, and lets an ordinary run motion go a moment after arriving so that the
// unit's next move can take it over without a stand in between.
#include <algorithm>
#include <memory_resource>

#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/motion_table.h"
#include "interface/motion/horizontal_move.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"
#include "scene/holder/holders.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kFittedRunFlag = 1u << 1;
constexpr double kLongestFittedRun = 10.0;
constexpr double kRunMotionTail = 0.1;

}  // namespace

run_t::run_t(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double seconds_per_cell)
    : animated_horizontal_move_t(owner, unit, target, -std::max(seconds_per_cell, 0.0), 1.0) {}

void run_t::start(actor_t& actor) {
  horizontal_move_t::start(actor);
  // A run that arrived on its carried time alone has nothing left to show.
  if (finished || !actor.puppet) return;
  puppet::puppet_t& figure = *actor.puppet;
  const motion_entry_t& entry = motion_of(motion_kind);
  const std::int32_t flag = entry.flag ? 1 : 0;
  if (actor.info_record != nullptr && (actor.info_record->flags & kFittedRunFlag) != 0) {
    const double length = figure.anime_length(entry.name);
    if (length < kLongestFittedRun &&
        figure.play(entry.name, entry.number, flag, 0, std::min(length, duration)).started) {
      actor.motions.clear();
      return;
    }
  }
  motion = figure.add_passive(entry.name, static_cast<std::int32_t>(motion_kind), false, false, entry.number, flag);
  actor.motions.clear();
}

void run_t::end(actor_t* actor) {
  if (motion) {
    auto keeper = std::allocate_shared<general::unsell_t>(
        std::pmr::polymorphic_allocator<general::unsell_t>(driver::node_pool()), kRunMotionTail);
    keeper->held.push_back(std::const_pointer_cast<void>(std::move(motion)));
    owner->core->advancers->insert(keeper);
    owner->core->owned->attach(keeper);
    motion.reset();
  }
  horizontal_move_t::end(actor);
}

}  // namespace velkor::Interface
