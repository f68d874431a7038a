#pragma once
// A whole number drawn with the glyph images of an image font, with an optional prefix and
// suffix glyph, laid out by the font's advances, bearings and kerning pairs.
#include <memory>
#include <vector>

#include "scene/node/draw.h"
#include "widget/image_box.h"
#include "widget/image_font_tables.h"
#include "widget/widget_base.h"

namespace velkor::widget {

class image_text_t : public draw::node_t,
                     public writable_position_t<image_text_t>,
                     public writable_scale_t<image_text_t, float>,
                     public writable_align_t<image_text_t>,
                     public writable_color_t<image_text_t>,
                     public writable_round_t<image_text_t> {
 public:
  struct glyph_t {
    float kerning;
    charcodeinf_t::entry_t entry;
    std::shared_ptr<image_box_t> box;
  };

  // Horizontal alignment: -1 left, 0 centre, else right. Vertical: -1 top, 0 middle,
  // 1 baseline, else bottom.
  image_text_t(int32_t font_id, const D3DXVECTOR2& position, float scale, double alpha);
  ~image_text_t() override = default;

  image_text_t* set_number(uint32_t value);
  // Code 10: what it shows is the font's choice.
  image_text_t* set_prefix_code_10();
  image_text_t* set_suffix_code_10();

  void prepare(const draw::bone_t& context) override;
  void draw(const draw::bone_t& context) override;

  const std::vector<int32_t>& codes() const { return codes_; }
  const std::vector<glyph_t>& glyphs() const { return glyphs_; }
  float total_advance() const { return total_; }

 private:
  struct number_t {
    uint32_t value = 0xFFFFFFFF;
    int32_t prefix = -1;
    int32_t suffix = -1;
  };

  // A box made for one image record, kept while the text shows other digits: a counting number
  // takes the boxes of the images it showed before instead of making and loading new ones.
  struct spare_box_t {
    int32_t image_id;
    const imageinf_t* record;
    std::shared_ptr<image_box_t> box;
  };

  number_t& number();
  void rebuild_glyphs();
  void place_glyphs();
  std::shared_ptr<image_box_t> box_for(int32_t image_id, const imageinf_t* record);

  std::unique_ptr<number_t> number_;
  std::vector<int32_t> codes_;
  std::vector<glyph_t> glyphs_;
  std::vector<const imageinf_t*> glyph_records_;
  std::vector<spare_box_t> spare_boxes_;
  float total_ = 0.0f;
  float smallest_top_ = 0.0f;
  float largest_bottom_ = 0.0f;
  const image_font_tables_t& tables_;
  uint32_t cached_value_;
  uint32_t cached_geometry_;
  uint32_t cached_colour_;
};

}  // namespace velkor::widget
