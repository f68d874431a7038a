#pragma once
// The player's HP block in the top-left corner: frame, face, level badge, and an HP bar with the
// current and maximum HP, the current number rolling toward a new value.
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

class pc_drawer_t final : public movable_widgets_drawer_t, public base_hp_drawer_t {
 public:
  // Without show-now the frame, face and readouts stay hidden until their commands come.
  pc_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t unit, std::int32_t level,
              bool show_now, double hp, double max_hp);
  ~pc_drawer_t() override;

  // True when the shown HP's target or the maximum changed; the caller then refreshes.
  bool set_value(double hp, double max_hp, bool immediate);
  void refresh() { update_loss(); }
  void update_loss() override;
  // Shows the stored level.
  void set_level();
  // Shows the frame and the face of the stored unit id.
  void set_face();
  void advance(const inputter::state_t& state) override;

  const hp_layout_t* layout;
  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<child_group_t> face_group;
  std::shared_ptr<widget::image_box_t> face;
  std::int32_t unit_id;
  std::shared_ptr<widget::image_box_t> badge;
  std::shared_ptr<widget::image_text_t> level_text;
  std::int32_t level;
  std::shared_ptr<widget::solid_box_t> backing;
  std::shared_ptr<widget::image_text_t> maximum_text;
  std::int32_t maximum = -1;
  std::shared_ptr<widget::solid_gauge_t> bar;
  std::shared_ptr<widget::image_text_t> current_text;
  eased_int_t hp;

 private:
  hp_readouts_t readouts() const;
};

}  // namespace velkor::Interface
