#pragma once
// The caption band at the top centre: a title line (and in the wide band a second line) over a
// dark band fading out to both sides, shown for as long as whatever requested it lives. The
// newest live request is the one shown.
#include <cstdint>
#include <memory>
#include <vector>

#include "interface/hud/widgets_drawer.h"
#include "scene/node/advancer.h"
#include "vlib/text/basic_string.h"

namespace velkor::widget {
class font_text_t;
class gradation_box_t;
}  // namespace velkor::widget

namespace velkor::Interface {

class child_group_t;

inline constexpr std::int32_t kCaptionDrawOrder = 0x7FFF800A;

class caption_drawer_t final : public widgets_drawer_t, public advancer::node_t {
 public:
  struct entry_t {
    basic_string_t<char> first;
    basic_string_t<char> second;
    bool flag = false;
    std::weak_ptr<const void> holder;
  };
  enum state_t : std::int32_t { idle = 0, fading_in = 1, showing = 2, fading_out = 3 };

  // Wide is the second channel's band, whose captions come and go without fading.
  caption_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, bool wide);
  ~caption_drawer_t() override;

  // A request with neither text adds nothing.
  void add(const basic_string_t<char>& first, const basic_string_t<char>& second, std::weak_ptr<const void> holder,
           bool flag);
  // Drops every title-only request with this title; they vanish on the next frame.
  void give_way(const basic_string_t<char>& first);
  void advance(const inputter::state_t& state) override;

  double opacity() const;

  std::vector<entry_t> entries;
  state_t state = idle;
  std::shared_ptr<child_group_t> band;
  std::shared_ptr<widget::gradation_box_t> left_box;
  std::shared_ptr<widget::gradation_box_t> right_box;
  std::shared_ptr<widget::font_text_t> lines[2];
  bool shown_flag = false;
  bool wide;

 private:
  void build(const entry_t& entry);
};

}  // namespace velkor::Interface
