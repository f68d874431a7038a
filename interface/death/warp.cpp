/*
 * Jumps a unit's figure to another cell and, if the record asks for it, back again when the warp
 * ends. A warp lasts as long as its executor lives: the constructor jumps out, the destructor
 * jumps back, and run_warp parks the shared pointer in the view's second queue behind a wait on
 * the watched object. Both jumps go through one routine, which leaves a shrinking copy at the old
 * place and starts the actor growing at the new one.
 */
#include "interface/death/warp.h"

#include "battle/stratum/grid.h"
#include "device/sound/sound_play.h"
#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/puppet_pose.h"
#include "interface/actor/shape_factory.h"
#include "interface/command/callback.h"
#include "interface/command/waits.h"
#include "interface/death/warp_scale.h"
#include "interface/fade/fader.h"
#include "interface/fade/show_hide.h"
#include "interface/view/implement.h"
#include "puppet/factor_list.h"
#include "puppet/puppet.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kLowLandingDirection = 4;
// Longer than the 0.2 s shrink, so the copy's opacity factor is still held when the shrinking is
// through.
constexpr double kReturnRevealSeconds = 0.3;

D3DXVECTOR3 world_point(battle::grid_point_t cell) {
  const battle::world_point_t world = battle::grid_point_to_world(cell);
  return {world.x, 0.0f, world.z};
}

// A copy of the actor's figure in its pose, looks and lift.
std::shared_ptr<puppet::puppet_t> copy_figure(actor_t& actor) {
  if (actor.info_record == nullptr) return nullptr;
  std::shared_ptr<puppet::puppet_t> copy =
      make_shape(actor.view ? actor.view->scene : nullptr, *actor.info_record, actor.pre_roll, 1.0f, 1.0f,
                 actor.figure_flag, true)
          .puppet;
  // Without a source puppet there is no pose to carry over, so the copy goes out as built.
  if (!copy || !actor.puppet) return copy;
  puppet::implement_t& from = *actor.puppet->get();
  puppet::implement_t& to = *copy->get();
  to.position = from.position;
  to.offset = from.offset;
  puppet_pose::set_yaw(copy.get(), puppet_pose::yaw(actor.puppet.get()));
  puppet_pose::set_lean(copy.get(), puppet_pose::lean(actor.puppet.get()));
  puppet_pose::refresh(copy.get());
  copy->merge_colors(puppet::snapshot_live(from.colour_factors.get()));
  copy->merge_factors(puppet::snapshot_live(from.brightness_factors.get()));
  to.ground = from.ground;
  to.set_scale(puppet_pose::lift(actor.puppet.get()), 1.0f);
  if (actor.creation_opacity) puppet::merge_factors_into(to.alpha_factors, {actor.creation_opacity});
  return copy;
}

// Turns the figure toward a direction of the eight; any other direction has no facing.
void face(actor_t& actor, std::int32_t direction) {
  const float facing = battle::grid_vector_angle(battle::dir_step(static_cast<std::uint32_t>(direction)));
  actor.facing = facing;
  // The facing is recorded in any case, but a figure with a fixed pose or a hugged one keeps its
  // yaw.
  const bool fixed_pose = actor.info_record != nullptr && (actor.info_record->flags & actor_flag_fixed_pose) != 0;
  if (fixed_pose || actor.is_hugged()) return;
  puppet_pose::set_yaw(actor.puppet.get(), facing + actor.facing_base);
}

// Pushes the wait into the view's second queue, and after it a release of `held`.
void release_after(implement_t& view, std::shared_ptr<driver::node_t> wait, std::shared_ptr<void> held) {
  // The moment drops `held` when it runs, not when its node is freed, so a node that someone still
  // holds does not prolong it. The caller must have checked that the view has a second queue.
  view.second->push(wait)->push(
      make_moment(&view, [kept = std::move(held)]() mutable { kept.reset(); }));
}

}  // namespace

