#pragma once
// One companion's row below the player's block: the same readouts as the player's, smaller, in
// four groups that are rebuilt one by one when the column is laid out again.
#include <cstdint>
#include <memory>

#include "interface/hud/eased_int.h"
#include "interface/hud/has_update_loss.h"
#include "interface/hud/movable_widgets_drawer.h"

namespace velkor::widget {
class image_box_t;
class image_text_t;
class solid_box_t;
class solid_gauge_t;
}  // namespace velkor::widget

namespace velkor::Interface {

class child_group_t;
struct hp_layout_t;
struct hp_readouts_t;

class vl_drawer_t final : public movable_widgets_drawer_t, public base_hp_drawer_t {
 public:
  // Starts off screen at (-300, -100); the column places it.
  vl_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t unit, std::int32_t level,
              bool show_now, double hp, double max_hp);
  ~vl_drawer_t() override;

  bool set_value(double hp, double max_hp, bool immediate);
  // Rebuild makes the HP group's widgets anew first.
  void refresh(bool rebuild);
  void update_loss() override { refresh(false); }
  void set_level(bool rebuild);
  void build_frame_and_face();
  // Row i of the column (from 1), sliding in from the left the first time.
  void relocate(std::int32_t row, bool immediate);
  void advance(const inputter::state_t& state) override;

  const hp_layout_t* layout;
  std::shared_ptr<child_group_t> frame_group;
  std::shared_ptr<child_group_t> face_group;
  std::shared_ptr<child_group_t> level_group;
  std::shared_ptr<child_group_t> hp_group;
  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<widget::image_box_t> face;
  std::shared_ptr<widget::image_box_t> badge;
  std::shared_ptr<widget::image_text_t> level_text;
  std::shared_ptr<widget::solid_box_t> backing;
  std::shared_ptr<widget::image_text_t> maximum_text;
  std::shared_ptr<widget::solid_gauge_t> bar;
  std::shared_ptr<widget::image_text_t> current_text;
  std::int32_t level;
  std::int32_t maximum = -1;
  eased_int_t hp;
  std::int32_t unit_id;
  bool active = true;
  std::int32_t turn_key = -1;
  bool turn_flag = false;

 private:
  hp_readouts_t readouts() const;
};

}  // namespace velkor::Interface
