#pragma once
// The framed panel at the right of the camp screen showing the player character: name and
// difficulty, level, best level and the experience still needed, the four stats and the three
// equipment slots. A menu highlights one stat row while it holds a remarkable handle; item rows
// queue previews of how the stats would change.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "camp/menu/camp_node.h"
#include "camp/panel/base_status_viewer.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "scene/node/advancer.h"
#include "vlib/text/basic_string.h"

class D3DFont_UserIcon;

namespace velkor::widget {
class font_text_t;
class line_segment_t;
}

namespace velkor::camp {

// Four stats, their pending changes and the three equipment names.
struct status_record_t {
  int32_t stats[4] = {0, 0, 0, 0};
  int32_t changes[4] = {0, 0, 0, 0};
  string_t equipment[3];
};

// The panel's rectangle: taller by a row when script integer variables 16 and 15 are both set.
widget::rect_t status_panel_rect();

class status_viewer_t : public base_status_viewer_t, public on_switch_player_t, public advancer::node_t {
 public:
  static constexpr float kLineHeight = 24.0f;
  static constexpr float kWidth = 290.0f;
  static constexpr float kLeft = 926.0f;
  static constexpr float kTop = 205.0f;
  static constexpr int32_t kNoHighlight = 4;
  static constexpr D3DCOLOR kRemarkableColour = 0xff6e69f1;

  struct remarkable_t;
  struct equipment_t {
    int32_t serial = 0;
    status_record_t record;
  };

  status_viewer_t(std::weak_ptr<status_viewer_t> self, system_t& system);
  ~status_viewer_t() override;

  void rebuild();
  void on_switch_player(int value) override;
  void advance(const inputter::state_t& state) override;

  // Highlights the stat row (0-3) while the handle lives.
  std::shared_ptr<void> add_remarkable(int32_t row);
  // Shows the record's stats and changes while the handle lives; the lower rows follow at once.
  std::shared_ptr<equipment_t> preview_equipment(const status_record_t& record);

  const std::vector<std::shared_ptr<widget::font_text_t>>& upper_rows() const { return rows_; }
  const std::vector<std::shared_ptr<draw::node_t>>& lower_rows() const { return lower_; }
  int32_t highlighted_row() const { return highlighted_; }

 private:
  // The text kinds the rows are made of; each keeps the widget in `into`.
  template <class List>
  std::shared_ptr<widget::font_text_t> add_text(List& into, float x, float y, int32_t alignment,
                                                const string_t& text, bool with_icons);
  void build_upper_rows();
  // The lower rows' widgets, made once in drawing order; rows not shown hold no text.
  void make_lower_slots();
  void show_text(widget::font_text_t& widget, const char* text);
  void show_text(widget::font_text_t& widget, const string_t& text);
  void build_lower_rows(int32_t race);
  void build_stat_rows(const status_record_t& record, float& y);
  void build_equipment_rows(int32_t race, const status_record_t& record, float& y);
  int32_t newest_remarkable_row();
  std::shared_ptr<equipment_t> newest_preview();

  std::vector<std::shared_ptr<widget::font_text_t>> rows_;
  std::vector<std::shared_ptr<draw::node_t>> lower_;
  struct stat_slot_t {
    std::shared_ptr<widget::font_text_t> label, arrow, changed, value;
    std::shared_ptr<widget::line_segment_t> bar;
    std::shared_ptr<draw::node_t> bar_holder;  // in the panel; draws the bar while it is shown
  };
  class bar_holder_t;
  stat_slot_t stat_slots_[4];
  std::shared_ptr<widget::font_text_t> equipment_slots_[3];
  // Texts the lower rows showed, found again by their words instead of made anew.
  std::vector<string_t> recent_texts_;
  size_t next_recent_text_ = 0;
  std::shared_ptr<D3DFont_UserIcon> icons_;
  int32_t highlighted_ = kNoHighlight;
  bool values_shown_ = true;
  std::vector<std::weak_ptr<remarkable_t>> remarkables_;
  std::deque<std::weak_ptr<equipment_t>> previews_;
  std::shared_ptr<void> preview_pool_;  // the previews' blocks, kept for the next cursor step
  int32_t shown_preview_serial_ = 0;
  bool needs_registration_ = true;
};

}  // namespace velkor::camp
