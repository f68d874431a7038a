/*
 * Assembles the player's HP block from child widgets and keeps its readouts in step with the
 * stored HP. The constructor builds the widgets from one layout and stores the values; with
 * show_now it also runs the steps that otherwise come as separate calls. Later, set_value only
 * stores, while refresh and the rolling in advance bring the values to the widgets.
 */
#include "interface/hud/pc_drawer.h"

#include "interface/hud/child_group.h"
#include "interface/hud/hp_layout.h"
#include "widget/image_box.h"
#include "widget/image_text.h"
#include "widget/solid_box.h"

namespace velkor::Interface {

// The other widgets are initialised from layout, so it must stay the first of these members in the
// class.
pc_drawer_t::pc_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t unit,
                         std::int32_t level, bool show_now, double hp_value, double max_hp)
    : movable_widgets_drawer_t(std::move(self), core, 0.0f, 10.0f),
      layout(&player_hp_layout()),
      frame(std::make_shared<widget::image_box_t>(layout->frame_image, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 0.0)),
      face_group(std::make_shared<child_group_t>()),
      unit_id(unit),
      badge(make_level_badge(*layout)),
      level_text(make_level_text(*layout)),
      level(level),
      backing(std::make_shared<widget::solid_box_t>(backing_rect(layout->bar), 0xFF000000, 0.0)),
      maximum_text(make_maximum_text(*layout)),
      bar(std::make_shared<widget::solid_gauge_t>(layout->bar, widget::directional_t::right, layout->normal_colour,
                                                  0.0)),
      current_text(make_current_text(*layout)) {
  add_child(frame);
  add_child(face_group);
  add_child(level_text);
  add_child(badge);
  add_child(backing);
  add_child(bar);
  add_child(maximum_text);
  add_child(current_text);
  // Runs before the early return, so a block made hidden already holds its HP for a later refresh.
  set_value(hp_value, max_hp, true);
  if (!show_now) return;
  set_face();
  set_level();
  show_rolled_hp(readouts(), *layout, hp.shown, maximum);
  refresh();
}

pc_drawer_t::~pc_drawer_t() = default;

bool pc_drawer_t::set_value(double hp_value, double max_hp, bool immediate) {
  return store_hp(hp, maximum, hp_value, max_hp, immediate);
}

hp_readouts_t pc_drawer_t::readouts() const { return {*maximum_text, *current_text, *bar, *backing}; }

void pc_drawer_t::update_loss() { fade_hp_readouts(readouts(), *layout, hp.shown, maximum, hud_opacity); }

void pc_drawer_t::set_level() {
  badge->set_alpha(1.0);
  level_text->set_number(static_cast<std::uint32_t>(level))->set_alpha(1.0);
}

void pc_drawer_t::set_face() {
  frame->set_alpha(1.0);
  // Emptying the group first keeps repeated calls from stacking one face on another.
  face_group->children.empty_all();
  face = make_face(unit_id);
  // Without a face for the unit the group stays empty and just the frame shows.
  if (face) face_group->children.insert(std::static_pointer_cast<draw::node_t>(face));
}

void pc_drawer_t::advance(const inputter::state_t& state) {
  // The number rolls only while the scene runs and is redrawn only when the step reports true; the
  // slide step is called in either case.
  if (state.running && hp.step(state.elapsed)) show_rolled_hp(readouts(), *layout, hp.shown, maximum);
  slide_step(state);
}

}  // namespace velkor::Interface
