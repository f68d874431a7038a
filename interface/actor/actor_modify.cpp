// An actor rebuilt for another race or scale: the new figure takes over the old one's place,
// pose and requests; or, for the same race and scale, only its creation opacity changes.
#include <tuple>
#include <utility>

#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/actor_take_along.h"
#include "interface/actor/motion_table.h"
#include "interface/actor/puppet_pose.h"
#include "interface/actor/render_hook.h"
#include "interface/actor/shape_factory.h"
#include "interface/aura/aura_switch.h"
#include "interface/fade/floating.h"
#include "interface/view/implement.h"
#include "puppet/factor_list.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
namespace {

namespace take_along = core::TAKE_ALONG_HOLDER;

constexpr std::int32_t kLastShownKind = 6;

// Moves running requests to the new figure. Their holders stay as they are; only the handle in
// each entry is exchanged for one made on the new figure, so a request still ends with whoever
// asked for it.
void reapply_requests(actor_t& actor, puppet::puppet_t& figure) {
  if (const std::shared_ptr<actor_t::invert_color_t> inversions = actor.invert_holder.lock()) {
    take_along::take_along_reapply(*inversions, [&figure](const auto& old) {
      auto flag = std::make_shared<bool>(true);
      figure.get()->push_invert(flag);
      // The stop flag given to invert is carried over unchanged.
      return std::make_tuple(std::shared_ptr<const void>(flag), std::get<1>(old));
    });
  }
  if (const std::shared_ptr<actor_t::stop_passive_t> freezes = actor.stop_passive_holder.lock()) {
    take_along::take_along_reapply(*freezes, [&figure](const std::shared_ptr<const void>&) {
      const motion_entry_t& motion = motion_of(motion_kind_freeze);
      return std::shared_ptr<const void>(figure.add_passive(motion.name, motion_kind_freeze, true, false,
                                                            motion.number, motion.flag ? 1 : 0));
    });
  }
}

// Needs both figures alive, so modify calls it before it replaces the puppet.
void hand_over(actor_t& actor, puppet::puppet_t* old_figure, puppet::puppet_t& figure) {
  reapply_requests(actor, figure);
  if (old_figure == nullptr) {
    // An actor whose first figure could not be made still knows where it stands.
    puppet_pose::set_display_point(&figure, actor.display_point());
    puppet_pose::set_yaw(&figure, actor.facing);
    puppet_pose::refresh(&figure);
    return;
  }
  puppet::implement_t& from = *old_figure->get();
  puppet::implement_t& to = *figure.get();
  to.position = from.position;
  to.offset = from.offset;
  puppet_pose::set_yaw(&figure, puppet_pose::yaw(old_figure));
  puppet_pose::set_lean(&figure, puppet_pose::lean(old_figure));
  puppet_pose::refresh(&figure);
  to.ground = from.ground;
  puppet_pose::set_base_lift(&figure, puppet_pose::lift(old_figure));
  // Factors that others put on the old figure go on acting on the new one.
  figure.merge_colors(puppet::snapshot_live(from.colour_factors.get()));
  figure.merge_factors(puppet::snapshot_live(from.brightness_factors.get()));
  puppet::merge_factors_into(to.alpha_factors, puppet::snapshot_live(from.alpha_factors.get()));
}

}  // namespace

// Rebuilds the figure when the record is missing or the race or scale differs; otherwise only the
// creation opacity changes. Scales are compared exactly, so even a tiny difference rebuilds.
void actor_t::modify(gameid::RACE_ID new_race, float new_scale, float opacity, std::int32_t kind) {
  if (info_record == nullptr || new_race != race || new_scale != scale) {
    const actorinf_t* record = find_actorinf(new_race);
    // An unknown race, like a figure that can't be made below, returns before anything is changed:
    // the old figure, opacity and marker all stay.
    if (record == nullptr) return;
    actor_shape_t shape =
        make_shape(view ? view->scene : nullptr, *record, pre_roll, new_scale, opacity, figure_flag, true);
    if (!shape.puppet) return;
    hand_over(*this, puppet.get(), *shape.puppet);
    creation_opacity = std::move(shape.opacity);
    shape.puppet->get()->set_shadow(record->depth_value, static_cast<float>(shadow_param),
                                    {0.0f, 0.0f, -record->centre_depth});
    // The old figure may outlive the actor in someone's hands; it must not call back into it.
    if (puppet) puppet->set_render_callback({});
    if (puppet_pose::is_model(shape.puppet.get())) shape.puppet->set_render_callback(make_render_hook(*this));
    scale = new_scale;
    race = new_race;
    info_record = record;
    puppet = std::move(shape.puppet);
    // Relative to the scale at creation: an actor made at 2 and changed to 3 gets 1.5, which width
    // and height multiply in.
    scale_ratio = scale / base_scale_;
    // From here on puppet is the new figure, so the motion restart and the auras must come after
    // the move.
    puppet_pose::restart_motion(puppet.get());
    remake_auras(*this);
  } else if (opacity == 1.0f) {
    // Full opacity needs no factor, so the old one is just released.
    creation_opacity.reset();
  } else {
    // Replaces the handle of the previous creation opacity, so repeated calls don't pile up: 0.5
    // followed by 0.8 leaves 0.8, not 0.4.
    creation_opacity = add_opacity_factor(opacity);
  }
  follow_floating_flag(*this);
  const std::int32_t effective = kind != 0 ? kind : marker.kind;
  marker.effective_kind = effective;
  // Kinds 1 to 6 keep the reveal state. Any other, such as 0 or 13, clears it in the marker and
  // takes the unit out of the view's revealed set.
  if (effective >= 1 && effective <= kLastShownKind) return;
  marker.revealed = false;
  if (view == nullptr) return;
  view->record_valid = 0;
  view->revealed.erase(unit);
}

}  // namespace velkor::Interface
