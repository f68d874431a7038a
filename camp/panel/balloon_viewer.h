#pragma once
// The description balloon along the bottom of the camp screen. Menus fill it with sheets of
// text parts; the newest live sheet is shown two frames after it became the newest, so quick
// cursor moves do not rebuild it for every row passed. It is visible only while a show handle
// lives, and its opacity follows the newest live open handle.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "camp/panel/base_viewer.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "scene/node/advancer.h"
#include "vlib/text/basic_string.h"

class D3DFont_UserIcon;

namespace velkor::widget {
class balloon_box_t;
}

namespace velkor::camp {

class balloon_viewer_t : public base_viewer_t, public advancer::node_t {
 public:
  using style_t = std::shared_ptr<D3DFont_UserIcon>;
  using widgets_t = std::vector<std::shared_ptr<draw::node_t>>;

  class part_t {
   public:
    virtual ~part_t() = default;
    virtual void build(panel_root_t& root, widgets_t& widgets, const balloon_viewer_t& viewer) const = 0;
  };
  struct text_part_t;
  struct under_line_part_t;

  // A sheet stays in the balloon while a copy of its handle lives.
  struct balloon_sheet_t {
    std::shared_ptr<void> token;
    int32_t key = 0;
  };

  struct sheer_t;
  struct bokeh_t;
  using handle_t = std::pair<std::shared_ptr<sheer_t>, std::shared_ptr<bokeh_t>>;

  static constexpr float kLeft = 192.0f;
  static constexpr float kTop = 560.0f;
  static constexpr float kWidth = 896.0f;
  static constexpr float kHeight = 144.0f;
  static constexpr D3DCOLOR kUnderLineColour = 0xff4937ec;

  balloon_viewer_t(std::weak_ptr<balloon_viewer_t> self, system_t& system);
  ~balloon_viewer_t() override;

  balloon_sheet_t begin_sheet();
  // Returns the row after the text.
  int32_t add_text(const balloon_sheet_t& sheet, int32_t row, int32_t alignment, const string_t& text,
                   bool split, bool ruby, double x);
  int32_t add_left_text(const balloon_sheet_t& sheet, int32_t row, const string_t& text, bool split,
                        bool ruby, double x);
  int32_t add_right_text(const balloon_sheet_t& sheet, int32_t row, const string_t& text, bool split, double x);
  void add_under_line(const balloon_sheet_t& sheet, int32_t row, double from, double to, float thickness);

  // Sheet builders push a style for the text parts they add; parts keep the top one.
  void push_style(style_t style) { styles_.push_back(std::move(style)); }
  void pop_style() {
    if (!styles_.empty()) styles_.pop_back();
  }

  // Variant 0 or 1 picks the configured opacity.
  handle_t open(int32_t variant);
  std::shared_ptr<void> show();

  void advance(const inputter::state_t& state) override;

  const widget::balloon_box_t& box() const { return *box_; }
  const widgets_t& widgets() const { return widgets_; }
  const style_t& default_style() const { return default_style_; }
  double target_opacity() const { return target_opacity_; }
  bool in_battle() const { return in_battle_; }

 private:
  struct sheet_entry_t {
    std::weak_ptr<void> token;
    int32_t serial = 0;
    std::vector<std::shared_ptr<part_t>> parts;
  };
  using sheet_map_t = std::map<int32_t, sheet_entry_t>;
  struct show_t;
  struct split_text_t {
    string_t text;
    std::vector<std::pair<string_t, int32_t>> lines;
  };

  // A cursor step describes its row again: the storage of sheets that have gone (their map
  // nodes, tokens, text parts and split lines) serves the next sheets, so a step allocates
  // nothing once the texts have been seen.
  void drop_dead_sheets();
  void recycle(sheet_map_t::iterator entry);
  std::shared_ptr<text_part_t> spare_text_part();
  const std::vector<std::pair<string_t, int32_t>>& split_lines(const string_t& text);
  void append_part(const balloon_sheet_t& sheet, std::shared_ptr<part_t> part);
  void recompute_target();
  void set_box_shown(bool shown);

  double target_opacity_ = 1.0;
  bool just_shown_ = true;
  std::weak_ptr<show_t> show_handle_;
  std::vector<std::weak_ptr<sheer_t>> sheers_;
  std::weak_ptr<bokeh_t> bokeh_;
  sheet_map_t sheets_;
  std::vector<sheet_map_t::node_type> spare_sheets_;
  std::vector<std::shared_ptr<text_part_t>> spare_texts_;
  std::shared_ptr<void> token_pool_;
  std::vector<split_text_t> split_texts_;
  size_t next_split_slot_ = 0;
  std::vector<std::weak_ptr<void>> tokens_;
  int32_t serial_counter_ = 0;
  int32_t shown_serial_ = 0;
  int32_t countdown_ = 0;
  widgets_t widgets_;
  style_t default_style_;
  std::vector<style_t> styles_;
  std::shared_ptr<widget::balloon_box_t> box_;
  bool in_battle_ = false;
};

}  // namespace velkor::camp
