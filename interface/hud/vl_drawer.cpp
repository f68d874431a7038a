/*
 * Draws one companion's row from four child groups for frame, face, level and HP. The groups stay
 * attached for the drawer's life, and a rebuild replaces only the widgets inside them. relocate
 * places the row and rebuilds all four, while advance rolls the HP value and carries on the slide.
 * Before the first build the widget pointers are null, which refresh, set_level and advance each
 * check for.
 */
#include "interface/hud/vl_drawer.h"

#include <cmath>

#include "interface/hud/child_group.h"
#include "interface/hud/hp_layout.h"
#include "widget/image_box.h"
#include "widget/image_text.h"
#include "widget/solid_box.h"

namespace velkor::Interface {

namespace {

constexpr D3DCOLOR kRebuiltBarColour = 0xFF404040;

template <class Widget>
void add_to(child_group_t& group, const std::shared_ptr<Widget>& widget) {
  group.children.insert(std::static_pointer_cast<draw::node_t>(widget));
}

}  // namespace

vl_drawer_t::vl_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t unit,
                         std::int32_t level, bool show_now, double hp_value, double max_hp)
    : movable_widgets_drawer_t(std::move(self), core, -300.0f, -100.0f),
      layout(&valet_hp_layout()),
      frame_group(std::make_shared<child_group_t>()),
      face_group(std::make_shared<child_group_t>()),
      level_group(std::make_shared<child_group_t>()),
      hp_group(std::make_shared<child_group_t>()),
      level(level),
      unit_id(unit) {
  add_child(frame_group);
  add_child(face_group);
  add_child(level_group);
  add_child(hp_group);
  set_value(hp_value, max_hp, true);
  // Without show_now the row has its HP value but no widgets yet; a later refresh, set_level or
  // relocate makes them.
  if (!show_now) return;
  build_frame_and_face();
  set_level(true);
  refresh(true);
}

vl_drawer_t::~vl_drawer_t() = default;

bool vl_drawer_t::set_value(double hp_value, double max_hp, bool immediate) {
  return store_hp(hp, maximum, hp_value, max_hp, immediate);
}

// All four pointers are dereferenced, so this may be called only after refresh has built the HP
// group.
hp_readouts_t vl_drawer_t::readouts() const { return {*maximum_text, *current_text, *bar, *backing}; }

void vl_drawer_t::refresh(bool rebuild) {
  // The fraction of a rolling value is cut off: 57.9 reads as 57.
  const double shown = std::trunc(hp.shown);
  if (rebuild || !bar) {
    hp_group->children.empty_all();
    maximum_text = make_maximum_text(*layout);
    current_text = make_current_text(*layout);
    current_text->set_number(static_cast<std::uint32_t>(shown));
    backing = std::make_shared<widget::solid_box_t>(backing_rect(layout->bar), 0xFF000000, hud_opacity);
    bar = std::make_shared<widget::solid_gauge_t>(layout->bar, widget::directional_t::right, kRebuiltBarColour,
                                                  hud_opacity);
    bar->set_value(shown);
    add_to(*hp_group, maximum_text);
    add_to(*hp_group, current_text);
    add_to(*hp_group, backing);
    add_to(*hp_group, bar);
  }
  fade_hp_readouts(readouts(), *layout, hp.shown, maximum, hud_opacity);
}

void vl_drawer_t::set_level(bool rebuild) {
  if (rebuild || !level_text) {
    level_group->children.empty_all();
    badge = make_level_badge(*layout);
    level_text = make_level_text(*layout);
    add_to(*level_group, badge);
    add_to(*level_group, level_text);
  }
  level_text->set_number(static_cast<std::uint32_t>(level));
}

void vl_drawer_t::build_frame_and_face() {
  frame_group->children.empty_all();
  frame = std::make_shared<widget::image_box_t>(layout->frame_image, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 1.0);
  add_to(*frame_group, frame);
  face_group->children.empty_all();
  face = make_face(unit_id);
  // The face may come back null, and the group then stays empty.
  if (face) add_to(*face_group, face);
}

void vl_drawer_t::relocate(std::int32_t row, bool immediate) {
  if (!active || !attached()) return;
  // Rows are 26 units apart: row 1 lies at 78 and row 2 at 104.
  const float y = static_cast<float>(26 * row + 52);
  // A negative y means the row has never been placed, as it starts at -100. It first jumps to its
  // own height off the left edge, so that the slide that follows is purely horizontal.
  if (this->y() < 0.0f && !immediate) move(-300.0f, y, true, false);
  move(0.0f, y, immediate, false);
  build_frame_and_face();
  set_level(true);
  refresh(true);
}

void vl_drawer_t::advance(const inputter::state_t& state) {
  // The step comes before the test of bar, so the value goes on rolling even while there are no
  // widgets to show it.
  if (state.running && hp.step(state.elapsed) && bar) show_rolled_hp(readouts(), *layout, hp.shown, maximum);
  slide_step(state);
}

}  // namespace velkor::Interface