warp_t::executor_t::executor_t(actor_t& actor, std::shared_ptr<warp_path_t> warping, bool return_back)
    : actor(actor.weak_from_this()), warping(std::move(warping)), return_back(return_back) {
  // The parameter has been moved from, so the member is the one to test. Without a path there is
  // no jump out, and the destructor does not jump back either.
  if (!this->warping) return;
  const warp_path_t::edge_t& to = this->warping->to;
  const float lift = to.facing == kLowLandingDirection ? 0.5f : 2.0f;
  const std::shared_ptr<puppet::puppet_t> copy = jump(actor, world_point(to.point), to.facing, lift);
  if (!copy || !actor.fader || !actor.fader->front_is_hide()) return;
  // The copy left behind stays as unseen as the actor was; the actor shows while the warp lasts.
  reveal = copy->push_alpha(0.0);
  push_show(actor, {reveal, fade_spec_t{true}, fade_spec_t{true}, -2});
}

warp_t::executor_t::~executor_t() {
  const std::shared_ptr<actor_t> warped = actor.lock();
  // The jump back comes before the releases below, because `reveal` still tells here whether the
  // actor was hidden when it left. Lift 0 puts the figure back at its base lift.
  if (return_back && warped && warping) {
    const warp_path_t::edge_t& from = warping->from;
    const std::shared_ptr<puppet::puppet_t> copy = jump(*warped, world_point(from.point), from.facing, 0.0f);
    implement_t* view = warped->view;
    if (copy && reveal && view != nullptr && view->second != nullptr) {
      release_after(*view, std::make_shared<wait_time_t>(view, kReturnRevealSeconds), copy->push_alpha(1.0));
    }
  }
  reveal.reset();
  grow.reset();
  warping.reset();
  actor.reset();
}

std::shared_ptr<puppet::puppet_t> warp_t::executor_t::jump(actor_t& actor, const D3DXVECTOR3& point,
                                                           std::int32_t direction, float lift) {
  float carry = 1.0f;
  // A jump during the growth of the last one takes over its size: halfway through, `current` is
  // 0.5, so the copy of an actor of scale 1 shrinks from 0.5 instead of starting at full size.
  if (const std::shared_ptr<scale_up_t> growing = grow.lock()) {
    carry = growing->current;
    growing->suicide();
  }
  implement_t* view = actor.view;
  // The copy must be made before the actor moves, since it takes its position and yaw from the
  // live figure.
  std::shared_ptr<puppet::puppet_t> copy = copy_figure(actor);
  if (copy && view != nullptr) enter_scaling(*view, std::make_shared<scale_down_t>(copy, carry * actor.scale));
  const auto growth = std::make_shared<scale_up_t>(actor);
  grow = growth;
  if (view != nullptr) enter_scaling(*view, growth);
  actor.set_position(point);
  face(actor, direction);
  if (actor.puppet && actor.info_record != nullptr) {
    actor.puppet->get()->set_scale(actor.info_record->base_lift + lift, 1.0f);
  }
  sound::play("sb036", 1.0f, 0.0f, nullptr);
  return copy;
}

std::shared_ptr<warp_t::executor_t> warp_t::execute(actor_t& actor) {
  if (actor.unit != unit) return nullptr;
  // The record holds the executor weakly: a second call during a warp shares the running one and
  // causes no second jump, while a call after its end starts a new warp.
  if (std::shared_ptr<executor_t> running = executor.lock()) return running;
  auto made = std::make_shared<executor_t>(actor, warping, return_back);
  executor = made;
  return made;
}

void run_warp(actor_t& actor, warp_t& record, std::weak_ptr<const void> watch) {
  std::shared_ptr<warp_t::executor_t> executor = record.execute(actor);
  implement_t* view = actor.view;
  // With no queue to hold it, the local pointer is dropped on return; if it was the last one, the
  // warp ends right here.
  if (!executor || view == nullptr || view->second == nullptr) return;
  release_after(*view, std::make_shared<wait_watch_t>(view, std::move(watch)), std::move(executor));
}

}  // namespace velkor::Interface
