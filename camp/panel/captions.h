#pragma once
// The caption lines at the top right of the camp screen over a dark band. Each user registers a
// group of lines with a key it owns; the newest group whose key still lives is shown, so a
// menu's captions go with the menu and the previous menu's come back.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "scene/node/advancer.h"
#include "scene/node/suicider.h"
#include "vlib/text/basic_string.h"

class D3DFont_UserIcon;

namespace velkor::widget {
class font_text_t;
class gradation_box_t;
}  // namespace velkor::widget

namespace velkor::camp {

class caption_root_t;
class system_t;

struct caption_item_t {
  string_t text;
  uint32_t width = 0;  // 0: not shown
  int32_t alignment = 1;
};
// Line number (from 0) to the line's items, laid out right to left.
using caption_group_t = std::map<int32_t, std::vector<caption_item_t>>;

class captions_i {
 public:
  virtual ~captions_i() = default;
  virtual void show_text(const string_t& text, std::weak_ptr<void> owner, bool replace) = 0;
  virtual void show_lines(const caption_group_t& group, std::weak_ptr<void> owner, bool replace) = 0;
  virtual void show_counted(caption_group_t group, std::weak_ptr<void> owner, bool replace) = 0;
};

class captions_t : public captions_i,
                   public advancer::node_t,
                   public suicider::node_t,
                   public suicider::has_on_suicide,
                   public std::enable_shared_from_this<captions_t> {
 public:
  static constexpr float kLineHeight = 20.0f;

  // A new panel entered into the system's advancer container and owner list.
  static std::shared_ptr<captions_t> make(system_t& system);
  explicit captions_t(system_t& system);
  ~captions_t() override;

  void show_text(const string_t& text, std::weak_ptr<void> owner, bool replace) override;
  void show_lines(const caption_group_t& group, std::weak_ptr<void> owner, bool replace) override;
  void show_counted(caption_group_t group, std::weak_ptr<void> owner, bool replace) override;

  void advance(const inputter::state_t& state) override;
  void on_suicide(bool by_owner) override;

  bool removing() const { return removing_; }
  const std::vector<std::shared_ptr<widget::font_text_t>>& texts() const { return texts_; }
  const std::shared_ptr<widget::gradation_box_t>& band() const { return band_; }
  const caption_root_t& root() const { return *root_; }

 private:
  struct entry_t {
    caption_group_t group;
    std::weak_ptr<void> owner;
  };

  void pop_dead_entries();
  void rebuild();
  void remake_band(int32_t lines);
  void lay_out_line(const std::vector<caption_item_t>& items, float y);

  std::shared_ptr<caption_root_t> root_;
  std::shared_ptr<widget::gradation_box_t> band_;
  std::shared_ptr<D3DFont_UserIcon> icons_;
  std::vector<std::shared_ptr<widget::font_text_t>> texts_;
  std::vector<entry_t> entries_;
  int32_t shown_lines_ = 0;
  float first_line_y_ = 0.0f;
  bool removing_ = false;
};

// The live caption panel of the current camp system, made on first use; none without a camp.
std::shared_ptr<captions_i> shared_captions();

}  // namespace velkor::camp
